#include "core/data_file_versions.h"

namespace vorn {

void gf_checkDataFileVersions() {
    // The check against the download server comes with the download routine.
}

}  // namespace vorn
