#pragma once
// The livery tables: built once per process from LiveriesScanned.xml and
// queried by the livery matching. airlineModelLiveries holds every livery by
// airline and model; the title texts live in an arena that never moves while
// the tables stand, and every other table holds views (TitleView) into it.
// A view stays valid until gf_clearLiveryTables. "No livery" is an empty view.
//
// Worker thread only: the tables have no lock. They are built during the
// worker's start-up and cleared only on the worker (gf_clearLiveryTables),
// never while anything reads them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "aircraft/type_data.h"

namespace vorn {

// A livery title as the tables hand it out: a view into the title arena.
using TitleView = std::string_view;

// Hash of texts that also finds std::string keys by std::string_view.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// A hash map keyed by text, compared byte for byte; find() takes a string_view.
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// One livery of airlineModelLiveries.
struct ModelLivery {
    TitleView title;
    bool cargo = false;
};

// Model code -> liveries of one airline, in ascending title order.
using ModelLiveries = TextMap<std::vector<ModelLivery>>;
// Model code -> title views.
using ModelTitles = TextMap<std::vector<TitleView>>;

// airline -> model -> liveries; the owner of the title texts.
extern TextMap<ModelLiveries> airlineModelLiveries;
// airline -> model -> titles of the passenger (resp. cargo) liveries, ascending.
extern TextMap<ModelTitles> paxAirlineModelTitles;
extern TextMap<ModelTitles> cargoAirlineModelTitles;
// model -> titles of the passenger (resp. cargo) liveries of every airline,
// ordered by airline, then title.
extern ModelTitles paxModelTitles;
extern ModelTitles cargoModelTitles;
// registration -> the livery that carries it.
extern TextMap<TitleView> regcodeTitles;
// Special liveries, in the order of merging.
extern std::vector<TitleView> specialTitles;
// Titles the liveries scan must not turn into liveries.
extern std::vector<std::string> dontUseTitles;
// Model codes of the categories Light, Buzjets and Rotorcraft that have at
// least one livery; ascending, no repeats.
extern std::vector<std::string> lightModels;
extern std::vector<std::string> bizjetModels;
extern std::vector<std::string> rotorcraftModels;

// Set when the tables are built; cleared with them (gf_clearLiveryTables).
extern std::atomic<bool> liveriesProcessed;
// Set by the first gf_reserveLiveryTables.
extern std::atomic<bool> liveryTablesReserved;

// Builds every table from LiveriesScanned.xml, once per process: a second
// call (a restart of the worker) logs that it skips and keeps the tables.
// The errors of gf_readScannedLiveries pass through; no table is built then.
void gf_processScannedLiveries();

// The table builders, in the order of gf_processScannedLiveries.
void lf_buildAirlineTable();
void lf_buildAirlineModelTables();
void lf_buildModelTables();

// Logs how many liveries the size category has; switches off (and saves)
// LIGHT_AIRCRAFT, HIGH_PERF_AIRCRAFT or HELICOPTERS when their category has
// none and disables their check box, enables it when it has some; fills the
// category's model list.
void gf_countLiveriesByCategory(SizeCategory category);
// Appends the models to the list of the category named by the first switch
// that is set, and logs them twenty to a line.
void lf_addCategoryModel(bool light, bool bizjet, bool rotorcraft, const std::vector<std::string>& models);

// A model code of the list: a random one when RANDOM is on, else the first;
// empty when the list is empty.
std::string lf_randomLightModel();
std::string lf_randomBizjetModel();
std::string lf_randomRotorcraftModel();

// The airline has liveries of the model.
bool gf_airlineHasModel(std::string_view airline, std::string_view model);
// The first three characters of every airline key, in the table's order.
std::vector<std::string> gf_liveryAirlineCodes();
// The stored title equal to the given one; empty when no livery has it.
TitleView lf_findTitleView(std::string_view title);

// The number of liveries of the tables in force (0 before a build).
uint64_t gf_processedLiveryCount();

// Where the category counting takes the size category of a model code:
// gf_getTypeCategory, unless a test puts a table of its own in its place
// (nullptr restores gf_getTypeCategory).
using TypeCategoryFunction = SizeCategory (*)(std::string_view type);
void gf_setTypeCategoryFunction(TypeCategoryFunction function);

}  // namespace vorn
