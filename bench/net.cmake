# Room service over ENet on loopback: call round trip (next to raw ENet) and relay throughput.
korvalis_bench(net_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp DEPS korvalis_net PkgConfig::ENET)
