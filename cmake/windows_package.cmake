# The Windows program folder: both programs, the DLLs they load beside them (Qt, QScintilla,
# SQLite, the MinGW runtime), Qt's platform and style plugins, the licences of what it bundles
# and the sample store; `cpack` packs it as Trelvane-<version>-windows-x86_64.zip.
#
# The same DLLs are copied beside the build's executables when the build is configured, so
# that the test programs start under Wine (their tests are listed by running them as soon as
# they are linked).

set(bin_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
file(MAKE_DIRECTORY ${bin_dir})

# The file an imported library loads, whatever configuration it was built in.
function(trelvane_imported_file target out)
    foreach(property IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_RELWITHDEBINFO
                     IMPORTED_LOCATION)
        get_target_property(location ${target} ${property})
        if(location)
            set(${out} ${location} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "No file for ${target}")
endfunction()

set(runtime_dlls)
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll}" OR NOT EXISTS "${dll}")
        message(FATAL_ERROR "The MinGW runtime's ${name} was not found")
    endif()
    list(APPEND runtime_dlls ${dll})
endforeach()

set(qt_modules Core)
if(TRELVANE_WINDOW)
    list(APPEND qt_modules Gui Widgets PrintSupport)
    find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
endif()
foreach(module IN LISTS qt_modules)
    trelvane_imported_file(Qt6::${module} dll)
    list(APPEND runtime_dlls ${dll})
endforeach()

get_filename_component(sqlite_prefix ${SQLite3_INCLUDE_DIRS} DIRECTORY)
list(APPEND runtime_dlls ${sqlite_prefix}/bin/sqlite3.dll)
if(TRELVANE_WINDOW)
    get_filename_component(qsci_prefix ${QSCINTILLA_INCLUDE_DIR} DIRECTORY)
    file(GLOB qsci_dll ${qsci_prefix}/bin/*qscintilla2_qt6*.dll)
    list(APPEND runtime_dlls ${qsci_dll})
    trelvane_imported_file(Qt6::QWindowsIntegrationPlugin platform_plugin)
    trelvane_imported_file(Qt6::QWindowsVistaStylePlugin style_plugin)
    file(COPY ${platform_plugin} DESTINATION ${bin_dir}/platforms)
    file(COPY ${style_plugin} DESTINATION ${bin_dir}/styles)
    install(FILES ${platform_plugin} DESTINATION platforms)
    install(FILES ${style_plugin} DESTINATION styles)
endif()
file(COPY ${runtime_dlls} DESTINATION ${bin_dir})
# The tests' second process holding a store: the sqlite3 shell built with the library.
file(COPY ${sqlite_prefix}/bin/sqlite3.exe DESTINATION ${bin_dir})

if(TARGET Trelvane)
    install(TARGETS Trelvane RUNTIME DESTINATION .)
endif()
install(TARGETS trelvane-cli RUNTIME DESTINATION .)
install(FILES ${runtime_dlls} DESTINATION .)

# Each bundled library's licence, as its own source ships it (scripts/windows.sh copies them
# into the prefixes it builds).
get_filename_component(qt_prefix ${Qt6_DIR}/../../.. ABSOLUTE)
install(FILES ${qt_prefix}/LICENSE.LGPL3 DESTINATION licences RENAME Qt-LGPL-3.0.txt)
install(FILES ${qt_prefix}/LICENSE.GPL3 DESTINATION licences RENAME Qt-GPL-3.0.txt)
install(FILES ${sqlite_prefix}/LICENSE.md DESTINATION licences RENAME SQLite-public-domain.txt)
if(TRELVANE_WINDOW)
    install(FILES ${qsci_prefix}/LICENSE.GPL3 DESTINATION licences RENAME QScintilla-GPL-3.0.txt)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/sample_store.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Trelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Trelvane-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
