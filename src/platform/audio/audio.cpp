#include "platform/audio/audio.h"

#include <cstdio>

namespace eng {

namespace {
std::string number(const char* what, float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s %g", what, static_cast<double>(v));
  return buf;
}
}  // namespace

void AudioSource::setClip(ClipRef clip) {
  // A new clip silences the old one; the "play" that follows says what is heard.
  if ((playing_ || paused_) && sink_) sink_->stop(voice_);
  playing_ = paused_ = false;
  clip_ = std::move(clip);
  pos_ = 0;
}

void AudioSource::play() {
  report(std::string("play ") + (clip_ ? clip_->name : "(none)"));
  if (!clip_) return;
  if (!paused_) pos_ = 0;
  paused_ = false;
  playing_ = true;
  if (sink_) sink_->play(voice_, clip_, pos_);
}

void AudioSource::pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
  report("pause");
  if (sink_) sink_->pause(voice_);
}

void AudioSource::stop() {
  if (!playing_ && !paused_) return;
  playing_ = paused_ = false;
  pos_ = 0;
  report("stop");
  if (sink_) sink_->stop(voice_);
}

void AudioSource::setLoop(bool loop) {
  if (loop == loop_) return;
  loop_ = loop;
  report(loop ? "loop on" : "loop off");
  if (sink_) sink_->setLoop(voice_, loop);
}

void AudioSource::setVolume(float v) {
  if (v == volume_) return;
  volume_ = v;
  report(number("volume", v));
  if (sink_) sink_->setVolume(voice_, v);
}

void AudioSource::setPitch(float p) {
  if (p == pitch_) return;
  pitch_ = p;
  report(number("pitch", p));
  if (sink_) sink_->setPitch(voice_, p);
}

void AudioSource::advance(Micros dt) {
  if (!playing_ || !clip_) return;
  pos_ += static_cast<Micros>(static_cast<double>(dt) * static_cast<double>(pitch_));
  if (pos_ < clip_->length) return;
  if (loop_ && clip_->length > 0) {
    pos_ %= clip_->length;
    return;
  }
  playing_ = false;
  pos_ = 0;
  report("end");
}

}  // namespace eng
