// korvalis-rooms: the room service players meet through, serving the room protocol over ENet/UDP.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "net/enet_transport.h"
#include "net/server.h"

namespace {

// The text is a raw string, so it prints as laid out, and a closing parenthesis directly followed
// by a quote inside it would end it early. The defaults are typed in by hand, not read from the
// settings structs, so a changed default or limit has to be edited here too.
constexpr const char* kUsage = R"(usage: korvalis-rooms [options]

Runs the Korvalis room service: lobby, rooms and relayed calls over ENet (UDP).
Stops cleanly on SIGINT or SIGTERM.

  --bind ADDRESS              IPv4 address to listen on (default 127.0.0.1; 0.0.0.0 for all)
  --port N                    UDP port (default 5055; 0 picks a free one, printed at start)
  --game-version TEXT         refuse clients of any other game version (default: accept all,
                              rooms of different versions stay apart)
  --max-clients N             connections at once (default 256)
  --max-clients-per-address N connections at once from one IP address (default 8)
  --max-rooms N               rooms at once (default 1000)
  --max-players N             players per room, 1..255 (default 32)
  --max-message-bytes N       largest message a client may send (default 65536)
  --max-messages-per-second N sustained messages per client (default 600)
  --message-burst N           messages a client may send at once (default 2000)
  --max-bytes-per-second N    sustained bytes per client (default 1048576)
  --byte-burst N              bytes a client may send at once, at least the largest
                              message (default 1048576)
  --answer-bytes-per-second N bytes the service may send per second to answer one client's
                              requests: room lists, room replays, notices to a room or lobby
                              (default 8388608); a lobby or join request past it is answered "busy"
  --answer-byte-burst N       bytes of that it may use at once (default 16777216)
  --max-queued-bytes N        bytes waiting for a client that does not read before it is dropped;
                              more than --room-buffer-bytes (default 25165824)
  --room-buffer-calls N       cached objects and buffered calls per room (default 20000); each
                              player may hold its share: this over the room's player places
  --room-buffer-bytes N       bytes of them per room (default 16777216), shared the same way
  --cache-budget-bytes N      bytes of cached calls of all rooms together (default 268435456)
  --peer-timeout-ms N         drop a client silent this long (default 10000)
  --handshake-timeout-ms N    drop a peer that does not finish connecting (default 3000)
  --hello-timeout N           seconds a new connection has to introduce itself (default 10)
  --idle-timeout N            seconds a connected client may send nothing (default 60; the
                              game keeps its connection alive at a quarter of this)
  --violation-cooldown N      seconds an address may not connect after one of its connections
                              was closed for breaking the rules (default 10; 0: none)
  --help                      this text
)";

// Both bounds are inclusive. The whole text has to be one number: "", "12x", " 5" and "+5" are
// refused, and so is a minus sign for an unsigned T. `out` is written on success alone, so a
// refused value leaves the setting as it was.
template <class T>
bool parseNumber(std::string_view text, T& out, T min, T max) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for T is caught by `ec`, not by the range test: 70000 for a 16-bit port
    // gives an out-of-range error, it does not wrap to 4464.
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
    out = value;
    return true;
}

// A whole number in [min, max] for a setting the service keeps as a double (rates, bursts, seconds).
bool parseWhole(std::string_view text, double& out, std::size_t min, std::size_t max) {
    // Reading an integer first refuses "1.5" and "1e6". The largest bound in use, 2^40, fits a
    // double exactly, so the conversion loses nothing.
    std::size_t whole = 0;
    if (!parseNumber(text, whole, min, max)) return false;
    out = static_cast<double>(whole);
    return true;
}

// Settings the command line does not name keep the defaults of their own structs. The peer and
// packet limits in `host` are the exception: parseOptions derives them from `server` at its end.
struct Options {
    net::EnetHostSettings host;
    net::ServerSettings server;
};

// Fills `options` from the command line; false (with the message printed) when it is unusable.
bool parseOptions(int argc, char** argv, Options& options, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Help takes no value, so it is tested before the check for one. It returns at once, which
        // skips the arguments after it and the checks between settings below.
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "korvalis-rooms: %s needs a value (see --help)\n", argv[i]);
            return false;
        }
        // From here on argv[i] is the value and argv[i - 1] the option's name; the error messages
        // below count on that.
        const std::string_view value = argv[++i];
        bool ok = true;
        std::size_t size = 0;
        if (arg == "--bind") {
            options.host.bindAddress = std::string(value);
        } else if (arg == "--port") {
            ok = parseNumber<std::uint16_t>(value, options.host.port, 0, 65535);
        } else if (arg == "--game-version") {
            options.server.gameVersion = std::string(value);
            // The text is stored before its length is checked. That does no harm, because a false
            // `ok` ends the parse and main then exits without using the options.
            ok = value.size() <= net::kMaxGameVersion;
        } else if (arg == "--max-clients") {
            ok = parseNumber<std::size_t>(value, options.server.maxConnections, 1, 4000);
        } else if (arg == "--max-clients-per-address") {
            ok = parseNumber<std::size_t>(value, options.server.maxConnectionsPerAddress, 1, 4000);
        } else if (arg == "--max-bytes-per-second") {
            // The shift is done in std::size_t because 1 << 40 would overflow an int.
            ok = parseWhole(value, options.server.bytesPerSecond, 1024, std::size_t{1} << 40);
        } else if (arg == "--byte-burst") {
            ok = parseWhole(value, options.server.byteBurst, 256, std::size_t{1} << 40);
        } else if (arg == "--answer-bytes-per-second") {
            ok = parseWhole(value, options.server.answerBytesPerSecond, 1024, std::size_t{1} << 40);
        } else if (arg == "--answer-byte-burst") {
            ok = parseWhole(value, options.server.answerByteBurst, 1024, std::size_t{1} << 40);
        } else if (arg == "--max-queued-bytes") {
            ok = parseNumber<std::size_t>(value, options.server.maxQueuedBytes, 1024, std::size_t{1} << 40);
        } else if (arg == "--cache-budget-bytes") {
            ok = parseNumber<std::size_t>(value, options.server.cacheBudgetBytes, 0, std::size_t{1} << 40);
        } else if (arg == "--handshake-timeout-ms") {
            ok = parseNumber<std::uint32_t>(value, options.host.handshakeTimeoutMs, 100, 600000);
        } else if (arg == "--violation-cooldown") {
            ok = parseWhole(value, options.server.violationCooldownSeconds, 0, 86400);
        } else if (arg == "--idle-timeout") {
            ok = parseWhole(value, options.server.idleTimeoutSeconds, 1, 86400);
        } else if (arg == "--max-rooms") {
            ok = parseNumber<std::size_t>(value, options.server.maxRooms, 1, 1000000);
        } else if (arg == "--max-players") {
            // The field is 8 bits wide, so the number is read into `size` and narrowed afterwards.
            // On a bad value `size` is still 0 and 0 is stored, but `ok` stops the parse before it
            // can be used.
            ok = parseNumber<std::size_t>(value, size, 1, net::kMaxPlayers);
            options.server.maxPlayersPerRoom = static_cast<std::uint8_t>(size);
        } else if (arg == "--max-message-bytes") {
            ok = parseNumber<std::size_t>(value, options.server.maxMessageBytes, 256, 16 * 1024 * 1024);
        } else if (arg == "--max-messages-per-second") {
            ok = parseWhole(value, options.server.messagesPerSecond, 1, 100000000);
        } else if (arg == "--message-burst") {
            ok = parseWhole(value, options.server.messageBurst, 1, 100000000);
        } else if (arg == "--room-buffer-calls") {
            ok = parseNumber<std::size_t>(value, options.server.roomBufferCalls, 0, 100000000);
        } else if (arg == "--room-buffer-bytes") {
            ok = parseNumber<std::size_t>(value, options.server.roomBufferBytes, 0, std::size_t{1} << 40);
        } else if (arg == "--peer-timeout-ms") {
            ok = parseNumber<std::uint32_t>(value, options.host.peerTimeoutMs, 100, 600000);
        } else if (arg == "--hello-timeout") {
            ok = parseWhole(value, options.server.helloTimeoutSeconds, 1, 3600);
        } else {
            std::fprintf(stderr, "korvalis-rooms: unknown option %s (see --help)\n", argv[i - 1]);
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "korvalis-rooms: bad value \"%s\" for %s (see --help)\n", argv[i], argv[i - 1]);
            return false;
        }
    }
    // Checks between settings wait until the loop is done, so the order of options does not matter
    // and defaults count as well. Raising --max-message-bytes alone to 2097152 is refused, since
    // the default burst is 1048576.
    if (options.server.byteBurst < static_cast<double>(options.server.maxMessageBytes)) {
        std::fprintf(stderr, "korvalis-rooms: --byte-burst must be at least --max-message-bytes\n");
        return false;
    }
    // Equality is refused too. With the defaults the sum is 16777216 + 65536 = 16842752, well
    // under 25165824; raising --room-buffer-bytes to 33554432 means raising the queue limit with
    // it.
    if (options.server.maxQueuedBytes <= options.server.roomBufferBytes + options.server.maxMessageBytes) {
        std::fprintf(stderr,
                     "korvalis-rooms: --max-queued-bytes must be more than --room-buffer-bytes and one message, "
                     "or a player joining a full room could not be sent its replay\n");
        return false;
    }
    // These limits are derived last so that they follow the final settings: 256 clients give 272
    // peers, and 8 per address give 9.
    options.host.maxPeers = options.server.maxConnections + 16;  // so the service can say it is full
    options.host.maxPeersPerAddress = options.server.maxConnectionsPerAddress + 1;  // one more to say why
    // The 1 MiB floor applies until the largest message passes 262144 bytes. The default 65536 * 4
    // = 262144 stays under it, while a 1 MiB message limit gives 4 MiB packets.
    options.host.maxPacketBytes = std::max<std::size_t>(1024 * 1024, options.server.maxMessageBytes * 4);
    return true;
}

}  // namespace

// Exit codes are 0 for help or a stop by signal, 1 when the host cannot be opened and 2 for a bad
// command line. The server is declared after the host and the log it is given, so it is destroyed
// before them.
int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!parseOptions(argc, argv, options, help)) return 2;
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // SIGINT and SIGTERM are blocked and taken from the pending set between service rounds, so
    // the loop stops at a clean point and no handler touches shared state.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocking comes before the host is opened, so a SIGTERM that arrives during startup stays
    // pending and the first sigtimedwait below collects it. Threads started later inherit the
    // blocked mask.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    engine::Log log(false);
    log.prefix = "korvalis-rooms";
    net::EnetServerHost host;
    std::string error;
    if (!host.open(options.host, error)) {
        std::fprintf(stderr, "korvalis-rooms: %s\n", error.c_str());
        return 1;
    }
    net::RoomServer server(options.server, host, log);
    // The port is asked of the host, not taken from the options, because --port 0 leaves the
    // choice to the system.
    std::printf("korvalis-rooms listening on %s:%u\n", options.host.bindAddress.c_str(),
                static_cast<unsigned>(host.port()));
    // Output to a pipe is buffered in blocks, so without the flush a process waiting for this line
    // might not see it while the service runs.
    std::fflush(stdout);

    // A zero timeout turns sigtimedwait into a poll: it returns the signal's number if one is
    // pending, otherwise -1 at once, which keeps the loop going.
    const timespec noWait{0, 0};
    int stoppedBy = 0;
    while (stoppedBy == 0) {
        host.service(server, 10);
        siginfo_t info;
        const int signal = sigtimedwait(&stopSignals, &info, &noWait);
        if (signal > 0) stoppedBy = signal;
    }
    log.write(engine::LogType::Info, std::string("stopping on ") + (stoppedBy == SIGINT ? "SIGINT" : "SIGTERM"));
    // The server has to outlive this call, since the rounds below still hand it to the host. Both
    // signals stay blocked meanwhile, so a second Ctrl+C does not cut the goodbyes short.
    server.shutdown();
    // A few more rounds let the goodbyes reach the clients before the socket closes.
    for (int i = 0; i < 20; ++i) host.service(server, 10);
    log.write(engine::LogType::Info, "stopped");
    return 0;
}
