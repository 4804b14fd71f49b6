# Start-up of the program against a minimal Qt Widgets program, and the screenshot maker.
# bench/ui_startup_bench.sh runs both probes under xvfb-run; scripts/screenshots.sh runs the
# screenshot maker.

# The program's start-up steps, exiting once its window is shown and the event queue is empty.
add_executable(ui_startup_trelvane ui_startup_probe.cpp)
target_compile_definitions(ui_startup_trelvane PRIVATE PROBE_MAIN_WINDOW)
target_link_libraries(ui_startup_trelvane PRIVATE ui)

# The same with an empty window of the same size.
add_executable(ui_startup_minimal ui_startup_probe.cpp)
target_link_libraries(ui_startup_minimal PRIVATE Qt6::Widgets)

add_executable(ui_screenshots ui_screenshots.cpp)
target_link_libraries(ui_screenshots PRIVATE ui)
