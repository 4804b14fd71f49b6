# Tests of the script store on real SQLite files in temporary folders. The lock tests start
# the sqlite3 command-line shell as the other process.
add_executable(store_tests
    test_support.cpp test_support.h
    store_fixture.cpp store_fixture.h
    store_kind_test.cpp
    store_connection_test.cpp
    store_list_test.cpp
    store_lookup_test.cpp
    store_library_index_test.cpp
    store_keyed_list_test.cpp
)
target_include_directories(store_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(store_tests PRIVATE store GTest::gtest GTest::gtest_main)
gtest_discover_tests(store_tests DISCOVERY_TIMEOUT 60)
