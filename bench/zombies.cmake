# A host frame with a crowd of zombies chasing players on the island.
korvalis_bench(zombie_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/zombie_bench.cpp DEPS korvalis_content korvalis_engine)
