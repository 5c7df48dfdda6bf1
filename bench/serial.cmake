# Save files: writing and reading a 10-player world in memory and through SerializationManager.
korvalis_bench(save_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_bench.cpp DEPS korvalis_data)
