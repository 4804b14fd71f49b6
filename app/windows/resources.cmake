# trelvane_windows_resources(<target> <description> [MANIFEST]): the icon and the version
# resource of a Windows executable, and with MANIFEST the window's manifest (per-monitor DPI
# awareness, v2).
function(trelvane_windows_resources target description)
    cmake_parse_arguments(PARSE_ARGV 2 RES "MANIFEST" "" "")
    set(TRELVANE_ICON ${PROJECT_SOURCE_DIR}/app/windows/trelvane.ico)
    set(TRELVANE_DESCRIPTION ${description})
    get_target_property(TRELVANE_FILE ${target} OUTPUT_NAME)
    if(NOT TRELVANE_FILE)
        set(TRELVANE_FILE ${target})
    endif()
    set(TRELVANE_MANIFEST_LINE "")
    if(RES_MANIFEST)
        set(TRELVANE_MANIFEST_LINE
            "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${PROJECT_SOURCE_DIR}/app/windows/trelvane.manifest\"")
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/app/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
