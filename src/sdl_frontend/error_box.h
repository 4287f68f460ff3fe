// A fault that ends the game, shown in a box for a player who started the game from a menu and
// reads no output.
#pragma once

#include <string>

#include "sdl_frontend/app.h"

namespace sdl_frontend {

// Shows `message` in an error box over the app's window (or on its own without one) until the
// player closes it. While it is up, SIGTERM, SIGINT and SIGHUP end the program as they normally
// do: SDL turns them into a quit request, which a box never reads; and the box's own process,
// should it have one (SDL's X11 box runs in one), ends with the game.
void showErrorBox(const std::string& message, const App& app);

}  // namespace sdl_frontend
