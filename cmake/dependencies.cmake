# corvane_deps: every library the program uses; corvane_gtest: the test framework.
add_library(corvane_deps INTERFACE)
add_library(corvane_gtest INTERFACE)
find_package(Threads REQUIRED)

if(CORVANE_WINDOWS)
  # Cross-built by tools/setup into CORVANE_DEPS_PREFIX (see the toolchain file).
  set(p ${CORVANE_DEPS_PREFIX})
  if(NOT EXISTS ${p}/.complete)
    message(FATAL_ERROR "No cross-built libraries in ${p}: run tools/setup first")
  endif()
  target_include_directories(corvane_deps SYSTEM INTERFACE ${p}/include)
  target_compile_definitions(corvane_deps INTERFACE SODIUM_STATIC CURL_STATICLIB)
  target_link_libraries(corvane_deps INTERFACE
    ${p}/lib/libpugixml.a ${p}/lib/libfmt.a ${p}/lib/libcurl.a ${p}/lib/libsodium.a
    ws2_32 crypt32 bcrypt secur32 advapi32 normaliz iphlpapi Threads::Threads)
  target_link_libraries(corvane_gtest INTERFACE ${p}/lib/libgmock.a ${p}/lib/libgtest.a)
else()
  find_package(pugixml REQUIRED)
  find_package(nlohmann_json REQUIRED)
  find_package(fmt REQUIRED)
  find_package(CURL REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  find_package(GTest REQUIRED)
  target_link_libraries(corvane_deps INTERFACE
    pugixml::pugixml nlohmann_json::nlohmann_json fmt::fmt CURL::libcurl PkgConfig::SODIUM
    Threads::Threads)
  target_link_libraries(corvane_gtest INTERFACE GTest::gmock GTest::gtest)
endif()
