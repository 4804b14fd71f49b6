# The script store against the raw SQLite C API: opening the list and library lookups.
add_executable(store_bench store_bench.cpp)
target_link_libraries(store_bench PRIVATE store)
