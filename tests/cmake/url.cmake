# The URL parser under sanitizers and under libFuzzer: no input may crash it,
# hang it or make it read out of bounds.
if(VELMORIKA_SANITIZE)
  file(GLOB _url_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/framework/url/*.cpp")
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
    VELMORIKA_SHARED_DATA_DIR="${CMAKE_SOURCE_DIR}/../shared/data")
  target_compile_options(url_sanitized PRIVATE ${_url_sanitizers})
  target_link_options(url_sanitized PRIVATE ${_url_sanitizers})
  target_link_libraries(url_sanitized PRIVATE GTest::gtest_main PkgConfig::ICU
                        nlohmann_json::nlohmann_json)
  add_test(NAME url_sanitized COMMAND url_sanitized)
  set_tests_properties(url_sanitized PROPERTIES LABELS sanitizer TIMEOUT 120)

  # libFuzzer needs clang; the rest of the build stays on g++.
  find_program(CLANGXX_EXECUTABLE NAMES clang++ clang++-14)
  if(CLANGXX_EXECUTABLE)
    set(_url_fuzzer ${CMAKE_BINARY_DIR}/fuzz/url_fuzz)
    set(_url_fuzz_corpus ${CMAKE_BINARY_DIR}/fuzz/url_corpus)
    file(MAKE_DIRECTORY ${_url_fuzz_corpus})
    add_custom_command(
      OUTPUT ${_url_fuzzer}
      COMMAND ${CLANGXX_EXECUTABLE} -std=c++2b -O1 -g
              -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
              -I${CMAKE_SOURCE_DIR} ${_url_sources} ${CMAKE_SOURCE_DIR}/framework/panic.cpp
              ${CMAKE_SOURCE_DIR}/tests/fuzz/url_fuzz.cpp ${ICU_LDFLAGS} -o ${_url_fuzzer}
      DEPENDS ${_url_sources} ${CMAKE_SOURCE_DIR}/framework/panic.cpp
              ${CMAKE_SOURCE_DIR}/tests/fuzz/url_fuzz.cpp
      COMMENT "Building the URL fuzzer with clang++"
      VERBATIM)
    add_custom_target(url_fuzz ALL DEPENDS ${_url_fuzzer})
    # New inputs go to the build tree; the seeds in the source tree stay as
    # they are.
    add_test(NAME url_fuzz
             COMMAND ${_url_fuzzer} -max_total_time=20 -timeout=5 -rss_limit_mb=2048
                     -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz/
                     ${_url_fuzz_corpus} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/url)
    set_tests_properties(url_fuzz PROPERTIES LABELS fuzz TIMEOUT 90)
  else()
    message(WARNING "clang++ not found: the URL fuzz test is not built")
  endif()
endif()
