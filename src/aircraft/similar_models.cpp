#include "aircraft/similar_models.h"

#include <set>

#include "aircraft/aircraft_database.h"
#include "core/log.h"
#include "core/random.h"
#include "core/text_split.h"

namespace vorn {

TypeListMap installedSimilarTypes;
TextMap<TypeListMap> airlineSimilarTypes;

namespace {

TypeList defaultTypeList;
TypeList singleTypeList;

// The empty list; emptied again in case a caller filled it.
TypeList& lf_defaultTypeList() {
    defaultTypeList.clear();
    return defaultTypeList;
}

bool lf_hasInstalledLiveries(std::string_view model) {
    return paxModelTitles.contains(model) || cargoModelTitles.contains(model);
}

}  // namespace

TypeList& gf_getSimilarTypes(const AirlineModelKey& key) {
    const auto airline = airlineSimilarTypes.find(key.airline);
    if (airline == airlineSimilarTypes.end()) return lf_defaultTypeList();
    const auto model = airline->second.find(key.model);
    if (model == airline->second.end()) return lf_defaultTypeList();
    gf_shuffle(model->second);
    return model->second;
}

const TypeList& gf_singleOrDefaultList(const std::function<std::string()>& getter) {
    std::string code = getter();
    if (code.empty()) return lf_defaultTypeList();
    singleTypeList.assign(1, std::move(code));
    return singleTypeList;
}

void gf_buildSimilarModels() { gf_buildSimilarModelsFrom(similarTypeGroups); }

void gf_buildSimilarModelsFrom(const std::vector<std::vector<std::string>>& groups) {
    // A rebuild after a new liveries scan starts afresh: lists of liveries
    // that are gone must not stay.
    installedSimilarTypes.clear();
    airlineSimilarTypes.clear();

    // "type,member,member": one text per type with installed alike types;
    // in byte order, equal texts once.
    std::set<std::string> texts;
    for (const auto& group : groups) {
        for (size_t t = 0; t < group.size(); ++t) {
            std::string text = group[t];
            for (size_t m = 0; m < group.size(); ++m)
                if (m != t && lf_hasInstalledLiveries(group[m])) text += "," + group[m];
            if (text.find(',') != std::string::npos) texts.insert(std::move(text));
        }
    }
    for (const std::string& text : texts) {
        TypeList codes = gf_splitTrim(text, ',');
        std::string type = std::move(codes.front());
        codes.erase(codes.begin());
        // A type of several groups keeps the list of its first text.
        installedSimilarTypes.try_emplace(std::move(type), std::move(codes));
    }

    for (const std::string& airline : gf_liveryAirlineCodes()) {
        TypeListMap types;
        for (const auto& [type, similar] : installedSimilarTypes) {
            if (gf_airlineHasModel(airline, type)) continue;
            TypeList collected;
            for (const std::string& member : similar)
                if (gf_airlineHasModel(airline, member)) collected.push_back(member);
            if (!collected.empty()) types.emplace(type, std::move(collected));
        }
        if (!types.empty()) airlineSimilarTypes.try_emplace(airline, std::move(types));
    }
    gf_log("{} similar model definitions", installedSimilarTypes.size());
}

}  // namespace vorn
