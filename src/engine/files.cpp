// File helpers: see files.h.
#include "engine/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine::files {

// A variable that is set but empty counts as unset, so the next choice is tried. Only the path is
// built; nothing is created.
fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "korvalis";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/korvalis";
    return fs::current_path() / "korvalis-data";
}

// An empty path is what parent_path() gives for a bare file name. It means the current folder, so
// there is nothing to create. Missing parent folders are created as well.
Status ensureDirectory(const fs::path& dir) {
    std::error_code ec;
    if (dir.empty() || fs::is_directory(dir, ec)) return Status::success();
    fs::create_directories(dir, ec);
    if (ec) return Status::failure("cannot create folder " + dir.string() + ": " + ec.message());
    return Status::success();
}

namespace {

// write() may take only part of the bytes, so the loop goes on with the rest: if 10 of 16 are
// taken, 6 remain. A call interrupted by a signal is repeated.
Status writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Status::failure(std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return Status::success();
}

}  // namespace

// The suffix follows the whole name, so a.json becomes a.json.tmp in the same folder, where a
// rename stays within one file system.
fs::path temporaryPath(const fs::path& path) { return fs::path(path).concat(".tmp"); }

// The bytes go to a temporary file that then replaces `path` in one rename, so a reader finds the
// old content or the new, not a mixture.
Status writeAtomic(const fs::path& path, std::string_view bytes) {
    if (Status s = ensureDirectory(path.parent_path()); !s) return s;
    const fs::path tmp = temporaryPath(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Status::failure("cannot write " + tmp.string() + ": " + std::strerror(errno));
    Status s = writeAll(fd, bytes);
    // Flushed before the rename; otherwise a crash could leave the final name on a file whose data
    // never reached the disk.
    if (s && ::fsync(fd) != 0) s = Status::failure(std::string("flush failed: ") + std::strerror(errno));
    // The descriptor is closed even after a failure, but the first error is the one kept.
    if (::close(fd) != 0 && s) s = Status::failure(std::string("close failed: ") + std::strerror(errno));
    if (s && ::rename(tmp.c_str(), path.c_str()) != 0)
        s = Status::failure(std::string("rename failed: ") + std::strerror(errno));
    if (!s) {
        ::unlink(tmp.c_str());
        return Status::failure("cannot write " + path.string() + ": " + s.error());
    }
    // Make the rename itself durable.
    if (int dirFd = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Status::success();
}

Status readAll(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::failure("cannot open " + path.string());
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) return Status::failure("cannot read " + path.string());
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    // An empty file skips the read and succeeds with `out` empty.
    if (size > 0 && !in.read(out.data(), size)) return Status::failure("cannot read " + path.string());
    return Status::success();
}

std::vector<fs::path> listDirectory(const fs::path& dir, std::string_view extension) {
    std::vector<fs::path> found;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, not an error.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        // This compares the end of the name, so `extension` should include its dot.
        if (!extension.empty() && !name.ends_with(extension)) continue;
        found.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return found;
}

Status removeFile(const fs::path& path) {
    std::error_code ec;
    // A file that does not exist leaves `ec` clear, so removing it counts as success.
    fs::remove(path, ec);
    if (ec) return Status::failure("cannot remove " + path.string() + ": " + ec.message());
    return Status::success();
}

}  // namespace engine::files
