# The real program in a process of its own; the tests set its platform to offscreen through
# its environment.
add_executable(app_tests
    test_support.cpp test_support.h
    app_start_test.cpp
)
target_include_directories(app_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(app_tests PRIVATE TRELVANE_EXE="$<TARGET_FILE:Trelvane>")
target_link_libraries(app_tests PRIVATE core GTest::gtest GTest::gtest_main)
add_dependencies(app_tests Trelvane)
gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60)
