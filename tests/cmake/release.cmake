# The release configuration and its Debian package, checked from a
# development build: a release refuses the test key and non-HTTPS or loopback
# endpoints at configure time; the release preset builds into
# <build>/release (kept between runs) and its package is inspected.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_release_dir ${CMAKE_CURRENT_SOURCE_DIR}/release)
set(_release_build ${CMAKE_BINARY_DIR}/release)

add_test(NAME release_refusals
         COMMAND Python3::Interpreter ${_release_dir}/release_refusals_test.py
                 --source ${CMAKE_SOURCE_DIR} --dev-build ${CMAKE_BINARY_DIR})
set_tests_properties(release_refusals PROPERTIES LABELS release TIMEOUT 300)

# Builds only the shell and its icons; the cost puts it first in a parallel run.
add_test(NAME release_build
         COMMAND Python3::Interpreter ${_release_dir}/release_build.py
                 --source ${CMAKE_SOURCE_DIR} --build ${_release_build} --jobs 4)
set_tests_properties(release_build PROPERTIES LABELS release TIMEOUT 1500 COST 10000
                     FIXTURES_SETUP release_package)

add_test(NAME release_package
         COMMAND Python3::Interpreter ${_release_dir}/release_package_test.py
                 --source ${CMAKE_SOURCE_DIR} --release-build ${_release_build}
                 --dev-build ${CMAKE_BINARY_DIR})
set_tests_properties(release_package PROPERTIES LABELS release TIMEOUT 300
                     FIXTURES_REQUIRED release_package)
