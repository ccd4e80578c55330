#include "aircraft/dbase_regcodes.h"

#include <algorithm>

namespace vorn {

namespace {

// Registrations this long or longer may have lost their dash.
constexpr std::size_t kDashlessMinLength = 5;

const RegcodeRecord* lf_findRecord(std::string_view registration) {
    if (registration.empty()) return nullptr;
    for (const std::string& key : gf_regcodeCandidates(registration))
        if (const auto entry = dbaseRegcodes.find(key); entry != dbaseRegcodes.end()) return &entry->second;
    return nullptr;
}

}  // namespace

RegcodeCandidates gf_regcodeCandidates(std::string_view registration) {
    RegcodeCandidates candidates;
    if (registration.size() >= kDashlessMinLength && registration.front() != 'N' &&
        registration.find('-') == std::string_view::npos) {
        std::string twoLetters;
        twoLetters.reserve(registration.size() + 1);
        twoLetters.append(registration.substr(0, 2)).append("-").append(registration.substr(2));
        candidates.push_back(std::move(twoLetters));
        std::string oneLetter;
        oneLetter.reserve(registration.size() + 1);
        oneLetter.append(registration.substr(0, 1)).append("-").append(registration.substr(1));
        candidates.push_back(std::move(oneLetter));
    }
    candidates.push_back(std::string(registration));
    return candidates;
}

std::optional<RegcodeRecord> gf_findDbaseRegcode(std::string_view registration) {
    if (const RegcodeRecord* record = lf_findRecord(registration)) return *record;
    return std::nullopt;
}

std::string gf_getDbaseRegcodeAirline(std::string_view registration) {
    const RegcodeRecord* record = lf_findRecord(registration);
    return record ? record->airl : std::string();
}

std::string gf_getDbaseRegcodeOperator(std::string_view registration) {
    const RegcodeRecord* record = lf_findRecord(registration);
    return record ? record->opr : std::string();
}

std::optional<std::string> gf_findRegcodeInTitle(std::string_view text) {
    // The first key of dbaseShortRegcodes that stands in the text is the
    // longest one that does and, of those, the first in byte order: look the
    // parts of the text up by length, longest first, instead of searching the
    // text for every key.
    if (dbaseShortRegcodes.empty()) return std::nullopt;
    for (std::size_t length = std::min(dbaseShortRegcodes.front().size(), text.size()); length > 0; --length) {
        std::optional<std::string_view> first;
        for (std::size_t position = 0; position + length <= text.size(); ++position) {
            const std::string_view part = text.substr(position, length);
            if ((!first || part < *first) && dbaseShortRegcodeSet.contains(part)) first = part;
        }
        if (first) return std::string(*first);
    }
    return std::nullopt;
}

}  // namespace vorn
