#include "app/display_check.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/unique_fd.h"

namespace wexpan {

namespace {

constexpr int kTimeoutMs = 2000;

bool ConnectUnix(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  return fd && ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length) == 0;
}

bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool connected = false;
  for (addrinfo* a = found; a && !connected; a = a->ai_next) {
    const UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) continue;
    if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0) {
      connected = true;
    } else if (errno == EINPROGRESS) {
      pollfd wait{fd.get(), POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      connected = ::poll(&wait, 1, kTimeoutMs) == 1 &&
                  ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
  }
  ::freeaddrinfo(found);
  return connected;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") is the local socket.
bool X11Answers(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const int number = std::atoi(display.c_str() + colon + 1);
  if (host.empty() || host == "unix" || host.front() == '/') {
    if (host.size() > 1 && host.front() == '/') return ConnectUnix(display.substr(0, colon), false);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    return ConnectUnix(socket, false) || ConnectUnix(socket, true);
  }
  return ConnectTcp(host, 6000 + number);
}

bool WaylandAnswers(const std::string& display) {
  if (!display.empty() && display.front() == '/') return ConnectUnix(display, false);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && ConnectUnix(std::string(runtime) + "/" + display, false);
}

}  // namespace

bool DisplayAnswers() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland && WaylandAnswers(wayland)) return true;
  const char* x11 = std::getenv("DISPLAY");
  return x11 && *x11 && X11Answers(x11);
}

}  // namespace wexpan
