/*
 * Carries out the two writes declared in atomic_file.h on POSIX calls. WriteFileAtomically makes
 * the folder, writes the whole text to a temporary file named after the target and the process id,
 * flushes it, renames it over the target and then flushes the folder. AppendToFileAtomically reads
 * the current content and hands old plus new text to WriteFileAtomically. Each failure leaves a
 * message in `error`, which Fail builds from errno.
 */
#include "platform/base/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zervik {

namespace {

bool Fail(std::string& error, const std::string& what, const std::string& path) {
  error = what + " " + path + ": " + std::strerror(errno);
  return false;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  // A short write moves `done` on and writes the rest; a return of 0 also counts as failure, so
  // the loop cannot spin on a port that takes nothing.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  const std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) {
    error = "cannot make the folder of " + path + ": " + ec.message();
    return false;
  }
  // The process id keeps two processes that write the same path from sharing one temporary file.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot write", temporary);
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
    // Fail runs before close and unlink so that errno still holds the cause of the write or fsync
    // failure.
    Fail(error, "cannot write", temporary);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    Fail(error, "cannot replace", path);
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool AppendToFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  std::string content;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream read;
      read << in.rdbuf();
      content = read.str();
    } else if (std::filesystem::exists(path)) {
      error = "cannot read " + path;
      return false;
    }
  }
  return WriteFileAtomically(path, content + text, error);
}

}  // namespace zervik
