#include "aircraft/livery_tables.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <fmt/format.h>

#include "aircraft/liveries.h"
#include "aircraft/matching_bookkeeping.h"
#include "aircraft/regcode_tables.h"
#include "aircraft/scanned_liveries.h"
#include "aircraft/similar_models.h"
#include "aircraft/size_category_name.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "core/random.h"
#include "core/settings.h"

namespace vorn {

TextMap<ModelLiveries> airlineModelLiveries;
TextMap<ModelTitles> paxAirlineModelTitles;
TextMap<ModelTitles> cargoAirlineModelTitles;
ModelTitles paxModelTitles;
ModelTitles cargoModelTitles;
TextMap<TitleView> regcodeTitles;
std::vector<TitleView> specialTitles;
std::vector<std::string> dontUseTitles;
std::vector<std::string> lightModels;
std::vector<std::string> bizjetModels;
std::vector<std::string> rotorcraftModels;

std::atomic<bool> liveriesProcessed{false};
std::atomic<bool> liveryTablesReserved{false};

namespace {

// Working capacities of the builders and the capacities of the run's tables.
constexpr size_t kAirlineWorkingCapacity = 4048;
constexpr size_t kModelWorkingCapacity = 15000;
constexpr size_t kSpecialTitlesCapacity = 4096;
constexpr size_t kLightModelsCapacity = 64;
constexpr size_t kBizjetModelsCapacity = 128;
constexpr size_t kRotorcraftModelsCapacity = 32;
// Model codes per log line of a category's models.
constexpr size_t kModelsPerLogLine = 20;
// Airline codes are three letters; longer keys are cut for the similar models.
constexpr size_t kAirlineCodeLength = 3;

// The texts that the title views point at. Texts are copied into large blocks
// that are never moved or resized, so a view stays valid until clear(); a
// std::string would not do (a short one keeps its characters inside itself).
class TextArena {
public:
    std::string_view store(std::string_view text) {
        if (text.empty()) return {};
        if (text.size() > capacity_ - used_) {
            capacity_ = std::max(kBlockBytes, text.size());
            blocks_.push_back(std::make_unique<char[]>(capacity_));
            used_ = 0;
        }
        char* place = blocks_.back().get() + used_;
        std::memcpy(place, text.data(), text.size());
        used_ += text.size();
        return {place, text.size()};
    }
    void clear() {
        blocks_.clear();
        capacity_ = used_ = 0;
    }

private:
    static constexpr size_t kBlockBytes = size_t{1} << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t capacity_ = 0;
    size_t used_ = 0;
};

// One livery of the tables, in the livery order of the file.
struct StoredLivery {
    std::string_view model;
    TitleView title;
    bool cargo = false;
};

// Owned with airlineModelLiveries: the texts, every livery in the livery
// order (the input of the model tables) and the index of the titles.
TextArena titleArena;
std::vector<StoredLivery> storedLiveries;
std::unordered_set<std::string_view> titleIndex;

// The liveries of the tables in force, for the panel after a restart.
uint64_t processedLiveryCount = 0;

std::atomic<TypeCategoryFunction> typeCategoryFunction{nullptr};

SizeCategory lf_typeCategory(std::string_view type) {
    const TypeCategoryFunction function = typeCategoryFunction.load();
    return function != nullptr ? function(type) : gf_getTypeCategory(type);
}

void lf_showLiveryCount(uint64_t count) {
    mainWindow.liveryCount.store(static_cast<int>(std::min<uint64_t>(count, INT32_MAX)));
    gf_invalidateArea(WindowArea::Panel);
}

// Stores a non-empty list under the key as a copy of its exact size and empties it.
template <typename Map, typename List>
void lf_storeList(Map& map, std::string_view key, List& list) {
    if (list.empty()) return;
    map.emplace(std::string(key), List(list.begin(), list.end()));
    list.clear();
}

// The check box and the line of the categories whose traffic is switched off without liveries.
struct CategorySwitch {
    SizeCategory category;
    BoolOption* setting;
    const char* missing;
};
const CategorySwitch kCategorySwitches[] = {
    {SizeCategory::Light, &LIGHT_AIRCRAFT, "light aircraft"},
    {SizeCategory::HighPerf, &HIGH_PERF_AIRCRAFT, "High Perf aircraft"},
    {SizeCategory::Rotorcraft, &HELICOPTERS, "Helicopters"},
};

const CategorySwitch* lf_categorySwitch(SizeCategory category) {
    for (const CategorySwitch& entry : kCategorySwitches)
        if (entry.category == category) return &entry;
    return nullptr;
}

std::string lf_pickModel(const std::vector<std::string>& models) {
    if (models.empty()) return {};
    return models[gf_randomIndex(models.size())];
}

// Empties every table, the owner of the texts last.
void lf_emptyTables() {
    lightModels.clear();
    bizjetModels.clear();
    rotorcraftModels.clear();
    specialTitles.clear();
    regcodeTitles.clear();
    paxModelTitles.clear();
    cargoModelTitles.clear();
    paxAirlineModelTitles.clear();
    cargoAirlineModelTitles.clear();
    airlineModelLiveries.clear();
    // Last, the texts that all of the above viewed.
    titleIndex.clear();
    storedLiveries.clear();
    titleArena.clear();
    processedLiveryCount = 0;
}

}  // namespace

void lf_buildAirlineTable() {
    std::string currentAirline;
    std::string currentType;
    std::vector<ModelLivery> working;
    working.reserve(kAirlineWorkingCapacity);
    ModelLiveries workingModels;
    storedLiveries.reserve(scannedLiveries.size());

    for (const LiveryData& livery : scannedLiveries) {
        if (livery.type != currentType) {
            lf_storeList(workingModels, currentType, working);
            currentType = livery.type;
        }
        if (livery.airl != currentAirline) {
            lf_storeList(workingModels, currentType, working);
            if (!workingModels.empty()) airlineModelLiveries.emplace(currentAirline, std::move(workingModels));
            workingModels = {};
            currentAirline = livery.airl;
        }
        const TitleView title = titleArena.store(livery.title);
        working.push_back({title, livery.cargo});
        storedLiveries.push_back({titleArena.store(livery.type), title, livery.cargo});
    }
    lf_storeList(workingModels, currentType, working);
    if (!workingModels.empty()) airlineModelLiveries.emplace(currentAirline, std::move(workingModels));

    titleIndex.reserve(storedLiveries.size());
    for (const StoredLivery& stored : storedLiveries) titleIndex.insert(stored.title);
}

void lf_buildAirlineModelTables() {
    std::vector<TitleView> pax;
    std::vector<TitleView> cargo;
    for (const auto& [airline, models] : airlineModelLiveries) {
        ModelTitles paxModels;
        ModelTitles cargoModels;
        for (const auto& [model, liveries] : models) {
            for (const ModelLivery& livery : liveries) (livery.cargo ? cargo : pax).push_back(livery.title);
            lf_storeList(cargoModels, model, cargo);
            lf_storeList(paxModels, model, pax);
        }
        if (!cargoModels.empty()) cargoAirlineModelTitles.emplace(airline, std::move(cargoModels));
        if (!paxModels.empty()) paxAirlineModelTitles.emplace(airline, std::move(paxModels));
    }
}

void lf_buildModelTables() {
    // The liveries in the livery order, sorted stably by model: inside a model
    // the titles stay ordered by airline, then title.
    std::vector<StoredLivery> records(storedLiveries);
    std::stable_sort(records.begin(), records.end(),
                     [](const StoredLivery& a, const StoredLivery& b) { return a.model < b.model; });

    std::vector<TitleView> cargo;
    std::vector<TitleView> pax;
    cargo.reserve(kModelWorkingCapacity);
    pax.reserve(kModelWorkingCapacity);
    // A run of records ends where the model changes; the empty model code is a
    // model like any other, so its liveries never join the next model's run.
    std::string_view currentModel;
    for (const StoredLivery& record : records) {
        if (record.model != currentModel) {
            lf_storeList(cargoModelTitles, currentModel, cargo);
            lf_storeList(paxModelTitles, currentModel, pax);
        }
        currentModel = record.model;
        (record.cargo ? cargo : pax).push_back(record.title);
    }
    lf_storeList(cargoModelTitles, currentModel, cargo);
    lf_storeList(paxModelTitles, currentModel, pax);
}

void gf_countLiveriesByCategory(SizeCategory category) {
    std::vector<std::string_view> models;
    size_t paxCount = 0;
    size_t cargoCount = 0;
    for (auto [table, count] : {std::pair{&paxModelTitles, &paxCount}, std::pair{&cargoModelTitles, &cargoCount}})
        for (const auto& [model, titles] : *table) {
            if (lf_typeCategory(model) != category) continue;
            models.push_back(model);
            *count += titles.size();
        }

    const std::string_view name = gf_sizeCategoryName(static_cast<int>(category));
    const CategorySwitch* categorySwitch = lf_categorySwitch(category);
    if (paxCount == 0 && cargoCount == 0) {
        gf_log("Category {}: No livery found", name);
        if (categorySwitch == nullptr) return;
        BoolOption& setting = *categorySwitch->setting;
        if (setting.value.load()) {
            setting.value.store(false);
            setting.save();
            setting.refresh();
            gf_log("{} temporarily switched off because you do not have {} installed", setting.name,
                   categorySwitch->missing);
        }
        setting.enable(false);
        return;
    }

    const std::string cargoPart =
        cargoCount == 0 ? std::string()
                        : fmt::format(" and {} cargo liverie{}", cargoCount, cargoCount == 1 ? "" : "s");
    gf_log("Category {}: {} pax liverie{}{}", name, paxCount, paxCount == 1 ? "" : "s", cargoPart);

    std::sort(models.begin(), models.end());
    models.erase(std::unique(models.begin(), models.end()), models.end());
    if (!models.empty())
        lf_addCategoryModel(category == SizeCategory::Light, category == SizeCategory::Buzjets,
                            category == SizeCategory::Rotorcraft, std::vector<std::string>(models.begin(), models.end()));
    if (categorySwitch != nullptr) categorySwitch->setting->enable(true);
}

void lf_addCategoryModel(bool light, bool bizjet, bool rotorcraft, const std::vector<std::string>& models) {
    std::vector<std::string>* list = light ? &lightModels : bizjet ? &bizjetModels : rotorcraft ? &rotorcraftModels
                                                                                              : nullptr;
    std::string line;
    size_t onLine = 0;
    auto flush = [&] {
        gf_logLine("  " + line);
        line.clear();
        onLine = 0;
    };
    for (const std::string& model : models) {
        if (list != nullptr) list->push_back(model);
        if (onLine > 0) line += ',';
        line += model;
        if (++onLine == kModelsPerLogLine) flush();
    }
    if (onLine > 0) flush();
}

std::string lf_randomLightModel() { return lf_pickModel(lightModels); }
std::string lf_randomBizjetModel() { return lf_pickModel(bizjetModels); }
std::string lf_randomRotorcraftModel() { return lf_pickModel(rotorcraftModels); }

bool gf_airlineHasModel(std::string_view airline, std::string_view model) {
    const auto found = airlineModelLiveries.find(airline);
    return found != airlineModelLiveries.end() && found->second.contains(model);
}

std::vector<std::string> gf_liveryAirlineCodes() {
    std::vector<std::string> codes;
    codes.reserve(airlineModelLiveries.size());
    for (const auto& entry : airlineModelLiveries) codes.push_back(entry.first.substr(0, kAirlineCodeLength));
    return codes;
}

TitleView lf_findTitleView(std::string_view title) {
    const auto found = titleIndex.find(title);
    return found == titleIndex.end() ? TitleView{} : *found;
}

uint64_t gf_processedLiveryCount() { return processedLiveryCount; }

void gf_setTypeCategoryFunction(TypeCategoryFunction function) { typeCategoryFunction.store(function); }

void gf_processScannedLiveries() {
    if (liveriesProcessed.load()) {
        gf_logLine("Processing scanned liveries skipped; already done in previous start-up");
        std::vector<LiveryData>().swap(scannedLiveries);
        // The panel was reset for the restart; it shows the liveries in force.
        lf_showLiveryCount(processedLiveryCount);
        return;
    }
    gf_readScannedLiveries();
    // What a build that failed half-way left behind.
    lf_emptyTables();
    processedLiveryCount = scannedLiveries.size();
    lf_showLiveryCount(processedLiveryCount);
    lf_buildAirlineTable();
    lf_buildAirlineModelTables();
    lf_addInlineRegcodes();
    gf_processRegcodeFiles();
    gf_log("{} registration codes", regcodeTitles.size());
    lf_buildModelTables();
    gf_log("{} airlines, {} pax aircraft models and {} cargo aircraft models", airlineModelLiveries.size(),
           paxModelTitles.size(), cargoModelTitles.size());
    gf_buildSimilarModels();
    for (const SizeCategory category : {SizeCategory::Light, SizeCategory::Buzjets, SizeCategory::Large,
                                        SizeCategory::Heavy, SizeCategory::HighPerf, SizeCategory::Rotorcraft})
        gf_countLiveriesByCategory(category);
    liveriesProcessed.store(true);
    gf_invalidateArea(WindowArea::Panel);
    std::vector<LiveryData>().swap(scannedLiveries);
}

void gf_reserveLiveryTables() {
    if (liveryTablesReserved.load()) return;
    specialTitles.reserve(kSpecialTitlesCapacity);
    lightModels.reserve(kLightModelsCapacity);
    bizjetModels.reserve(kBizjetModelsCapacity);
    rotorcraftModels.reserve(kRotorcraftModelsCapacity);
    liveryTablesReserved.store(true);
}

void gf_clearLiveryTables() {
    // The requested titles view the texts that go now.
    gf_clearRequestedLiveryTitles();
    lf_emptyTables();
    liveriesProcessed.store(false);
}

}  // namespace vorn
