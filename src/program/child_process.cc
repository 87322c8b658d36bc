// A child process that computes and hands back its bytes through a pipe.
#include "program/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zephranol {

namespace {

// The first byte through the pipe. It lets the parent tell an empty result, which arrives as a
// lone 'R', from a child that ended before sending anything.
constexpr char kResult = 'R';
constexpr char kFailure = 'F';
constexpr int kChildFailed = 1;

// A write to a pipe may take only part of the data, so the loop moves on by what was taken. An
// interrupted write is tried again; any other failure ends the transfer.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void runChild(const ChildWork& work, int out) {
  // The library's own complaints would only add lines to the one the
  // parent gives.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) ::dup2(null, STDERR_FILENO);
  std::string problem;
  std::optional<std::string> result;
  try {
    result = work(problem);
  } catch (const std::bad_alloc&) {
    problem = "memory ran out";
  } catch (const std::exception& e) {
    problem = e.what();
  }
  // When the work throws, `result` was never assigned, so the caught message goes out as a
  // failure.
  const char status = result ? kResult : kFailure;
  const std::string& bytes = result ? *result : problem;
  const bool sent = writeAll(out, &status, 1) && writeAll(out, bytes.data(), bytes.size());
  // No exit handlers, no flushing of the parent's buffered output twice.
  _exit(sent ? 0 : kChildFailed);
}

std::string endOf(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    return "ended by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
  }
  if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

}  // namespace

std::optional<std::string> inChildProcess(const ChildWork& work, std::chrono::seconds limit,
                                          const std::string& what, std::string& problem) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    problem = what + " cannot be started: " + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    problem = what + " cannot be started: " + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(fds[0]);
    // Does not return, so everything below runs in the parent only.
    runChild(work, fds[1]);
  }
  ::close(fds[1]);
  // The parent has just closed its own write end; while it held one, the read below could never
  // see the end of the stream.
  std::string bytes;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[1 << 16];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // Waits at most a second at a time, which also keeps the value within an int. With 2500 ms
    // left and a silent child, the waits are about 1000, 1000 and 500 ms, and the deadline is
    // looked at between them.
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child closed its end: it has ended
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // The kill has to come before waitpid, which would otherwise block until the child finished by
  // itself. The wait is needed on both paths, so that no zombie is left.
  if (timedOut) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    problem = what + " took longer than " + std::to_string(limit.count()) +
              " seconds and was stopped; nothing was written";
    return std::nullopt;
  }
  const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // A child that reports its own failure still exits with 0 once the message is sent. Any other
  // ending means that the bytes may be cut short, so they are dropped even if some arrived.
  if (!exitedWell || bytes.empty()) {
    problem = what + " " + endOf(status) + "; nothing was written";
    return std::nullopt;
  }
  if (bytes.front() == kFailure) {
    problem = bytes.substr(1);
    return std::nullopt;
  }
  return bytes.substr(1);
}

}  // namespace zephranol
