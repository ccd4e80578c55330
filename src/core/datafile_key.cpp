#include "core/datafile_key.h"

#include "core/datafile_key_bytes.h"

namespace vorn {

const DataFileKey& gf_dataFileKey() noexcept {
    static constexpr DataFileKey key{CORVANE_DATAFILE_KEY_BYTES};
    return key;
}

}  // namespace vorn
