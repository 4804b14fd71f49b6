# Widget tests of the main window and its parts: real widgets driven with QTest, without a
# display (the offscreen platform), the program's folder a temporary folder.
add_executable(ui_tests
    test_support.cpp test_support.h
    ui_test_main.cpp
    window_fixture.h
    recording_notifier.h
    ui_boxes_test.cpp
    ui_editor_pane_test.cpp
    ui_main_window_test.cpp
    ui_open_save_test.cpp
    ui_find_test.cpp
)
target_include_directories(ui_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ui_tests PRIVATE ui Qt6::Test GTest::gtest)
gtest_discover_tests(ui_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The real window in a process of its own, under the locale the open and save tests choose.
add_executable(window_child window_child.cpp scripted_dialogs.h)
target_include_directories(window_child PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(window_child PRIVATE ui Qt6::Test)
target_compile_definitions(ui_tests PRIVATE WINDOW_CHILD_PATH="$<TARGET_FILE:window_child>")
add_dependencies(ui_tests window_child)
