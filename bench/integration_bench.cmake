# The whole uses-section resolution against the same lookups and writes done by hand.
add_executable(resolve_bench resolve_bench.cpp)
target_link_libraries(resolve_bench PRIVATE store)
