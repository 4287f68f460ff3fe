// Audio sources: the game's model of a playing sound.
//
// An AudioSource holds a clip and plays it with a pitch, a volume and a loop flag. Its state
// advances on the game clock (advance(), called in the audio phase of every frame): a playing
// source moves on by the frame time times its pitch and stops at the clip's end unless it loops.
// Play after pause resumes from the paused position; play otherwise starts from the beginning.
// Every change is reported on the effect log ("play Music/cat1", "stop", "pause", "pitch 1.5",
// "volume 0.5", "loop on", "end" when a clip runs out) and forwarded to an optional AudioSink,
// through which a real backend renders the same sequence to a sound device.
#pragma once

#include <string>

#include "platform/engine/effect_log.h"
#include "platform/engine/types.h"
#include "platform/storage/resources.h"

namespace eng {

// What a real audio backend needs to know to render a source. All calls come from the main
// thread, in the order the game made them.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // (Re)starts `clip` on voice `voice` at position `from` (microseconds into the clip).
  virtual void play(int voice, const ClipRef& clip, Micros from) = 0;
  virtual void pause(int voice) = 0;
  virtual void stop(int voice) = 0;
  virtual void setPitch(int voice, float pitch) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual void setLoop(int voice, bool loop) = 0;
};

class AudioSource {
 public:
  AudioSource(std::string name, int voice, EffectLog& log)
      : name_(std::move(name)), voice_(voice), log_(log) {}

  void setSink(AudioSink* sink) { sink_ = sink; }
  const std::string& name() const { return name_; }

  /* CLIP */
  // Replaces the clip; a playing or paused source falls silent (without a "stop" report).
  void setClip(ClipRef clip);
  const ClipRef& clip() const { return clip_; }

  /* TRANSPORT */
  void play();
  void pause();
  void stop();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  // Position in the clip, in seconds.
  double time() const { return toSeconds(pos_); }

  /* SETTINGS */
  void setLoop(bool loop);
  bool loop() const { return loop_; }
  void setVolume(float v);
  float volume() const { return volume_; }
  void setPitch(float p);
  float pitch() const { return pitch_; }

  // Audio phase: moves a playing source on by `dt` of game time.
  void advance(Micros dt);

 private:
  void report(const std::string& event) { log_.effect(name_, event); }

  std::string name_;
  int voice_;
  EffectLog& log_;
  AudioSink* sink_ = nullptr;
  ClipRef clip_;
  bool playing_ = false;
  bool paused_ = false;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  Micros pos_ = 0;
};

}  // namespace eng
