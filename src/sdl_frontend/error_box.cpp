#include "sdl_frontend/error_box.h"

#include <SDL.h>

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#endif

namespace sdl_frontend {

#ifndef __EMSCRIPTEN__
namespace {

// The game's process, set once before an error box is shown.
pid_t boxOwner = 0;

// In a process forked while the error box is shown: it ends when the game does, or at once if
// the game has already ended.
void endWithTheGame() {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != boxOwner) ::_exit(1);
}

}  // namespace
#endif

void showErrorBox(const std::string& message, const App& app) {
#ifndef __EMSCRIPTEN__
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, SIG_DFL);
  boxOwner = ::getpid();
  ::pthread_atfork(nullptr, nullptr, endWithTheGame);
#endif
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Animals", message.c_str(), app.window());
}

}  // namespace sdl_frontend
