#include "aircraft/report_lines.h"

#include "core/text_file.h"

namespace vorn {

bool gf_writeLinesToFile(const std::vector<std::string>& lines, const std::filesystem::path& path) {
    return gf_writeStringVectorToFile(lines, path);
}

}  // namespace vorn
