# Building the island of "BigMap1" with its towns, roads, nature, colliders and navigation mesh.
korvalis_bench(island_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/island_bench.cpp DEPS korvalis_content korvalis_engine)
