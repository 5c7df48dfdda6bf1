# The room protocol's decoders, both directions, and the server core behind them.
korvalis_fuzz(net_decoder_fuzz SOURCES net_decoder_fuzz.cpp DEPS korvalis_net)
