/*
 * Keeps the simulator family text behind its own mutex. It writes a meta block of name/value info
 * elements under a document or element, and reads one entry back from a document by XPath. The
 * family is read once per append, so one block names one family even while another thread changes
 * it.
 */
#include "core/xml_meta.h"

#include <mutex>

#include <fmt/format.h>

#include "core/log.h"
#include "core/product.h"
#include "core/time_text.h"
#include "core/version.h"

namespace vorn {

namespace {

constexpr std::string_view kMsfs2020 = "2020";
constexpr std::string_view kMsfs2024 = "2024";
constexpr std::string_view kP3dEditions = "v5/v6";

std::mutex simFamilyMutex;
std::string simFamily = "MSFS";

// The views are copied into strings first because a string_view need not end in a null character,
// and set_value takes a C string.
void lf_appendInfo(pugi::xml_node meta, std::string_view name, std::string_view value) {
    pugi::xml_node info = meta.append_child("info");
    info.append_attribute("name").set_value(std::string(name).c_str());
    info.append_attribute("value").set_value(std::string(value).c_str());
}

}  // namespace

MetaEntry metaAuthor{std::string(kMetaAuthorKey), {}};
MetaEntry metaVersion{std::string(kMetaVersionKey), {}};
MetaEntry metaDate{std::string(kMetaDateKey), {}};

void gf_setSimFamily(std::string_view family) {
    std::lock_guard lock(simFamilyMutex);
    simFamily = family;
}

std::string gf_simFamily() {
    std::lock_guard lock(simFamilyMutex);
    return simFamily;
}

bool gf_appendMeta(pugi::xml_node node) {
    if (node.type() != pugi::node_document && node.type() != pugi::node_element) return false;
    pugi::xml_node meta = node.append_child("meta");
    lf_appendInfo(meta, kMetaAuthorKey, kProgramId);
    lf_appendInfo(meta, kMetaVersionKey, gf_versionToString(programVersion));
    lf_appendInfo(meta, kMetaDateKey, gf_currentDateText());
    lf_appendInfo(meta, kMetaCopyrightKey, kCopyrightText);
    const std::string family = gf_simFamily();
    // "P3D" writes the P3D entry with "v5/v6". "MSFS" writes the MSFS entry with "2020". Any other
    // family text writes the MSFS entry with "2024".
    if (family == kMetaP3dKey)
        lf_appendInfo(meta, kMetaP3dKey, kP3dEditions);
    else
        lf_appendInfo(meta, kMetaMsfsKey, family == kMetaMsfsKey ? kMsfs2020 : kMsfs2024);
    return true;
}

bool gf_readMetaInfo(const pugi::xml_document& document, MetaEntry& entry) {
    try {
        const pugi::xpath_node found =
            document.select_node(fmt::format("/meta/info[@name='{}']", entry.key).c_str());
        if (!found) {
            entry.value.clear();
            return false;
        }
        entry.value = found.node().attribute("value").as_string();
        return true;
    } catch (const pugi::xpath_exception& e) {
        gf_logLine(e.result().description());
        return false;
    }
}

}  // namespace vorn
