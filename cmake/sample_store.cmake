# The sample store, made from its SQL by the sqlite3 shell. The program never opens it under
# this name: a user copies it to Trelvane.db to try the database tab.
find_program(SQLITE3_SHELL sqlite3)
set(sample_sql ${PROJECT_SOURCE_DIR}/sample/Trelvane.sql)
if(SQLITE3_SHELL)
    set(sample_store ${CMAKE_CURRENT_BINARY_DIR}/Trelvane.db.sample)
    add_custom_command(OUTPUT ${sample_store}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${sample_store}.part
        COMMAND ${SQLITE3_SHELL} -bail ${sample_store}.part ".read ${sample_sql}"
        COMMAND ${CMAKE_COMMAND} -E rename ${sample_store}.part ${sample_store}
        DEPENDS ${sample_sql}
        COMMENT "Making the sample store Trelvane.db.sample"
        VERBATIM)
    add_custom_target(sample_store ALL DEPENDS ${sample_store})
    install(FILES ${sample_store} DESTINATION .)
else()
    message(WARNING "No sqlite3 shell: the program folder gets sample/Trelvane.sql instead of "
                    "Trelvane.db.sample")
    install(FILES ${sample_sql} DESTINATION .)
endif()
