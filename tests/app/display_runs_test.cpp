// The built program where a display is named but cannot be had (an X server
// that refuses the user, a socket that never answers, a Wayland socket that
// is not a compositor) and where boxes could wait for a click that never
// comes (a script's --no-wait, `timeout` sending SIGTERM). The run must go
// on, or end, by itself, with every page whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "started_program.h"
#include "storage/unique_fd.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kProgram = WEXPAN_PROGRAM;
const std::string kX11Folder = "/tmp/.X11-unix";

constexpr const char* kStart = "<!-- menu -->";
constexpr const char* kEnd = "<!-- /menu -->";

std::string Page(const std::string& menu) {
  return std::string("<html>\n") + kStart + menu + kEnd + "\n<p>text</p>\n</html>\n";
}

// A tag file over one page (and, when asked, a page that is missing, so
// that the run has a problem to report in a box).
struct OnePageSite {
  explicit OnePageSite(bool withMissingPage = false) {
    page = dir.Write("index.html", Page("old"));
    std::string list = page;
    if (withMissingPage) list += "\r\n" + dir.File("missing.html");
    tag = dir.Write("menu.tag", std::string("\"") + kStart + "\"\r\n\"" + kEnd +
                                    "\"\r\n\"new\"\r\n\"" + list + "\"\r\n");
  }
  std::vector<std::string> Update(const std::vector<std::string>& options = {}) const {
    std::vector<std::string> args{kProgram};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("/tag/" + tag + "/tag/");
    args.push_back("/update/");
    return args;
  }
  // Temporary files left beside the page; empty when none.
  std::string Leftovers() const {
    std::string left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename();
      if (name.front() == '.') left += name + "\n";
    }
    return left;
  }
  TempDir dir;
  std::string page;
  std::string tag;
};

// The number of an X display that has no socket here.
int FreeDisplayNumber() {
  for (int number = 150;; ++number) {
    if (!fs::exists(kX11Folder + "/X" + std::to_string(number))) return number;
  }
}

// A Unix socket that takes connections and then misbehaves as `kind` says.
class FakeDisplay {
 public:
  enum class Kind {
    Refuses,            // answers the X setup with "failed"
    Mute,               // reads and never writes
    FullBacklog,        // never accepts; its backlog is full
    LetsInThenHangsUp,  // answers "success" and closes: only a toolkit notices
  };

  FakeDisplay(const std::string& path, Kind kind) : path_(path), kind_(kind) {
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::unlink(path.c_str());
    bound_ = ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(listener_.get(), 0) == 0;
    if (kind == Kind::FullBacklog) {
      // With a backlog of 0 one connection waiting to be accepted fills it.
      filler_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      ::connect(filler_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
      return;
    }
    serving_ = std::thread([this] { Serve(); });
  }

  ~FakeDisplay() {
    stop_ = true;
    if (serving_.joinable()) serving_.join();
    ::unlink(path_.c_str());
  }

  bool bound() const { return bound_; }

 private:
  void Serve() {
    std::vector<UniqueFd> clients;
    while (!stop_) {
      pollfd wait{listener_.get(), POLLIN, 0};
      if (::poll(&wait, 1, 50) != 1) continue;
      UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) continue;
      char request[256];
      pollfd readable{client.get(), POLLIN, 0};
      if (::poll(&readable, 1, 1000) == 1) (void)!::read(client.get(), request, sizeof request);
      if (kind_ == Kind::Refuses) {
        // failed, a reason of 6 bytes, protocol 11.0, 2 words of reason
        const char failed[] = {0, 6, 11, 0, 0, 0, 2, 0, 'N', 'o', ' ', 'w', 'a', 'y', 0, 0};
        (void)!::write(client.get(), failed, sizeof failed);
      } else if (kind_ == Kind::LetsInThenHangsUp) {
        const char success = 1;
        (void)!::write(client.get(), &success, 1);
        continue;  // closed here
      }
      clients.push_back(std::move(client));
    }
  }

  std::string path_;
  Kind kind_;
  UniqueFd listener_;
  UniqueFd filler_;
  bool bound_ = false;
  std::atomic<bool> stop_{false};
  std::thread serving_;
};

// --- Displays that do not answer as displays --------------------------------

// Each run must update the page and say so on the terminal, well within
// what a blocked connect or an aborted toolkit would take.
TEST(DisplayThatDoesNotAnswer, RunGoesOnWithoutWindow) {
  struct Case {
    const char* shows;
    bool wayland;
    FakeDisplay::Kind kind;
    const char* alsoSaid;  // besides the account of the run; "" for nothing
  };
  const Case cases[] = {
      {"an X server that refuses the user", false, FakeDisplay::Kind::Refuses, ""},
      {"an X socket that never answers", false, FakeDisplay::Kind::Mute, ""},
      {"an X socket whose backlog is full", false, FakeDisplay::Kind::FullBacklog, ""},
      {"a Wayland socket that never answers", true, FakeDisplay::Kind::Mute, ""},
      {"an X server the toolkit cannot use", false, FakeDisplay::Kind::LetsInThenHangsUp,
       "before its display was open; going on without a window"},
  };
  ::mkdir(kX11Folder.c_str(), 01777);
  for (const Case& c : cases) {
    OnePageSite site;
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + site.dir.path()};
    std::string socket;
    if (c.wayland) {
      socket = site.dir.File("wayland-0");
      env.push_back("WAYLAND_DISPLAY=" + socket);
    } else {
      const int number = FreeDisplayNumber();
      socket = kX11Folder + "/X" + std::to_string(number);
      env.push_back("DISPLAY=:" + std::to_string(number));
      env.push_back("XAUTHORITY=" + site.dir.File("no-such-authority"));
    }
    FakeDisplay display(socket, c.kind);
    ASSERT_TRUE(display.bound()) << c.shows << ": " << std::strerror(errno);
    const Clock::time_point start = Clock::now();
    Started run(site.Update(), env);
    const int status = run.Wait(std::chrono::seconds(30));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string err = run.Err();
    EXPECT_EQ(status, 0) << c.shows << ": " << err;
    EXPECT_LT(seconds, 10.0) << c.shows;
    EXPECT_EQ(ReadBytes(site.page), Page("new")) << c.shows;
    EXPECT_NE(err.find("Wexpan: 1 listed, 1 written"), std::string::npos) << c.shows << ": " << err;
    EXPECT_NE(err.find(c.alsoSaid), std::string::npos) << c.shows << ": " << err;
  }
}

// --- Boxes on a working display ----------------------------------------------

// A virtual X display of the test's own, or none when Xvfb is not here.
// Anyone may connect, or, given an authority file to make, only clients
// offering the cookie written in it.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& authority = "") {
    if (!fs::exists("/usr/bin/Xvfb")) return;
    if (!authority.empty() && !fs::exists("/usr/bin/xauth")) return;
    ::mkdir(kX11Folder.c_str(), 01777);
    number_ = FreeDisplayNumber();
    std::vector<std::string> args{"/usr/bin/Xvfb", ":" + std::to_string(number_), "-nolisten",
                                  "tcp"};
    if (authority.empty()) {
      args.push_back("-ac");
    } else {
      if (RunAndWait({"/usr/bin/xauth", "-f", authority, "add", ":" + std::to_string(number_), ".",
                      "00112233445566778899aabbccddeeff"}) != 0) {
        return;
      }
      args.insert(args.end(), {"-auth", authority});
    }
    server_ = std::make_unique<Started>(args, std::vector<std::string>{});
    const std::string socket = kX11Folder + "/X" + std::to_string(number_);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (!fs::exists(socket) && server_->Running() && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    up_ = fs::exists(socket) && server_->Running();
  }
  ~VirtualDisplay() {
    if (server_ && server_->Running()) server_->Signal(SIGTERM);
    if (server_) server_->Wait(std::chrono::seconds(10));
  }
  bool up() const { return up_; }
  std::vector<std::string> Env(const TempDir& dir) const {
    return {"DISPLAY=:" + std::to_string(number_), "XDG_RUNTIME_DIR=" + dir.path(),
            "XDG_CONFIG_HOME=" + dir.File("config"), "QT_QPA_PLATFORM=xcb"};
  }

 private:
  int number_ = -1;
  std::unique_ptr<Started> server_;
  bool up_ = false;
};

// A real X server that lets in only holders of its cookie turns away a
// user without it: no window program is started, and the run is a console
// run.
TEST(BoxesOnADisplay, XServerWithoutTheUsersCookieIsNoDisplay) {
  OnePageSite site;
  VirtualDisplay display(site.dir.File("server-authority"));
  if (!display.up()) GTEST_SKIP() << "needs a display (Xvfb and xauth)";
  std::vector<std::string> env = display.Env(site.dir);
  env.push_back("XAUTHORITY=" + site.dir.File("no-cookie-here"));
  Started run(site.Update(), env);
  EXPECT_EQ(run.Wait(std::chrono::seconds(20)), 0) << run.Err();
  EXPECT_EQ(ReadBytes(site.page), Page("new"));
  EXPECT_EQ(run.Err(),
            "Wexpan: 1 listed, 1 written, 0 up to date, 0 without the block, 0 failed; 1 block "
            "replaced\n");
}

// --no-wait is what a script asks for: with another run on the tag file it
// ends at once with status 3, its words on the terminal and no box.
TEST(BoxesOnADisplay, NoWaitWithTheTagFileLockedEndsAtOnce) {
  VirtualDisplay display;
  if (!display.up()) GTEST_SKIP() << "needs a display (Xvfb)";
  OnePageSite site;
  const UniqueFd held(::open(site.tag.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  const Clock::time_point start = Clock::now();
  Started run(site.Update({"--no-wait"}), display.Env(site.dir));
  const int status = run.Wait(std::chrono::seconds(20));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(status, 3) << run.Err();
  EXPECT_LT(seconds, 5.0);
  EXPECT_NE(run.Err().find("Another run is working on"), std::string::npos) << run.Err();
  EXPECT_EQ(ReadBytes(site.page), Page("old"));
}

// A run whose report waits for a click is ended by SIGTERM or SIGINT as a
// signal ends a program, its page whole and nothing left beside it.
TEST(BoxesOnADisplay, SignalWhileTheReportWaitsEndsTheProgram) {
  VirtualDisplay display;
  if (!display.up()) GTEST_SKIP() << "needs a display (Xvfb)";
  for (const int signal : {SIGTERM, SIGINT}) {
    OnePageSite site(true);
    Started run(site.Update(), display.Env(site.dir));
    // The page is written before the report opens; then the box waits.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (ReadBytes(site.page) != Page("new") && run.Running() && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(run.Running()) << "no box waited (signal " << signal << "): " << run.Err();
    run.Signal(signal);
    EXPECT_EQ(run.Wait(std::chrono::seconds(10)), 128 + signal) << run.Err();
    EXPECT_EQ(ReadBytes(site.page), Page("new")) << "signal " << signal;
    EXPECT_EQ(site.Leftovers(), "") << "signal " << signal;
  }
}

}  // namespace
}  // namespace wexpan::test
