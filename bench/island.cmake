# Building the island of "BigMap1" with its towns, roads, nature, colliders and navigation mesh.
korvalis_bench(island_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/island_bench.cpp DEPS korvalis_content korvalis_engine)
if(TARGET korvalis_frontend)
  target_link_libraries(island_bench PRIVATE korvalis_frontend)
  target_compile_definitions(island_bench PRIVATE KORVALIS_BENCH_FRONTEND)
endif()
