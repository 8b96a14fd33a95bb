# The one end-to-end test that waits for a whole network-monitor cycle (30 s):
# its own executable, so that only it gets the longer time limit.
add_executable(e2e_network_monitor_cycle
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/network_monitor_cycle_e2e.cpp)
target_link_libraries(e2e_network_monitor_cycle PRIVATE velmorika_test_support GTest::gtest_main)
gtest_discover_tests(e2e_network_monitor_cycle PROPERTIES LABELS e2e TIMEOUT 90
                     DISCOVERY_TIMEOUT 60)
