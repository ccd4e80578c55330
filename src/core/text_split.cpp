#include "core/text_split.h"

#include <algorithm>
#include <cctype>

namespace vorn {

namespace {

void lf_collectTokens(std::string_view text, std::set<std::string>& tokens) {
    for (std::string& token : gf_splitByComma(text)) tokens.insert(std::move(token));
}

}  // namespace

std::string gf_trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> gf_splitTrim(std::string_view text, char delimiter) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(delimiter, start);
        fields.push_back(gf_trim(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

std::vector<std::string> gf_splitByComma(std::string_view text) { return gf_splitTrim(text, ','); }

std::set<std::string> gf_commaTokensToSet(std::string_view text) {
    std::set<std::string> tokens;
    lf_collectTokens(text, tokens);
    return tokens;
}

void gf_commaTokensToSet(std::string_view text, std::vector<std::string>& sortedTokens) {
    const std::set<std::string> tokens = gf_commaTokensToSet(text);
    sortedTokens.assign(tokens.begin(), tokens.end());
}

void gf_splitLineTrim(std::string& text) {
    if (text.find_first_of(kWhiteSpace) == std::string::npos) return;
    std::string joined;
    bool first = true;
    for (const std::string& field : gf_splitByComma(text)) {
        if (!first) joined += ',';
        joined += field;
        first = false;
    }
    text = std::move(joined);
}

bool gf_equalsUpper(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return x == static_cast<char>(std::toupper(static_cast<unsigned char>(y)));
    });
}

std::string gf_upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool gf_compareStrings(std::string_view a, std::string_view b) {
    return b.size() == a.size() + 1 && b.back() == '*' && b.substr(0, a.size()) == a;
}

}  // namespace vorn
