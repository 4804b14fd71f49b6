# trelvane-cli against cat and perl (expand) and against a key scan plus the writes (export).
add_executable(cli_bench cli_bench.cpp)
target_link_libraries(cli_bench PRIVATE core testdata SQLite::SQLite3)
add_dependencies(cli_bench trelvane-cli)
