# libFuzzer targets for the code that reads text from outside: URLs, POS
# origins, page-call arguments, update manifests and minisign files. Each is
# built with clang++ (libFuzzer and the sanitizers come with it; the rest of
# the build stays on g++) and runs for a bounded time as a ctest test.
#
# Seeds live in tests/fuzz/corpus/<target>/; inputs the fuzzer finds go to the
# build tree, so a test run never changes the source tree. A crash, a leak or
# a broken property leaves its input in <build>/fuzz/ as <target>-crash-*;
# replay it with `<build>/fuzz/<target>_fuzz <file>`. The output ends with the
# run's statistics (stat::number_of_executed_units: how many inputs ran).
option(VELMORIKA_FUZZ "Build and run the libFuzzer targets" ON)
set(VELMORIKA_FUZZ_SECONDS 15 CACHE STRING "Time each fuzz test runs for")

if(VELMORIKA_FUZZ)
  # clang 19 is the first Debian clang whose concepts support lets libstdc++
  # 12 declare std::expected, which fw::Result is.
  find_program(VELMORIKA_FUZZ_CXX NAMES clang++-19)
  if(NOT VELMORIKA_FUZZ_CXX)
    message(WARNING "clang++-19 not found: the fuzz tests are not built "
                    "(scripts/install-deps.sh installs it)")
  endif()
  # Crash reports name functions and lines only with a symbolizer at hand.
  find_program(VELMORIKA_FUZZ_SYMBOLIZER NAMES llvm-symbolizer-19 llvm-symbolizer
               HINTS /usr/lib/llvm-19/bin)
endif()

set(_fuzz_dir ${CMAKE_BINARY_DIR}/fuzz)
set(_fuzz_flags -std=c++23 -O1 -g -fno-omit-frame-pointer
                -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)

# velmorika_add_fuzzer(<name> SOURCES <repo-relative .cpp...> [LIBS <flags...>])
# builds <build>/fuzz/<name>_fuzz from tests/fuzz/<name>_fuzz.cpp and SOURCES.
function(velmorika_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
  set(exe ${_fuzz_dir}/${name}_fuzz)
  set(entry ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}_fuzz.cpp)
  set(sources ${entry})
  # The headers next to each source and the framework's own headers: enough
  # to rebuild when an interface the target uses changes.
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/framework/*.h
       ${CMAKE_SOURCE_DIR}/tests/fuzz/*.h)
  foreach(source IN LISTS arg_SOURCES)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${source})
    get_filename_component(dir ${CMAKE_SOURCE_DIR}/${source} DIRECTORY)
    file(GLOB dir_headers CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND headers ${dir_headers})
  endforeach()
  list(REMOVE_DUPLICATES headers)

  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${VELMORIKA_FUZZ_CXX} ${_fuzz_flags} -I${CMAKE_SOURCE_DIR} ${sources}
            ${arg_LIBS} -o ${exe}
    DEPENDS ${sources} ${headers}
    COMMENT "Building the ${name} fuzzer with clang++-19"
    VERBATIM)
  add_custom_target(${name}_fuzz ALL DEPENDS ${exe})

  set(found ${_fuzz_dir}/corpus/${name})
  file(MAKE_DIRECTORY ${found})
  add_test(NAME ${name}_fuzz
           COMMAND ${exe} -max_total_time=${VELMORIKA_FUZZ_SECONDS} -timeout=5
                   -rss_limit_mb=2048 -verbosity=0 -print_final_stats=1
                   -artifact_prefix=${_fuzz_dir}/${name}-
                   ${found} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  # Time for the build-tree corpus to load on top of the fuzzing time.
  math(EXPR timeout "${VELMORIKA_FUZZ_SECONDS} + 45")
  set_tests_properties(${name}_fuzz PROPERTIES LABELS fuzz TIMEOUT ${timeout})
  if(VELMORIKA_FUZZ_SYMBOLIZER)
    set_tests_properties(${name}_fuzz PROPERTIES
                         ENVIRONMENT "ASAN_SYMBOLIZER_PATH=${VELMORIKA_FUZZ_SYMBOLIZER}")
  endif()
endfunction()

if(VELMORIKA_FUZZ AND VELMORIKA_FUZZ_CXX)
  file(GLOB _url_sources RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/framework/url/*.cpp)
  list(APPEND _url_sources framework/utf8.cpp)
  set(_icu_libs ${ICU_LDFLAGS})

  velmorika_add_fuzzer(url
    SOURCES ${_url_sources} framework/panic.cpp
    LIBS ${_icu_libs})
  velmorika_add_fuzzer(pos_origin
    SOURCES ${_url_sources} framework/panic.cpp src/commands/network/pos_origin.cpp
    LIBS ${_icu_libs})
  velmorika_add_fuzzer(args
    SOURCES framework/ipc/args.cpp framework/ipc/page_message.cpp framework/base64.cpp
            src/lib/command_table.cpp
    LIBS ${SODIUM_LDFLAGS})
  velmorika_add_fuzzer(release_manifest
    SOURCES framework/updater/release_manifest.cpp framework/updater/semver.cpp)
  velmorika_add_fuzzer(minisign
    SOURCES framework/updater/minisign.cpp framework/base64.cpp
    LIBS ${SODIUM_LDFLAGS})
endif()
