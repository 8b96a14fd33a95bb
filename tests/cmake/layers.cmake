# The layers hold because the build refuses anything else: a file compiled
# with the framework's (or the configuration's) include root that names a
# shell header fails with "No such file". Each probe is a target outside
# `all`; its test builds it and passes only on that exact failure. The probes
# run make in the one build tree, so they take turns.
foreach(probe IN ITEMS framework config)
  add_library(${probe}_sees_shell_probe OBJECT EXCLUDE_FROM_ALL
              ${CMAKE_CURRENT_SOURCE_DIR}/layers/${probe}_sees_shell.cpp)
  target_link_libraries(${probe}_sees_shell_probe PRIVATE velmorika_${probe})
  add_test(NAME layers_${probe}_cannot_include_the_shell
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}
                   --target ${probe}_sees_shell_probe)
  set_tests_properties(layers_${probe}_cannot_include_the_shell PROPERTIES
    LABELS unit TIMEOUT 120 RESOURCE_LOCK velmorika_build_tree
    PASS_REGULAR_EXPRESSION "src/lib/[a-z_]+\\.h: No such file or directory")
endforeach()
