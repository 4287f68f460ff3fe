// Device services: the system language, keeping the screen awake, opening a link in the device's
// apps (handed over as written, never through a shell) and quitting.
#pragma once

#include <string>
#include <string_view>

namespace eng {

class Device {
 public:
  virtual ~Device() = default;
  // ISO 639-1 code of the device's language, lower case ("en", "ru", ...).
  virtual std::string systemLanguage() const = 0;
  virtual void keepScreenAwake() = 0;
  virtual void openLink(std::string_view url) = 0;
  // Asks the game to end; the frame loop stops after the current frame.
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
};

}  // namespace eng
