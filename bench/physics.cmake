# Physics and navigation on the island: ray casts, overlaps, agents and the navigation mesh build.
korvalis_bench(physics_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp DEPS korvalis_content korvalis_engine)
