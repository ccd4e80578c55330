#include <cstdlib>

#include "core/program_data_path.h"
#include "core/paths.h"

namespace vorn {

// The portable build has no known folders: $PROGRAMDATA when set, else nothing.
std::optional<std::filesystem::path> lf_queryProgramDataPath() {
    const char* programData = std::getenv("PROGRAMDATA");
    if (programData == nullptr || *programData == '\0') return std::nullopt;
    return gf_pathFromUtf8(programData);
}

}  // namespace vorn
