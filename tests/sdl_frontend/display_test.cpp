// The desktop game on a real X display (an Xvfb started for the test): the window is made once,
// for the renderer, and is on screen when the first frame counts; a start-up error shown in a
// box can still be ended by SIGTERM, and nothing of the game outlives it; bad option values are
// refused before anything starts.
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sdl_frontend/app.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Reads what `fd` has within `ms`, appending to `out`; false once it is closed.
bool readSome(int fd, std::string& out, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return true;
  char buf[512];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n <= 0) return false;
  out.append(buf, static_cast<std::size_t>(n));
  return true;
}

// Waits up to `ms` for `pid` to end; its wait status, or nothing while it runs.
std::optional<int> waitFor(pid_t pid, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    if (Clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// An X server of the test's own, on the first free display.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
               "800x600x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && Clock::now() < end)
      if (!readSome(fds[0], number, 100)) break;
    ::close(fds[0]);
    // Appended: GCC 12 warns wrongly on ":" + std::string at -O2.
    if (const auto nl = number.find('\n'); nl != std::string::npos)
      display_.append(":").append(number, 0, nl);
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      if (!waitFor(pid_, 5000)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
  }
  // ":N", or empty when no X server could be started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// What the window looked like right after start-up, as bits of the child's exit status.
enum WindowFacts { kStarted = 1, kShown = 2, kGlWhereNeeded = 4, kExposed = 8 };

TEST(Display, TheWindowIsMadeForTheRendererAndShownBeforeTheFirstFrame) {
  Xvfb x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb";
  support::Pack pack;
  // The game runs in a child process: the display's OpenGL libraries keep (and, unloaded, hide)
  // allocations of their own that the leak checker would otherwise report against this test.
  const pid_t pid = ::fork();
  if (pid == 0) {
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sdl_frontend::Options o;
    o.assets = pack.root();
    o.data = fs::path(ANIMALS_SOURCE_DIR) / "data";
    o.prefDir = pack.root() / "prefs";
    o.windowW = 640;
    o.windowH = 360;
    sdl_frontend::App app(o);
    std::string error;
    if (!app.start(error)) ::_exit(0);
    int facts = kStarted;
    const Uint32 flags = SDL_GetWindowFlags(app.window());
    if ((flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_HIDDEN)) facts |= kShown;
    // An accelerated renderer needs an OpenGL window: made so from the start, SDL has no reason
    // to destroy the window and make it again as the renderer attaches.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(app.window()), &info);
    if (!(info.flags & SDL_RENDERER_ACCELERATED) || (flags & SDL_WINDOW_OPENGL))
      facts |= kGlWhereNeeded;
    // The display had exposed the window before the first frame was drawn: the exposure is
    // still queued for the game's first step.
    SDL_PumpEvents();
    SDL_Event e[32];
    const int n = SDL_PeepEvents(e, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
      if (e[i].window.event == SDL_WINDOWEVENT_EXPOSED) facts |= kExposed;
    ::_exit(facts);
  }
  const auto status = waitFor(pid, 60000);
  if (!status) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(status && WIFEXITED(*status)) << "the game did not start and end";
  const int facts = WEXITSTATUS(*status);
  ASSERT_TRUE(facts & kStarted);
  EXPECT_TRUE(facts & kShown);
  EXPECT_TRUE(facts & kGlWhereNeeded);
  EXPECT_TRUE(facts & kExposed);
}

TEST(Display, AStartUpErrorBoxEndsOnSigterm) {
  Xvfb x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb";
  support::Pack pack;
  pack.removeCatalogue();
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err[1], 2);
    ::close(err[0]);
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string assets = pack.root().string(), prefs = (pack.root() / "prefs").string(),
                      data = (fs::path(ANIMALS_SOURCE_DIR) / "data").string();
    ::execl(ANIMALS_BINARY, ANIMALS_BINARY, "--assets", assets.c_str(), "--data", data.c_str(),
            "--prefs-dir", prefs.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  std::string said;
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (said.find('\n') == std::string::npos && Clock::now() < end)
    if (!readSome(err[0], said, 100)) break;
  EXPECT_NE(said.find("error: "), std::string::npos) << said;
  EXPECT_NE(said.find("music.json"), std::string::npos) << said;
  // The box is up: the game waits for it to be closed ...
  EXPECT_FALSE(waitFor(pid, 1000)) << "the error is shown in a box until closed";
  // ... or for the end the system asks for.
  ::kill(pid, SIGTERM);
  const auto status = waitFor(pid, 5000);
  if (!status) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(status) << "SIGTERM did not end the game showing its error box";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  // Nothing of the game outlives it: the box's own process (SDL's X11 box runs in a child)
  // ends too, letting go of the game's standard error.
  bool closed = false;
  for (const auto until = Clock::now() + std::chrono::seconds(5); !closed && Clock::now() < until;)
    closed = !readSome(err[0], said, 100);
  ::close(err[0]);
  EXPECT_TRUE(closed) << "a process of the game still holds its standard error";
}

TEST(Display, QuitAfterTakesPlainSeconds) {
  for (const char* bad : {"2s", "nan", "inf", "-1", "1e400", ""}) {
    const auto r = support::runAnimals({"--quit-after", bad}, "");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.err,
              std::string("error: --quit-after expects a number of seconds, got '") + bad + "'\n");
  }
}

}  // namespace
#else
TEST(Display, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
