# The engine's frame: the per-frame overhead of the object model.
korvalis_bench(engine_bench SOURCES engine_frame_bench.cpp DEPS korvalis_engine)
