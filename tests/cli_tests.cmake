# trelvane-cli run as a separate process over real files and store files in temporary folders.
add_executable(cli_tests
    test_support.cpp test_support.h
    store_fixture.cpp store_fixture.h
    cli_fixture.cpp cli_fixture.h
    cli_expand_test.cpp
    cli_list_test.cpp
    cli_export_test.cpp
)
target_include_directories(cli_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(cli_tests PRIVATE
    CLI_PATH="$<TARGET_FILE:trelvane-cli>"
    TRELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRELVANE_VERSION="${PROJECT_VERSION}")
target_link_libraries(cli_tests PRIVATE store GTest::gtest GTest::gtest_main)
add_dependencies(cli_tests trelvane-cli)
gtest_discover_tests(cli_tests DISCOVERY_TIMEOUT 60)

# The window and the command line exporting from the same store.
add_executable(cli_window_tests
    test_support.cpp test_support.h
    store_fixture.cpp store_fixture.h
    cli_fixture.cpp cli_fixture.h
    ui_test_main.cpp
    window_fixture.h
    db_tab_fixture.h
    cli_window_test.cpp
)
target_include_directories(cli_window_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(cli_window_tests PRIVATE
    CLI_PATH="$<TARGET_FILE:trelvane-cli>"
    TRELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(cli_window_tests PRIVATE ui Qt6::Test GTest::gtest)
add_dependencies(cli_window_tests trelvane-cli)
gtest_discover_tests(cli_window_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
