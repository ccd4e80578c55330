#include "core/paths.h"

#include "core/log.h"
#include "core/product.h"

namespace vorn {

namespace fs = std::filesystem;

fs::path gf_pathFromUtf8(std::string_view utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string gf_pathToUtf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Components first, each composite after the parts it joins.
const fs::path inputFolder = "input";
const fs::path dbaseEncPath = inputFolder / "dbase.enc";
const fs::path regcodesEncPath = inputFolder / "AIG-regcodes.enc";
const fs::path dbaseXmlPath = inputFolder / "dbase.xml";
const fs::path regcodesXmlPath = inputFolder / "AIG-regcodes.xml";
const fs::path myRegcodesFolder = inputFolder / "my_regcodes";
const fs::path airportsListFile = "airports_p3d.xml";
const fs::path airportsListPath = inputFolder / airportsListFile;

const fs::path airportsFolder = "airports";
const fs::path learnedFolder = airportsFolder / "learned";
const fs::path learnedStockFolder = learnedFolder / "stock";
const fs::path learnedSimaddonFolder = learnedFolder / "simaddon";
const fs::path learnedThirdpartyFolder = learnedFolder / "thirdparty";
const fs::path myOrbxFolder = airportsFolder / "my_ORBX";
const fs::path myThirdpartyFolder = airportsFolder / "my_thirdparty";
const fs::path myParkAirportsPath = airportsFolder / "my_park_airports.txt";
const fs::path scanWrittenPath = airportsFolder / "scan_written.txt";
const fs::path zadoFolder = "ZADO";

const fs::path docsFolder = "docs";

const fs::path outputFolder = "output";
const fs::path infoFolder = outputFolder / "info";
const fs::path errorsFolder = outputFolder / "errors";
const fs::path liveriesScannedPath = outputFolder / "LiveriesScanned.xml";
const fs::path airportsScanLogPath = infoFolder / "AirportsScanLog.txt";
const fs::path noFltsimSectionReportPath = infoFolder / "AircraftCfgWithNoFltsimSection.txt";
const fs::path airlineModelConversionsReportPath = infoFolder / "AirlineModelConversions.txt";
const fs::path inlineRegcodesReportPath = errorsFolder / "InlineRegcodes.txt";
const fs::path offlineRegcodesReportPath = infoFolder / "OfflineRegcodes.txt";
const fs::path invalidAirlineCodesReportPath = errorsFolder / "InvalidAirlineCodes.txt";
const fs::path invalidAircraftCodesReportPath = errorsFolder / "InvalidAircraftCodes.txt";
const fs::path fixesReportPath = errorsFolder / "Fixes.txt";
const fs::path invalidAircraftCfgFilesReportPath = errorsFolder / "InvalidAircraftCfgFiles.txt";
const fs::path incompleteFltsimSectionsReportPath = errorsFolder / "IncompleFltsimSections.txt";

const fs::path installerPath = "install_new_version.exe";
const fs::path insideSystemsFolderName = "InsideSystems";

fs::path gf_getAppDataPath() {
    std::optional<fs::path> appData = lf_queryAppDataPath();
    if (!appData) {
        // Before the log is open (while the constants below are built) this writes nothing.
        gf_logMarked("Could not find the AppData path");
        return {};
    }
    return std::move(*appData);
}

fs::path gf_dataFolderIn(const fs::path& appData) {
    const fs::path name(kProgramIdW);
    return appData.empty() ? name : appData / name;
}

fs::path gf_dataFolder() { return gf_dataFolderIn(gf_getAppDataPath()); }

const fs::path dataFolder = gf_dataFolder();
const fs::path parametersPath = dataFolder / "parameters.xml";
const std::string parametersPathText = gf_pathToUtf8(parametersPath);

}  // namespace vorn
