# Widget tests of the database tab: the real window over real store files in temporary
# folders, without a display (the offscreen platform).
add_executable(db_tab_tests
    test_support.cpp test_support.h
    store_fixture.cpp store_fixture.h
    ui_test_main.cpp
    window_fixture.h
    db_tab_fixture.h
    db_tab_test.cpp
    db_tab_grid_test.cpp
    parse_report_test.cpp
)
target_include_directories(db_tab_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(db_tab_tests PRIVATE ui Qt6::Test GTest::gtest)
gtest_discover_tests(db_tab_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
