# The URL parser and its tests under sanitizers: no input may crash it or make
# it read out of bounds. Its fuzzer is in fuzz.cmake.
if(VELMORIKA_SANITIZE)
  file(GLOB _url_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/framework/url/*.cpp")
  list(APPEND _url_sources "${CMAKE_SOURCE_DIR}/framework/utf8.cpp")
  set(_url_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)

  add_executable(url_sanitized
    ${_url_sources}
    ${CMAKE_SOURCE_DIR}/framework/panic.cpp
    ${CMAKE_SOURCE_DIR}/src/commands/network/pos_origin.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/url_suite.cpp
    ${CMAKE_SOURCE_DIR}/tests/unit/url_conformance_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/unit/url_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/unit/pos_origin_test.cpp)
  target_include_directories(url_sanitized PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(url_sanitized PRIVATE
    VELMORIKA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMORIKA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VELMORIKA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  target_compile_options(url_sanitized PRIVATE ${_url_sanitizers})
  target_link_options(url_sanitized PRIVATE ${_url_sanitizers})
  target_link_libraries(url_sanitized PRIVATE GTest::gtest_main PkgConfig::ICU
                        nlohmann_json::nlohmann_json)
  add_test(NAME url_sanitized COMMAND url_sanitized)
  set_tests_properties(url_sanitized PROPERTIES LABELS sanitizer TIMEOUT 120)
endif()
