// The SDL app's frame loop: when a frame runs and draws (the FramePacer decides, on SDL's
// performance counter), the frame itself with the input it delivers, and presenting it.
#include <algorithm>

#include "frontend/process_clock.h"
#include "sdl_frontend/app.h"
#include "sdl_frontend/sdl_clock.h"

namespace sdl_frontend {

void App::drawAndPresent() {
  // A new shape, an uncovered window or a lost target: the frame is drawn whole (the drawer
  // finds what else changed, a press among others, itself).
  if (wholeNext_) drawer_->invalidate();
  wholeNext_ = false;
  drawer_->draw(engine_->scene(), view_, engine_->clock().time());
  SDL_RenderPresent(renderer_);
  ++stats_.framesDrawn;
  pacer_.presented();
}

bool App::animating() const {
  return drawer_->animating(engine_->scene(), view_, engine_->clock().time());
}

bool App::busy() const {
  bool busy = engine_->routines().count() > 0;
  for (auto& s : engine_->audioSources()) busy |= s.isPlaying();
  return busy;
}

bool App::drawsNext() const {
  return pacer_.drawsNext() || !pending_.empty() || drawer_->picturesPending() || animating();
}

double App::dueInMs() const {
  return pacer_.dueInMs(animating(), busy(), !pending_.empty());
}

bool App::step() {
  if (device_->quitRequested() || engine_->failed()) return false;
  // Sleep until the frame is due or input arrives; input is answered at once.
  SDL_Event e;
  const double wait = dueInMs();
  if (wait > 0 && SDL_WaitEventTimeout(&e, std::max(1, static_cast<int>(wait)))) handle(e);
  return tick();
}

bool App::tick() {
  if (device_->quitRequested() || engine_->failed()) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (opt_.quitAfter > 0 && pacer_.sinceStartMs() >= opt_.quitAfter * 1000) device_->quit();
  if (device_->quitRequested()) return false;
  const auto dt = pacer_.begin(animating(), busy(), !pending_.empty());
  if (!dt) return true;

  const double cpu0 = threadCpuMs();
  stats_.lastFrameAt = frontend::monotonicSeconds();
  // Both lists keep their room, so a frame with input allocates nothing.
  frameInput_.clear();
  frameInput_.swap(pending_);
  const std::vector<Pending>& input = frameInput_;
  // The back key is latched as the frame begins, so that this frame's game sees it.
  for (const Pending& p : input)
    if (p.kind == Pending::Back) engine_->input().pressBack();
  engine_->frame(eng::toMicros(*dt), [&] {
    for (const Pending& p : input) deliver(p);
  });
  mixer().stampNextPlay(0);
  mixer().collect();
  for (std::uint64_t t : mixer().takeLatencies()) Stats::add(stats_.touchToSoundMs, ticksToMs(t));
  if (engine_->failed()) {
    failure_ = engine_->failure();
    return false;
  }
  const double t = engine_->clock().time();
  if (!input.empty()) drawer_->wake(t, t + restSeconds());
  const std::uint64_t fp = eng::sdl::SceneDrawer::fingerprint(engine_->scene());
  FrameSeen seen;
  seen.picturesPending = drawer_->picturesPending();
  seen.moving = drawer_->animating(engine_->scene(), view_, t) || seen.picturesPending;
  seen.sceneChanged = fp != lastFingerprint_;
  seen.input = !input.empty();
  if (pacer_.draws(seen)) {
    const std::uint64_t partial = drawer_->partialFrames();
    drawAndPresent();
    // Drawn in part while the scene stayed the same: only animations moved.
    pacer_.drawn(drawer_->partialFrames() != partial && !seen.sceneChanged && !seen.input);
  }
  pacer_.ended(seen);
  lastFingerprint_ = fp;
  Stats::add(stats_.frameCpuMs, threadCpuMs() - cpu0);
  return !device_->quitRequested();
}

}  // namespace sdl_frontend
