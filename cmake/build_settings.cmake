# The build's identity (a header) and update settings (a source file, listed
# in VELMORIKA_BUILD_SETTINGS_SOURCES) for the configuration; only the files
# that use them are rebuilt when they change.
function(_velmorika_c_string out_var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out_var} "\"${text}\"" PARENT_SCOPE)
endfunction()

_velmorika_c_string(VELMORIKA_PRODUCT_NAME_C "${VELMORIKA_PRODUCT_NAME}")
_velmorika_c_string(VELMORIKA_VERSION_C "${PROJECT_VERSION}")
_velmorika_c_string(VELMORIKA_APP_IDENTIFIER_C "${VELMORIKA_APP_IDENTIFIER}")
_velmorika_c_string(VELMORIKA_UPDATER_ENDPOINT_C "${VELMORIKA_UPDATER_ENDPOINT}")
_velmorika_c_string(VELMORIKA_UPDATER_PUBKEY_C "${VELMORIKA_UPDATER_PUBKEY}")

# The header sits in a folder of its own under the name config/app_identity.h,
# so the configuration includes it as one of its own headers.
set(VELMORIKA_BUILD_SETTINGS_INCLUDE_DIR ${CMAKE_BINARY_DIR}/build_settings)
configure_file(${CMAKE_SOURCE_DIR}/config/app_identity.h.in
               ${VELMORIKA_BUILD_SETTINGS_INCLUDE_DIR}/config/app_identity.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/config/updater_settings.cpp.in
               ${VELMORIKA_BUILD_SETTINGS_INCLUDE_DIR}/updater_settings.cpp @ONLY)
set(VELMORIKA_BUILD_SETTINGS_SOURCES ${VELMORIKA_BUILD_SETTINGS_INCLUDE_DIR}/updater_settings.cpp)
