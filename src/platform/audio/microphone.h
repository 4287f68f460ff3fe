// The microphone: mono samples heard while it is open. It is opened only for the moment a grown-up
// records and closed right after, so the device (and, in a browser, the permission prompt) is
// asked for then and never otherwise.
//
// A real backend (SDL's audio capture) hears on its own thread and hands samples over a queue;
// read() takes what has arrived since the last call, on the main thread. The simulated one of
// the headless runner plays a WAV file as what the room sounds like, on the game clock.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

class Microphone {
 public:
  enum class Opened {
    Yes,       // hearing; samples arrive at rate()
    NoDevice,  // the system has no microphone
    Refused,   // there is one, but it may not be used (no permission, busy, broken)
  };
  virtual ~Microphone() = default;
  // Starts hearing, at `rate` samples a second when the device can (rate() says what it gives).
  virtual Opened open(int rate) = 0;
  // Stops hearing; the device is let go. Nothing when it is not open.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual int rate() const = 0;
  // Moves up to `max` of the samples heard since the last call (mono, -1..1) into `out`.
  virtual std::size_t read(float* out, std::size_t max) = 0;
  // Why the last open() failed, as the system said it (may be empty).
  virtual std::string why() const { return {}; }
  // What became of an open microphone: Yes while it may hear; NoDevice or Refused when the
  // system said so only after it opened (a browser asks the player then).
  virtual Opened later() const { return Opened::Yes; }
};

// A system without a microphone.
class NoMicrophone final : public Microphone {
 public:
  Opened open(int) override { return Opened::NoDevice; }
  void close() override {}
  bool isOpen() const override { return false; }
  int rate() const override { return 0; }
  std::size_t read(float*, std::size_t) override { return 0; }
};

}  // namespace eng
