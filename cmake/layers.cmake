include_guard(GLOBAL)
# The layers are drawn by the build: framework/ sees only itself, config/ sees
# itself and framework/, the shell sees all three.

# A layer's include root: a directory in the build tree that holds links to
# exactly the source folders the layer may include. A target compiled against
# it cannot name a header of a layer above it; such an include fails to build.
function(velmorika_include_root out_var name)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# Makes `target` build only when every quoted include in the folder `layer`
# names a header under one of the folders given (no relative paths either).
function(velmorika_layer_check target layer)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${layer}_layer_check.stamp)
  string(REPLACE ";" "\\;" allowed "${ARGN}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYER=${layer}
            "-DALLOWED=${allowed}" -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/layer_check.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/layer_check.cmake
    COMMENT "Checking what ${layer}/ includes")
  add_custom_target(${layer}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${layer}_layer_check)
endfunction()
