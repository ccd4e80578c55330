# Build settings that become generated headers of corvane_lib:
#  - CORVANE_DOWNLOAD_BASE_URL -> generated/core/download_base_url.h
#  - CORVANE_DATAFILE_KEY_FILE -> generated/core/datafile_key_bytes.h
# Each header is rewritten only when its content changes.

# --- download base URL --------------------------------------------------------
if(NOT CORVANE_DOWNLOAD_BASE_URL MATCHES "^https://[^/]+/(.*/)?downloads/$")
  message(FATAL_ERROR "CORVANE_DOWNLOAD_BASE_URL must be an https:// address ending in /downloads/, "
                      "not '${CORVANE_DOWNLOAD_BASE_URL}'")
endif()
if(CORVANE_DOWNLOAD_BASE_URL MATCHES "[\"\\\\]")
  message(FATAL_ERROR "CORVANE_DOWNLOAD_BASE_URL must not contain quotes or backslashes")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/core/download_base_url.h CONTENT
"#pragma once
// Generated from CORVANE_DOWNLOAD_BASE_URL; do not edit.
#include <string_view>

namespace vorn {
inline constexpr std::string_view kDownloadBaseUrl = \"${CORVANE_DOWNLOAD_BASE_URL}\";
}  // namespace vorn
")

# --- data-file key -----------------------------------------------------------------
set(corvane_dev_key_file ${CMAKE_SOURCE_DIR}/cmake/datafile-dev.key)
if(CORVANE_DATAFILE_KEY_FILE)
  set(corvane_key_file ${CORVANE_DATAFILE_KEY_FILE})
  if(NOT EXISTS ${corvane_key_file})
    message(FATAL_ERROR "CORVANE_DATAFILE_KEY_FILE names a missing file: ${corvane_key_file}")
  endif()
else()
  set(corvane_key_file ${corvane_dev_key_file})
  message(WARNING "CORVANE_DATAFILE_KEY_FILE is not set: this build uses the published development key "
                  "(${corvane_dev_key_file}) and cannot read data files encrypted with the real key.")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${corvane_key_file})
file(READ ${corvane_key_file} corvane_key_hex)
string(STRIP "${corvane_key_hex}" corvane_key_hex)
if(NOT corvane_key_hex MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "The data-file key file ${corvane_key_file} must hold 64 hex digits and nothing else")
endif()
string(LENGTH "${corvane_key_hex}" corvane_key_length)
if(NOT corvane_key_length EQUAL 64)
  message(FATAL_ERROR "The data-file key file ${corvane_key_file} holds ${corvane_key_length} hex digits, not 64")
endif()
string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "0x\\1, " corvane_key_bytes "${corvane_key_hex}")
string(STRIP "${corvane_key_bytes}" corvane_key_bytes)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/core/datafile_key_bytes.h CONTENT
"#pragma once
// Generated from the data-file key file; do not edit, do not ship.
#define CORVANE_DATAFILE_KEY_BYTES ${corvane_key_bytes}
")
unset(corvane_key_hex)
unset(corvane_key_bytes)
