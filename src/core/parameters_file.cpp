#include "core/parameters_file.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "core/file_replace.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/xml_document.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRootName = "parameters";
constexpr const char* kEntryName = "parameter";
constexpr const char* kNameAttribute = "name";
constexpr const char* kValueAttribute = "value";

// Heading and closing line of the log's settings section.
constexpr int kBannerStars = 34;
constexpr int kClosingStars = 80;

enum class FileState { Loaded, Missing, Unreadable };

// Guards every load-change-save of the settings file.
std::mutex& lf_fileMutex() {
    static std::mutex mutex;
    return mutex;
}

std::mutex pathMutex;
fs::path pathOverride;

const char* lf_boolText(bool flag) { return flag ? "true" : "false"; }

// Loads the file; a document without the parameters root is not ours and
// counts as unreadable.
FileState lf_loadFile(const fs::path& path, pugi::xml_document& document, std::string& error) {
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (!ec && !exists) return FileState::Missing;
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (result.status == pugi::status_file_not_found) return FileState::Missing;
    if (!result) {
        error = fmt::format("{} at offset {}", result.description(), result.offset);
        return FileState::Unreadable;
    }
    if (!document.child(kRootName)) {
        error = fmt::format("no <{}> element", kRootName);
        return FileState::Unreadable;
    }
    return FileState::Loaded;
}

bool lf_saveFile(const pugi::xml_document& document, const fs::path& path) {
    try {
        std::ostringstream text;
        document.save(text);
        gf_writeFileAtomic(path, text.str());
        return true;
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("Writing '{}' failed: {}", gf_pathToUtf8(path), e.what()));
        return false;
    }
}

pugi::xml_node lf_findEntry(const pugi::xml_document& document, std::string_view key) {
    return document.select_node(fmt::format("/{}/{}[@{}='{}']", kRootName, kEntryName, kNameAttribute, key).c_str()).node();
}

// Sets the value of a found entry, adding the attribute when the entry has none.
void lf_setValueAttribute(pugi::xml_node entry, std::string_view valueText) {
    pugi::xml_attribute value = entry.attribute(kValueAttribute);
    if (!value) value = entry.append_attribute(kValueAttribute);
    value.set_value(std::string(valueText).c_str());
}

// Keeps a copy of an unreadable file beside it; false when that failed, in
// which case the file must not be overwritten.
bool lf_keepUnreadableFile(const fs::path& path, const std::string& error) {
    fs::path copy = path;
    copy += std::string(kBadFileSuffix);
    try {
        gf_copyFileReplace(path, copy);
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("'{}' cannot be read ({}) and could not be copied: {}; it is left as it is",
                                 gf_pathToUtf8(path), error, e.what()));
        return false;
    }
    gf_logMarked(fmt::format("'{}' cannot be read ({}), a copy is kept as '{}'", gf_pathToUtf8(path), error,
                             gf_pathToUtf8(copy)));
    return true;
}

// --- the reading at start --------------------------------------------------------------

class Reading {
public:
    Reading(pugi::xml_document& document, ParameterReading& result) : document_(document), result_(result) {
        root_ = document_.child(kRootName);
    }

    // New file: append every listed setting with its default.
    void initAll(const ParameterLists& lists) {
        root_ = document_.append_child(kRootName);
        walk(lists, &Reading::initBool, &Reading::initInt, &Reading::initText);
    }

    // Existing file: read every listed setting, appending the missing ones.
    void readAll(const ParameterLists& lists) { walk(lists, &Reading::readBool, &Reading::readInt, &Reading::readText); }

    std::vector<OptionControl*> takeRefreshes() { return std::move(refreshes_); }

private:
    // Goes through the lists in order and notes the controls to refresh.
    void walk(const ParameterLists& lists, void (Reading::*onBool)(BoolParameter&),
              void (Reading::*onInt)(IntParameter&), void (Reading::*onText)(StringParameter&)) {
        for (BoolParameter* setting : lists.switches) (this->*onBool)(*setting);
        for (BoolOption* setting : lists.checkBoxes) {
            (this->*onBool)(*setting);
            refreshes_.push_back(setting);
        }
        for (IntParameter* setting : lists.numbers) (this->*onInt)(*setting);
        for (const IntWithControl& number : lists.numbersWithControl) {
            (this->*onInt)(*number.setting);
            refreshes_.push_back(number.control);
        }
        for (StringParameter* setting : lists.texts) (this->*onText)(*setting);
        for (StringOption* setting : lists.textsWithControl) {
            (this->*onText)(*setting);
            refreshes_.push_back(setting);
        }
    }

    void appendInit(const Parameter& setting, std::string_view valueText) {
        result_.missing.push_back(&setting);
        if (!gf_appendParameterNode(root_, setting.name, valueText))
            gf_logMarked(fmt::format("Adding Init XML parameter '{}' with value '{}' failed!", setting.name,
                                     valueText));
    }

    void initBool(BoolParameter& setting) {
        appendInit(setting, lf_boolText(setting.defaultValue));
        setting.value.store(setting.defaultValue);
        setting.log();
    }

    void initInt(IntParameter& setting) {
        appendInit(setting, std::to_string(setting.defaultValue));
        setting.value.store(setting.defaultValue);
        setting.log();
    }

    // Folder settings are not added to a new file.
    void initText(StringParameter& setting) {
        setting.assign(setting.defaultValue);
        if (gf_isFolderParameter(setting.name)) {
            result_.missing.push_back(&setting);
            return;
        }
        appendInit(setting, setting.defaultValue);
        setting.log();
    }

    void appendMissing(const Parameter& setting, std::string_view valueText) {
        result_.missing.push_back(&setting);
        if (root_) gf_appendParameterNode(root_, setting.name, valueText);
    }

    void readBool(BoolParameter& setting) {
        const pugi::xml_node entry = lf_findEntry(document_, setting.name);
        setting.value.store(entry ? entry.attribute(kValueAttribute).as_bool() : setting.defaultValue);
        setting.log();
        if (!entry) appendMissing(setting, lf_boolText(setting.value.load()));
    }

    void readInt(IntParameter& setting) {
        if (!setting.readFromXml(document_, true)) appendMissing(setting, std::to_string(setting.value.load()));
    }

    void readText(StringParameter& setting) {
        if (gf_isFolderParameter(setting.name))
            readFolder(setting);
        else
            readString(setting);
    }

    void readString(StringParameter& setting) {
        const pugi::xml_node entry = lf_findEntry(document_, setting.name);
        setting.assign(entry ? entry.attribute(kValueAttribute).as_string() : setting.defaultValue);
        setting.log();
        if (!entry) appendMissing(setting, setting.value());
    }

    // A folder setting stays in the file only while it is not empty.
    void readFolder(StringParameter& setting) {
        const pugi::xml_node entry = lf_findEntry(document_, setting.name);
        if (!entry) {
            setting.assign(setting.defaultValue);
            result_.missing.push_back(&setting);
            return;
        }
        setting.assign(entry.attribute(kValueAttribute).as_string());
        if (!setting.value().empty()) {
            setting.log();
            return;
        }
        if (entry.parent() == root_ && root_.remove_child(entry))
            gf_logUnlessStopping(fmt::format("Parameter '{}' removed", setting.name));
    }

    pugi::xml_document& document_;
    ParameterReading& result_;
    pugi::xml_node root_;
    std::vector<OptionControl*> refreshes_;
};

// Loads the file, sets or appends one entry and writes the file back. The
// value text is taken under the lock, so the last save writes the last value.
void lf_saveSetting(const Parameter& setting, const std::function<std::string()>& valueText,
                    const std::function<void()>& logIt) {
    std::lock_guard lock(lf_fileMutex());
    const fs::path path = gf_parametersPath();
    pugi::xml_document document;
    std::string error;
    const FileState state = lf_loadFile(path, document, error);
    logIt();
    if (state == FileState::Unreadable) {
        gf_logUnlessStopping(fmt::format("Saving '{}' failed: the file cannot be read ({}) and is left as it is",
                                         gf_pathToUtf8(path), error));
        return;
    }
    pugi::xml_node root = document.child(kRootName);
    if (!root) root = document.append_child(kRootName);
    const std::string text = valueText();
    if (const pugi::xml_node entry = lf_findEntry(document, setting.name))
        lf_setValueAttribute(entry, text);
    else
        gf_appendParameterNode(root, setting.name, text);
    if (!lf_saveFile(document, path)) gf_logUnlessStopping(fmt::format("Saving '{}' failed", gf_pathToUtf8(path)));
}

}  // namespace

fs::path gf_parametersPath() {
    {
        std::lock_guard lock(pathMutex);
        if (!pathOverride.empty()) return pathOverride;
    }
    return parametersPath;
}

void gf_setParametersPath(const fs::path& path) {
    std::lock_guard lock(pathMutex);
    pathOverride = path;
}

bool gf_setBoolAttribute(pugi::xml_node element, const char* attributeName, bool flag) {
    pugi::xml_attribute attribute = element.append_attribute(attributeName);
    return attribute && attribute.set_value(lf_boolText(flag));
}

bool ParameterReading::wasMissing(const Parameter& setting) const {
    return std::find(missing.begin(), missing.end(), &setting) != missing.end();
}

bool IntParameter::readFromXml(const pugi::xml_document& document, bool logIt) {
    const pugi::xml_node entry = lf_findEntry(document, name);
    value.store(entry ? clamp(entry.attribute(kValueAttribute).as_int()) : defaultValue);
    if (logIt) log();
    return static_cast<bool>(entry);
}

void BoolParameter::save() const {
    lf_saveSetting(
        *this, [this] { return std::string(lf_boolText(value.load())); }, [this] { log(); });
}

void IntParameter::save() const {
    lf_saveSetting(
        *this, [this] { return std::to_string(value.load()); }, [this] { log(); });
}

void StringParameter::save() const {
    lf_saveSetting(
        *this, [this] { return value(); }, [this] { log(); });
}

ParameterReading gf_readParameters(const ParameterLists& lists) {
    ParameterReading result;
    std::vector<OptionControl*> refreshes;
    {
        std::lock_guard lock(lf_fileMutex());
        const fs::path path = gf_parametersPath();
        gf_logLine("");
        gf_logLine(fmt::format("{0} {1} {0}", std::string(kBannerStars, '*'), kRootName));

        pugi::xml_document document;
        std::string error;
        const FileState state = lf_loadFile(path, document, error);
        bool mayWrite = true;
        if (state == FileState::Unreadable) mayWrite = lf_keepUnreadableFile(path, error);
        if (state != FileState::Loaded) document.reset();
        Reading reading(document, result);
        if (state == FileState::Loaded) {
            result.fromFile = true;
            gf_logLine(fmt::format("from '{}'", gf_pathToUtf8(path)));
            reading.readAll(lists);
        } else {
            gf_logLine(fmt::format("{} not found, default values taken:", gf_pathToUtf8(path)));
            reading.initAll(lists);
        }
        refreshes = reading.takeRefreshes();

        if (mayWrite) {
            gf_saveXmlDocument(document, path);
        }
        gf_logLine(std::string(kClosingStars, '*'));
        gf_logLine("");
    }
    for (OptionControl* control : refreshes) control->refresh();
    return result;
}

void gf_removeParameter(const Parameter& setting) {
    std::lock_guard lock(lf_fileMutex());
    const fs::path path = gf_parametersPath();
    pugi::xml_document document;
    std::string error;
    if (lf_loadFile(path, document, error) != FileState::Loaded) return;
    pugi::xml_node root = document.child(kRootName);
    const pugi::xml_node entry = lf_findEntry(document, setting.name);
    if (!entry || entry.parent() != root) return;
    root.remove_child(entry);
    gf_logUnlessStopping(fmt::format("Parameter '{}' removed", setting.name));
    if (!lf_saveFile(document, path)) gf_logUnlessStopping(fmt::format("Saving '{}' failed", gf_pathToUtf8(path)));
}

bool gf_readIntParametersQuietly(std::initializer_list<IntParameter*> settings) {
    std::lock_guard lock(lf_fileMutex());
    pugi::xml_document document;
    std::string error;
    if (lf_loadFile(gf_parametersPath(), document, error) != FileState::Loaded) return false;
    for (IntParameter* setting : settings) setting->readFromXml(document, false);
    return true;
}

}  // namespace vorn
