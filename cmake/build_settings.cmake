# Headers that carry the build's identity and update settings into the
# program, each included only where it is used, so that a changed setting
# rebuilds only those files.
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

configure_file(${CMAKE_SOURCE_DIR}/config/app_identity.h.in
               ${CMAKE_BINARY_DIR}/generated/app_identity.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/config/updater_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/updater_settings.h @ONLY)
