# The kind of build and the update settings it may carry. The updater's
# endpoint and key are fixed at build time; nothing at run time can change them.
#
# A "release" build (the default, and the `release` preset) is what a till
# runs: its update endpoint must be HTTPS on a real host name and its key must
# not be the test key, whose secret half is in this repository. A
# "development" build (the `dev` preset of scripts/configure.sh) carries a
# loopback endpoint and the test key, so that local runs and tests never ask
# the real update server; it builds the tests and cannot be installed.
#
# Included before project(), so that a refused release stops before any
# compiler probe.

set(VELMORIKA_BUILD_KIND "release" CACHE STRING
    "release (shipped update settings, installable) or development (tests, test key)")
set_property(CACHE VELMORIKA_BUILD_KIND PROPERTY STRINGS release development)
set(VELMORIKA_UPDATER_ENDPOINT
    "https://cdn.velmorika.com/applications/desktop/latest.json"
    CACHE STRING "Update manifest URL")
set(VELMORIKA_UPDATER_PUBKEY_FILE "${CMAKE_SOURCE_DIR}/config/updater.pub"
    CACHE FILEPATH "File holding the Base64 of the minisign public-key file that signs updates")

if(NOT VELMORIKA_BUILD_KIND MATCHES "^(release|development)$")
  message(FATAL_ERROR "VELMORIKA_BUILD_KIND is \"${VELMORIKA_BUILD_KIND}\"; "
                      "it must be \"release\" or \"development\".")
endif()

if(NOT EXISTS "${VELMORIKA_UPDATER_PUBKEY_FILE}")
  message(FATAL_ERROR "The update key file ${VELMORIKA_UPDATER_PUBKEY_FILE} does not exist.")
endif()
file(READ "${VELMORIKA_UPDATER_PUBKEY_FILE}" VELMORIKA_UPDATER_PUBKEY)
string(STRIP "${VELMORIKA_UPDATER_PUBKEY}" VELMORIKA_UPDATER_PUBKEY)

# The 32-byte Ed25519 key, in hex, of a minisign public-key file's text: the
# key line is the Base64 of the algorithm tag (2 bytes), the key id (8) and
# the key (32). Comment and key id are left out, as a renamed copy of a key
# still verifies what its secret half signs.
function(_velmorika_minisign_key_hex pubkey_text out_var)
  string(REGEX MATCH "\n(RW[A-Za-z0-9+/]+=*)\r?\n?$" line "${pubkey_text}")
  if(NOT line)
    set(${out_var} "" PARENT_SCOPE)
    return()
  endif()
  set(scratch "${CMAKE_BINARY_DIR}/CMakeFiles/velmorika_key_check")
  file(WRITE "${scratch}.b64" "${CMAKE_MATCH_1}\n")
  execute_process(COMMAND base64 -d INPUT_FILE "${scratch}.b64" OUTPUT_FILE "${scratch}.bin"
                  RESULT_VARIABLE failed ERROR_QUIET)
  file(SIZE "${scratch}.bin" size)
  if(failed OR NOT size EQUAL 42)
    set(${out_var} "" PARENT_SCOPE)
  else()
    file(READ "${scratch}.bin" key HEX OFFSET 10 LIMIT 32)
    set(${out_var} "${key}" PARENT_SCOPE)
  endif()
  file(REMOVE "${scratch}.b64" "${scratch}.bin")
endfunction()

# Refuses an endpoint a release must not ask: anything but HTTPS to a DNS
# host name. Only plain ASCII host names are taken, and the last label must
# start with a letter, so no spelling of a loopback or other IP address
# (127.1, 2130706433, 0x7f.0.0.1, [::1], %6c...) gets through; credentials
# in the address are refused too, as "https://name@127.0.0.1/" asks 127.0.0.1.
function(_velmorika_check_release_endpoint url)
  set(why "")
  string(TOLOWER "${url}" lower)
  if(NOT lower MATCHES "^https://")
    set(why "it is not an https:// URL")
  elseif(NOT url MATCHES "^[!-~]+$")
    set(why "it holds spaces, control or non-ASCII characters")
  else()
    string(REGEX MATCH "^https://([^/?#\\]*)" authority "${lower}")
    set(authority "${CMAKE_MATCH_1}")
    string(REGEX REPLACE ":[0-9]*$" "" host "${authority}")
    if(authority MATCHES "@")
      set(why "it carries credentials")
    elseif(NOT host MATCHES "^([a-z0-9-]+\\.)*[a-z][a-z0-9-]*$")
      string(CONCAT why "its host \"${host}\" is not a plain DNS host name "
             "(IP addresses, loopback and encoded names are refused)")
    elseif(host MATCHES "(^|\\.)localhost$")
      set(why "its host \"${host}\" is loopback")
    endif()
  endif()
  if(why)
    message(FATAL_ERROR
      "A release build refuses the update endpoint \"${url}\": ${why}. A release "
      "asks the shipped HTTPS endpoint (leave VELMORIKA_UPDATER_ENDPOINT unset); "
      "local builds with a loopback endpoint use the dev preset (scripts/configure.sh).")
  endif()
endfunction()

if(VELMORIKA_BUILD_KIND STREQUAL "release")
  _velmorika_check_release_endpoint("${VELMORIKA_UPDATER_ENDPOINT}")
  execute_process(COMMAND base64 -d INPUT_FILE "${VELMORIKA_UPDATER_PUBKEY_FILE}"
                  OUTPUT_VARIABLE _pubkey_text RESULT_VARIABLE _failed ERROR_QUIET)
  if(NOT _failed)
    _velmorika_minisign_key_hex("${_pubkey_text}" _release_key)
  endif()
  if(_failed OR NOT _release_key)
    message(FATAL_ERROR "The update key file ${VELMORIKA_UPDATER_PUBKEY_FILE} does not hold "
                        "the Base64 of a minisign public-key file.")
  endif()
  file(READ "${CMAKE_SOURCE_DIR}/tests/fixtures/updater/test.pub" _test_pubkey_text)
  _velmorika_minisign_key_hex("${_test_pubkey_text}" _test_key)
  if(_release_key STREQUAL _test_key)
    message(FATAL_ERROR
      "A release build refuses the update key in ${VELMORIKA_UPDATER_PUBKEY_FILE}: it is the "
      "test key, whose secret half is in this repository, so anyone could sign an update "
      "it runs. A release carries config/updater.pub (leave VELMORIKA_UPDATER_PUBKEY_FILE "
      "unset); local builds with the test key use the dev preset (scripts/configure.sh).")
  endif()
else()
  message(STATUS "Development build: update endpoint ${VELMORIKA_UPDATER_ENDPOINT}, "
                 "update key ${VELMORIKA_UPDATER_PUBKEY_FILE}; not for release")
endif()
