# The uses-section walk in core fetching its libraries from a real store file.
add_executable(integration_tests
    test_support.cpp test_support.h
    store_fixture.cpp store_fixture.h
    integration_resolve_test.cpp
)
target_include_directories(integration_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(integration_tests PRIVATE TRELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(integration_tests PRIVATE store GTest::gtest GTest::gtest_main)
gtest_discover_tests(integration_tests DISCOVERY_TIMEOUT 60)
