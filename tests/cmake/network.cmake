# The HTTP client, the loopback test server and the network-status code once
# more under AddressSanitizer and UndefinedBehaviorSanitizer: they share
# buffers with libcurl callbacks and Asio coroutines across threads.
if(VELMORIKA_SANITIZE)
  file(GLOB network_asan_sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/framework/http/*.cpp"
       "${CMAKE_SOURCE_DIR}/src/commands/network/*.cpp")
  add_executable(network_asan_test
    ${network_asan_sources}
    ${CMAKE_CURRENT_SOURCE_DIR}/support/http_server.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/loop_thread_dispatcher.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/window_double.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/integration/http_client_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/integration/network_monitor_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/unit/emit_network_status_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/unit/app_config_test.cpp)
  set(network_sanitize_flags -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=all)
  target_compile_options(network_asan_test PRIVATE ${network_sanitize_flags})
  target_link_options(network_asan_test PRIVATE ${network_sanitize_flags})
  target_link_libraries(network_asan_test PRIVATE velmorika_test_support GTest::gtest_main)
  add_test(NAME network_asan_test COMMAND network_asan_test)
  # Asio's recycling allocator frees coroutine frames with free() after an
  # aligned operator new; ASan reports that pairing although it is sound.
  set_tests_properties(network_asan_test PROPERTIES LABELS sanitize TIMEOUT 60
                       ENVIRONMENT "ASAN_OPTIONS=alloc_dealloc_mismatch=0")
endif()
