#include "app/display_check.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "storage/unique_fd.h"

namespace wexpan {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a loaded server over ssh, short enough that cron does
// not notice. Each display has its own, so that a mute Wayland socket does
// not cost a working X server its chance.
constexpr std::chrono::milliseconds kProbeTime{2000};

class Deadline {
 public:
  Deadline() : end_(Clock::now() + kProbeTime) {}
  int LeftMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }

 private:
  Clock::time_point end_;
};

bool WaitFor(int fd, short events, const Deadline& deadline) {
  for (;;) {
    pollfd wait{fd, events, 0};
    const int ready = ::poll(&wait, 1, deadline.LeftMs());
    if (ready == 1) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// A blocking connect to a listening socket whose backlog is full never
// returns; a non-blocking one says EAGAIN (Unix) or EINPROGRESS (TCP).
UniqueFd Connect(int family, const sockaddr* address, socklen_t length, const Deadline& deadline) {
  for (;;) {
    UniqueFd fd(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    if (::connect(fd.get(), address, length) == 0) return fd;
    if (errno == EINPROGRESS) {
      int error = 0;
      socklen_t size = sizeof error;
      if (WaitFor(fd.get(), POLLOUT, deadline) &&
          ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
        return fd;
      }
      return {};
    }
    // A full backlog may drain: a busy server is still a server.
    if (errno != EAGAIN || deadline.LeftMs() == 0) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

UniqueFd ConnectUnix(const std::string& path, bool abstract, const Deadline& deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const socklen_t length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  return Connect(AF_UNIX, reinterpret_cast<sockaddr*>(&address), length, deadline);
}

UniqueFd ConnectTcp(const std::string& host, int port, const Deadline& deadline) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return {};
  UniqueFd fd;
  for (addrinfo* a = found; a && !fd; a = a->ai_next) {
    fd = Connect(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
  }
  ::freeaddrinfo(found);
  return fd;
}

bool SendAll(int fd, const std::string& bytes, const Deadline& deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Appends what the server sent next; false at its end, an error or the
// deadline.
bool ReceiveMore(int fd, std::string& into, const Deadline& deadline) {
  for (;;) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) return false;
  }
}

void PutU16(std::string& out, std::uint16_t value) {  // little-endian, as 'l' announces
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8);
}

void Pad4(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

struct Cookie {
  std::string name;
  std::string data;
};

// The authorization entry for display `number` in the user's authority
// file, the way the X libraries pick it: an entry for this host (or for
// any host), else for the display's host when it is reached over TCP.
std::optional<Cookie> FindCookie(const std::string& number, const std::string& tcpHost) {
  std::string file;
  if (const char* named = std::getenv("XAUTHORITY"); named && *named) {
    file = named;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    file = std::string(home) + "/.Xauthority";
  } else {
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  std::size_t at = 0;
  const auto u16 = [&](std::uint16_t& value) {
    if (at + 2 > bytes.size()) return false;
    value = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                       static_cast<unsigned char>(bytes[at + 1]));
    at += 2;
    return true;
  };
  const auto field = [&](std::string& value) {
    std::uint16_t size = 0;
    if (!u16(size) || at + size > bytes.size()) return false;
    value = bytes.substr(at, size);
    at += size;
    return true;
  };
  constexpr std::uint16_t kLocal = 256, kWild = 65535;
  for (;;) {
    std::uint16_t family = 0;
    std::string address, display;
    Cookie cookie;
    if (!u16(family) || !field(address) || !field(display) || !field(cookie.name) ||
        !field(cookie.data)) {
      return std::nullopt;
    }
    if (display != number || cookie.name != "MIT-MAGIC-COOKIE-1") continue;
    const bool here = family == kWild || (family == kLocal && address == host);
    if (tcpHost.empty() ? here : (here || family != kLocal)) return cookie;
  }
}

// The connection setup of the X protocol: the first byte of the reply is 1
// when the server lets this user in, 0 when it refuses, 2 when it wants
// more authentication; only 1 is a display a window can open on.
bool X11Handshake(int fd, const std::string& number, const std::string& tcpHost,
                  const Deadline& deadline) {
  const std::optional<Cookie> cookie = FindCookie(number, tcpHost);
  std::string request = "l";
  request += '\0';
  PutU16(request, 11);  // protocol 11.0
  PutU16(request, 0);
  PutU16(request, static_cast<std::uint16_t>(cookie ? cookie->name.size() : 0));
  PutU16(request, static_cast<std::uint16_t>(cookie ? cookie->data.size() : 0));
  PutU16(request, 0);
  if (cookie) {
    request += cookie->name;
    Pad4(request);
    request += cookie->data;
    Pad4(request);
  }
  std::string reply;
  return SendAll(fd, request, deadline) && ReceiveMore(fd, reply, deadline) && reply[0] == 1;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") is the local
// socket, a host starting with '/' a socket's path.
UniqueFd X11Answers(const std::string& display, const Deadline& deadline) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return {};
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return {};
  if (host.size() > 1 && host.front() == '/') {
    UniqueFd fd = ConnectUnix(host, false, deadline);
    return fd && X11Handshake(fd.get(), number, "", deadline) ? std::move(fd) : UniqueFd();
  }
  if (host.empty() || host == "unix") {
    const std::string socket = "/tmp/.X11-unix/X" + number;
    UniqueFd fd = ConnectUnix(socket, false, deadline);
    if (!fd) fd = ConnectUnix(socket, true, deadline);
    return fd && X11Handshake(fd.get(), number, "", deadline) ? std::move(fd) : UniqueFd();
  }
  UniqueFd fd = ConnectTcp(host, 6000 + std::atoi(number.c_str()), deadline);
  return fd && X11Handshake(fd.get(), number, host, deadline) ? std::move(fd) : UniqueFd();
}

void PutWaylandMessage(std::string& out, std::uint32_t object, std::uint16_t opcode,
                       std::uint32_t argument) {
  const std::uint32_t words[3] = {object, std::uint32_t{12} << 16 | opcode, argument};
  out.append(reinterpret_cast<const char*>(words), sizeof words);
}

// A Wayland server answers wl_display.sync with wl_callback.done once it has
// handled what came before; asking for the registry first makes it a
// round trip a compositor really serves. Anything else in the stream (an
// error, a message shorter than its header, nothing) is no display.
bool WaylandRoundTrip(int fd, const Deadline& deadline) {
  constexpr std::uint32_t kDisplay = 1, kRegistry = 2, kCallback = 3;
  std::string request;
  PutWaylandMessage(request, kDisplay, 1, kRegistry);  // get_registry
  PutWaylandMessage(request, kDisplay, 0, kCallback);  // sync
  if (!SendAll(fd, request, deadline)) return false;
  std::string events;
  std::size_t at = 0;
  for (;;) {
    while (events.size() - at >= 8) {
      std::uint32_t header[2];
      std::memcpy(header, events.data() + at, sizeof header);
      const std::uint32_t size = header[1] >> 16;
      const std::uint32_t opcode = header[1] & 0xffff;
      if (size < 8 || size % 4 != 0) return false;
      if (header[0] == kDisplay && opcode == 0) return false;  // wl_display.error
      if (header[0] == kCallback && opcode == 0) return true;  // wl_callback.done
      if (events.size() - at < size) break;
      at += size;
    }
    if (!ReceiveMore(fd, events, deadline)) return false;
  }
}

UniqueFd WaylandAnswers(const std::string& display, const Deadline& deadline) {
  std::string path = display;
  if (display.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    path = std::string(runtime) + "/" + display;
  }
  UniqueFd fd = ConnectUnix(path, false, deadline);
  return fd && WaylandRoundTrip(fd.get(), deadline) ? std::move(fd) : UniqueFd();
}

}  // namespace

UniqueFd AnsweringDisplay() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    if (UniqueFd fd = WaylandAnswers(wayland, Deadline())) return fd;
  }
  const char* x11 = std::getenv("DISPLAY");
  return x11 && *x11 ? X11Answers(x11, Deadline()) : UniqueFd();
}

}  // namespace wexpan
