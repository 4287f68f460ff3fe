#include "platform/storage/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace eng::files {

namespace fs = std::filesystem;

namespace {

// Scratch files are named "~NAME." and eight letters, fresh for every write.
constexpr char kScratch = '~';

Written failure(int err) {
  return err == ENOSPC || err == EDQUOT ? Written::Full : Written::Unwritable;
}

// The folder, opened without following a link at its last step (-1, with `why`, when it cannot
// be); with `make`, made first when missing.
int openFolder(const fs::path& dir, bool make, std::string& why, int& err) {
  std::error_code ec;
  if (make && !dir.empty() && !isLink(dir)) fs::create_directories(dir, ec);
  const int fd =
      ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return fd;
  err = errno;
  why = isLink(dir) ? "the folder " + dir.string() + " is a link; nothing is written through it"
                    : "the folder " + dir.string() + " cannot be opened: " + std::strerror(err);
  return -1;
}

// What stands at `name` in the folder: a link or anything but a file is refused.
bool nothingInTheWay(int dirFd, const fs::path& dir, const std::string& name, std::string& why) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (S_ISREG(st.st_mode)) return true;
  why = (dir / name).string() +
        (S_ISLNK(st.st_mode) ? " is a link; it is not written through" : " is not a file");
  return false;
}

bool writeAll(int fd, std::string_view bytes, int& err) {
  std::size_t off = 0;
  while (off < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      return false;
    }
    off += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the file `name` of the folder holds exactly `bytes`.
bool readsBack(int dirFd, const std::string& name, std::string_view bytes) {
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) == bytes.size();
  char block[16384];
  for (std::size_t at = 0; same && at < bytes.size();) {
    const ssize_t n = ::read(fd, block, std::min(sizeof block, bytes.size() - at));
    if (n < 0 && errno == EINTR) continue;
    same = n > 0 && std::memcmp(block, bytes.data() + at, static_cast<std::size_t>(n)) == 0;
    at += n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  ::close(fd);
  return same;
}

}  // namespace

bool isLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

Written replace(const fs::path& dir, const std::string& name, std::string_view bytes,
                std::string& why) {
  int err = 0;
  const int dirFd = openFolder(dir, true, why, err);
  if (dirFd < 0) return failure(err);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closeFolder{dirFd};
  if (!nothingInTheWay(dirFd, dir, name, why)) return Written::Unwritable;
  // A fresh scratch name, made here and now: a file or link already there is never opened.
  std::random_device random;
  std::string scratch;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char letters[9];
    std::snprintf(letters, sizeof letters, "%08x", static_cast<unsigned>(random()));
    scratch = std::string(1, kScratch) + name + "." + letters;
    fd = ::openat(dirFd, scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    err = errno;
    why = (dir / name).string() + " cannot be written: " + std::strerror(err);
    return failure(err);
  }
  auto failed = [&](int e, const std::string& what) {
    ::unlinkat(dirFd, scratch.c_str(), 0);
    why = (dir / name).string() + " " + what + (e ? std::string(": ") + std::strerror(e) : "");
    return e ? failure(e) : Written::Unwritable;
  };
  if (!writeAll(fd, bytes, err) || ::fsync(fd) != 0) {
    if (!err) err = errno;
    ::close(fd);
    return failed(err, "cannot be written");
  }
  ::close(fd);
  if (::renameat(dirFd, scratch.c_str(), dirFd, name.c_str()) != 0)
    return failed(errno, "cannot be put in place");
  ::fsync(dirFd);  // the rename itself made durable
  if (!readsBack(dirFd, name, bytes)) {
    why = (dir / name).string() + " does not read back as it was written";
    return Written::Unwritable;
  }
  return Written::Ok;
}

bool append(const fs::path& dir, const std::string& name, std::string_view bytes,
            std::string& why) {
  int err = 0;
  const int dirFd = openFolder(dir, false, why, err);
  if (dirFd < 0) return false;
  const int fd =
      ::openat(dirFd, name.c_str(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  err = errno;
  ::close(dirFd);
  if (fd < 0) {
    why = (dir / name).string() + (err == ELOOP
                                       ? " is a link; it is not written through"
                                       : std::string(" cannot be written: ") + std::strerror(err));
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) why = (dir / name).string() + " is not a file";
  if (ok && !writeAll(fd, bytes, err)) {
    ok = false;
    why = (dir / name).string() + " cannot be written: " + std::strerror(err);
  }
  ::close(fd);
  return ok;
}

void removeScratch(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (isLink(dir) || !fs::is_directory(dir, ec)) return;
  const std::string prefix = std::string(1, kScratch) + name + ".";
  std::size_t seen = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end && seen < 4096;
       it.increment(ec), ++seen) {
    const std::string f = it->path().filename().string();
    if (f.size() == prefix.size() + 8 && f.compare(0, prefix.size(), prefix) == 0)
      fs::remove(it->path(), ec);
  }
}

}  // namespace eng::files
