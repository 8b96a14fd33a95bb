# What `cmake --install` puts on a till, and nothing else: the executable, a
# desktop entry and the hicolor icons in the sizes icons/icon.ico holds, all
# named after the application identifier. A development build (test update
# key) refuses to install.
include(GNUInstallDirs)

add_executable(velmorika_ico_to_hicolor ${CMAKE_SOURCE_DIR}/tools/ico_to_hicolor.cpp)
target_include_directories(velmorika_ico_to_hicolor PRIVATE ${CMAKE_SOURCE_DIR})

set(_hicolor_dir ${CMAKE_BINARY_DIR}/install/hicolor)
set(_hicolor_stamp ${CMAKE_BINARY_DIR}/install/hicolor.stamp)
add_custom_command(
  OUTPUT ${_hicolor_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_hicolor_dir}
  COMMAND velmorika_ico_to_hicolor ${CMAKE_SOURCE_DIR}/icons/icon.ico ${_hicolor_dir}
          ${VELMORIKA_APP_IDENTIFIER}
  COMMAND ${CMAKE_COMMAND} -E touch ${_hicolor_stamp}
  DEPENDS ${CMAKE_SOURCE_DIR}/icons/icon.ico velmorika_ico_to_hicolor
  COMMENT "Writing the hicolor icons from icons/icon.ico")
add_custom_target(velmorika_hicolor_icons ALL DEPENDS ${_hicolor_stamp})

set(_desktop_entry ${CMAKE_BINARY_DIR}/install/${VELMORIKA_APP_IDENTIFIER}.desktop)
configure_file(${CMAKE_SOURCE_DIR}/packaging/desktop-entry.desktop.in ${_desktop_entry} @ONLY)

if(VELMORIKA_BUILD_KIND STREQUAL "release")
  install(TARGETS velmorika-pos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${_desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${_hicolor_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
else()
  install(CODE "message(FATAL_ERROR \"${CMAKE_BINARY_DIR} is a development build: it \
trusts the test update key. Install or package a release build: cmake --workflow --preset release\")")
endif()
