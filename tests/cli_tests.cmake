# trelvane-cli run as a separate process over real files and store files in temporary folders.
trelvane_add_test(NAME cli_tests LIBS store SOURCES
    cli_fixture.cpp cli_fixture.h
    cli_expand_test.cpp
    cli_list_test.cpp
    cli_export_test.cpp
    cli_hostile_test.cpp
    cli_check_test.cpp
    cli_placeholder_test.cpp
    cli_dump_build_test.cpp
)
target_compile_definitions(cli_tests PRIVATE
    CLI_PATH="$<TARGET_FILE:trelvane-cli>"
    TRELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRELVANE_VERSION="${PROJECT_VERSION}")
add_dependencies(cli_tests trelvane-cli)

if(TRELVANE_WINDOW)
    # The window and the command line exporting from the same store.
    trelvane_add_test(NAME cli_window_tests LIBS ui OFFSCREEN SOURCES
        cli_fixture.cpp cli_fixture.h
        cli_window_test.cpp
    )
    target_compile_definitions(cli_window_tests PRIVATE
        CLI_PATH="$<TARGET_FILE:trelvane-cli>"
        TRELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_dependencies(cli_window_tests trelvane-cli)
endif()

# The progress line of a long run, with standard error on a real pseudo-terminal and on a pipe.
# A pseudo-terminal is a POSIX thing: a Windows console is another test's business.
if(NOT WIN32)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME CliProgress.TerminalOnly
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/cli_progress_test.py
                $<TARGET_FILE:trelvane-cli>)
endif()
