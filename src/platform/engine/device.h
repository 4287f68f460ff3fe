// Device services: the system language, keeping the screen awake, opening a link in the device's
// apps (handed over as written, never through a shell), hearing the game's language and quitting.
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
  // The game now speaks the language `code` (one of its own codes: "en", "ru", "fi", ...); the
  // web page names its language after it. Nothing by default.
  virtual void languageChanged(std::string_view code) { (void)code; }
  // Asks the game to end; the frame loop stops after the current frame.
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
};

}  // namespace eng
