# The script store against the raw SQLite C API: opening the list and library lookups.
add_executable(store_bench store_bench.cpp)
target_link_libraries(store_bench PRIVATE store)
# The store on realistic stores against the floors of the same work measured with the raw API.
add_executable(store_floor_bench store_floor_bench.cpp bench_store.h floors.h peak_probe.h
               realistic_store.h)
target_link_libraries(store_floor_bench PRIVATE store)
