/*
 * Builds park file XML from parameter and parkpos strings, and places stand rows northward of a
 * position. readPark reads a park file through gf_readApf into an ApfRead. The remaining helpers
 * write files into myThirdpartyFolder and name them the same way.
 */
#include "support/park_files.h"

#include <fmt/format.h>

#include "airports/park_file_read.h"
#include "core/paths.h"
#include "core/user_error.h"
#include "support/files.h"

namespace vorn::test {

std::string apfParameter(const std::string& name, const std::string& value) {
    return "<parameter name=\"" + name + "\" value=\"" + value + "\"/>";
}

std::string apfText(const std::string& parameters, const std::string& parkpositions, bool withMeta) {
    std::string text = "<?xml version=\"1.0\"?>\n";
    if (withMeta)
        text += "<meta><info name=\"author\" value=\"a\"/><info name=\"version\" value=\"1\"/>"
                "<info name=\"date\" value=\"d\"/></meta>\n";
    return text + "<parameters>" + parameters + "</parameters>\n<parkpositions>" + parkpositions +
           "</parkpositions>\n";
}

std::string apfHeader(const std::string& publisher) {
    return apfParameter("airport_name", "Test Field") + apfParameter("publisher", publisher) +
           apfParameter("altitude", "1400");
}

std::string apfStandRow(const LatLon& position, int count) {
    std::string stands;
    for (int i = 1; i <= count; ++i) {
        const LatLon at = apfRowStand(position, i);
        // Numbering starts at 1, so S1 already lies one spacing north of the position; coordinates
        // carry six decimals.
        stands += fmt::format("<parkpos id=\"S{}\" latitude=\"{:.6f}\" longitude=\"{:.6f}\" heading=\"0\" radius=\"20\"/>",
                              i, at.lat, at.lon);
    }
    return stands;
}

LatLon apfRowStand(const LatLon& position, int number) {
    // Number 3 gives lat + 0.0018 with the longitude unchanged.
    return LatLon{position.lat + number * kApfRowSpacingDeg, position.lon};
}

ApfRead readPark(const std::string& code, const std::string& name) {
    ApfRead read;
    try {
        // A UserErrorException's text becomes the message, so success and failure are both checked
        // as strings.
        read.message = gf_readApf(code, name, read.info, read.quality, read.stands);
    } catch (const UserErrorException& e) {
        read.message = e.what();
    }
    return read;
}

std::string thirdpartyName(const std::string& code) { return gf_pathToUtf8(myThirdpartyFolder / (code + ".xml")); }

std::string writeThirdparty(const std::string& code, const std::string& text) {
    // The folder is created first; the name returned is the one thirdpartyName gives.
    std::filesystem::create_directories(myThirdpartyFolder);
    writeFile(myThirdpartyFolder / (code + ".xml"), text);
    return thirdpartyName(code);
}

}  // namespace vorn::test
