include_guard(GLOBAL)
# Embeds the native bridge script, the splash page (Brotli-compressed at build time) and the default
# window icon (raw RGBA taken from the 32x32 image of icons/icon.ico).

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)

find_program(BROTLI_EXECUTABLE brotli REQUIRED)

add_executable(velmorika_icon_rgba ${CMAKE_SOURCE_DIR}/tools/icon_rgba.cpp)
target_include_directories(velmorika_icon_rgba PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(velmorika_icon_rgba PRIVATE PkgConfig::GTK3)

# The splash page and the default window icon, for the application context.
function(velmorika_embedded_assets out_var)
  set(splash_src ${CMAKE_SOURCE_DIR}/splash/index.html)
  set(splash_br ${CMAKE_BINARY_DIR}/generated/index.html.br)
  set(splash_cpp ${CMAKE_BINARY_DIR}/generated/splash_asset.cpp)
  add_custom_command(
    OUTPUT ${splash_br}
    COMMAND ${BROTLI_EXECUTABLE} -q 11 -f -o ${splash_br} ${splash_src}
    DEPENDS ${splash_src}
    COMMENT "Compressing the splash page")
  add_custom_command(
    OUTPUT ${splash_cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${splash_br} -DOUTPUT=${splash_cpp}
            -DSYMBOL=splash_index_html_br -P ${CMAKE_SOURCE_DIR}/cmake/bin2cpp.cmake
    DEPENDS ${splash_br} ${CMAKE_SOURCE_DIR}/cmake/bin2cpp.cmake)

  set(icon_ico ${CMAKE_SOURCE_DIR}/icons/icon.ico)
  set(icon_cpp ${CMAKE_BINARY_DIR}/generated/default_icon.cpp)
  add_custom_command(
    OUTPUT ${icon_cpp}
    COMMAND velmorika_icon_rgba ${icon_ico} ${icon_cpp}
    DEPENDS ${icon_ico} velmorika_icon_rgba
    COMMENT "Extracting the default window icon")
  set(${out_var} ${splash_cpp} ${icon_cpp} PARENT_SCOPE)
endfunction()

# The native bridge script, compiled in as its exact bytes.
function(velmorika_bridge_script out_var)
  set(bridge_js ${CMAKE_SOURCE_DIR}/src/lib/bridge_script.js)
  set(bridge_cpp ${CMAKE_BINARY_DIR}/generated/bridge_script.cpp)
  add_custom_command(
    OUTPUT ${bridge_cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${bridge_js} -DOUTPUT=${bridge_cpp}
            -DSYMBOL=bridge_script_js -P ${CMAKE_SOURCE_DIR}/cmake/bin2cpp.cmake
    DEPENDS ${bridge_js} ${CMAKE_SOURCE_DIR}/cmake/bin2cpp.cmake)
  set(${out_var} ${bridge_cpp} PARENT_SCOPE)
endfunction()
