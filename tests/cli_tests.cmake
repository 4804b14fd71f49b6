# trelvane-cli run as a separate process over real files and store files in temporary folders.
trelvane_add_test(NAME cli_tests LIBS store SOURCES
    cli_fixture.cpp cli_fixture.h
    cli_expand_test.cpp
    cli_list_test.cpp
    cli_export_test.cpp
    cli_hostile_test.cpp
)
target_compile_definitions(cli_tests PRIVATE
    CLI_PATH="$<TARGET_FILE:trelvane-cli>"
    TRELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRELVANE_VERSION="${PROJECT_VERSION}")
add_dependencies(cli_tests trelvane-cli)

# The window and the command line exporting from the same store.
trelvane_add_test(NAME cli_window_tests LIBS ui OFFSCREEN SOURCES
    cli_fixture.cpp cli_fixture.h
    cli_window_test.cpp
)
target_compile_definitions(cli_window_tests PRIVATE
    CLI_PATH="$<TARGET_FILE:trelvane-cli>"
    TRELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(cli_window_tests trelvane-cli)
