// The SDL app's input: SDL's events taken as they come (stamped with when they arrived), and
// delivered to the engine's pointers, the back key and the active input field in the frame's
// input phase.
#include <algorithm>

#include "sdl_frontend/app.h"

namespace sdl_frontend {

eng::InputField* App::activeField() const {
  eng::InputField* field = nullptr;
  engine_->scene().forEach([&](eng::GameObject& o) {
    if (auto* f = o.get<eng::InputField>(); f && !o.destroyPending() && o.activeInHierarchy())
      field = f;
    return true;
  });
  return field;
}

namespace {

// When an event arrived, on the performance counter: its stamp (in SDL's milliseconds) set back
// from now, so that a touch's latency counts the wait for the frame too.
std::uint64_t arrivedAt(const SDL_Event& e) {
  std::uint64_t now = SDL_GetPerformanceCounter();
  const Uint32 ticks = SDL_GetTicks();
  if (e.common.timestamp && e.common.timestamp <= ticks) {
    const std::uint64_t ago = static_cast<std::uint64_t>(ticks - e.common.timestamp) *
                              SDL_GetPerformanceFrequency() / 1000;
    if (ago < now) now -= ago;
  }
  return now;
}

}  // namespace

void App::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      device_->quit();
      break;
    case SDL_WINDOWEVENT:
      handleWindow(e.window, arrivedAt(e));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      handleMouse(e, arrivedAt(e));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      pending_.push_back({e.type == SDL_FINGERDOWN ? Pending::Down
                          : e.type == SDL_FINGERUP ? Pending::Up
                                                   : Pending::Move,
                          static_cast<std::int64_t>(e.tfinger.fingerId) & 0x7fffffffffffffff,
                          e.tfinger.x * static_cast<float>(view_.pixelsW),
                          e.tfinger.y * static_cast<float>(view_.pixelsH),
                          {},
                          arrivedAt(e)});
      break;
    case SDL_KEYDOWN:
      handleKey(e.key, arrivedAt(e));
      break;
    case SDL_TEXTINPUT: {
      std::string digits;
      for (const char* c = e.text.text; *c; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
      if (!digits.empty()) pending_.push_back({Pending::Digit, 0, 0, 0, digits, arrivedAt(e)});
      break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      invalidateWhole();  // the kept picture is lost
      break;
    default:
      break;
  }
}

void App::handleWindow(const SDL_WindowEvent& w, std::uint64_t at) {
  if (w.event == SDL_WINDOWEVENT_SIZE_CHANGED || w.event == SDL_WINDOWEVENT_RESIZED)
    updateView();
  else if (w.event == SDL_WINDOWEVENT_EXPOSED)
    invalidateWhole();
  else if (w.event == SDL_WINDOWEVENT_FOCUS_LOST)
    pending_.push_back({Pending::Cancel, 0, 0, 0, {}, at});
}

void App::handleMouse(const SDL_Event& e, std::uint64_t at) {
  // Only the left button; touches come as finger events (and SDL's mouse copies of them are
  // left out).
  const bool button = e.type != SDL_MOUSEMOTION;
  if (button ? e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT
             : e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK))
    return;
  // Window coordinates to the drawable's pixels.
  int winW = 1, winH = 1;
  SDL_GetWindowSize(window_, &winW, &winH);
  const float sx = static_cast<float>(view_.pixelsW) / static_cast<float>(std::max(1, winW));
  const float sy = static_cast<float>(view_.pixelsH) / static_cast<float>(std::max(1, winH));
  const Pending::Kind kind = !button                         ? Pending::Move
                             : e.type == SDL_MOUSEBUTTONDOWN ? Pending::Down
                                                             : Pending::Up;
  const int x = button ? e.button.x : e.motion.x, y = button ? e.button.y : e.motion.y;
  pending_.push_back({kind, -1, static_cast<float>(x) * sx, static_cast<float>(y) * sy, {}, at});
}

void App::handleKey(const SDL_KeyboardEvent& k, std::uint64_t at) {
  const SDL_Scancode code = k.keysym.scancode;
  if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK) {
    if (!k.repeat) pending_.push_back({Pending::Back, 0, 0, 0, {}, at});
  } else if (code == SDL_SCANCODE_BACKSPACE) {
    pending_.push_back({Pending::Backspace, 0, 0, 0, {}, at});
  } else if (code == SDL_SCANCODE_F11 && !k.repeat) {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updateView();
  }
}

void App::deliver(const Pending& p) {
  switch (p.kind) {
    case Pending::Back:
      return;  // latched before the frame
    case Pending::Digit:
      if (auto* f = activeField()) f->append(p.text);
      return;
    case Pending::Backspace:
      if (auto* f = activeField()) f->backspace();
      return;
    case Pending::Down:
      mixer().stampNextPlay(p.stamp);
      if (pointers_.down(engine_->scene(), view_, p.id, p.x, p.y) ==
          eng::sdl::Pointers::Outcome::Pressed)
        pacer_.invalidate();  // the press shows on this frame
      return;
    case Pending::Cancel:
      pointers_.cancelAll();
      pacer_.invalidate();
      return;
    case Pending::Move:
      if (pointers_.move(view_, p.id, p.x, p.y)) pacer_.invalidate();
      return;
    case Pending::Up:
      mixer().stampNextPlay(p.stamp);
      pointers_.up(engine_->scene(), view_, p.id, p.x, p.y);
      pacer_.invalidate();
      return;
  }
}

void App::pressBack() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  SDL_PushEvent(&e);
}

void App::watchArrivals(void (*listener)(Arrival)) {
  if (!arrivals_) SDL_AddEventWatch(onArrival, this);
  arrivals_ = listener;
}

int App::onArrival(void* self, SDL_Event* e) {
  auto* app = static_cast<App*>(self);
  switch (e->type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERUP:
    case SDL_KEYDOWN:
      app->arrivals_(Arrival::Gesture);
      break;
    case SDL_FINGERDOWN:
    case SDL_TEXTINPUT:
      app->arrivals_(Arrival::Input);
      break;
    case SDL_WINDOWEVENT:
      app->arrivals_(Arrival::Window);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace sdl_frontend
