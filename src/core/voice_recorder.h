// The family's own voice: the state of the recorder behind the grown-ups' gate (its operations
// are the controller's, in core/voice_recorder.cpp).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/resources.h"

namespace game {

// Where the recorder is: closed, waiting for a take, recording, holding a take to listen to and
// keep or throw away, or waiting for the page to say the take is stored.
enum class VoiceStep { Closed, Ready, Recording, Recorded, Keeping };

// What the recorder records, in the order the grown-up steps through them; each word's name
// (`call OpenVoice WORD`, its recording "voices/WORD.LANG") in the comment.
enum class VoiceWord {
  Name,          // name: the selected animal's name
  Praise,        // praise: a right answer ("Well done!")
  Praise2,       // praise2: the praise that follows it, in place of the chime
  Retry,         // retry: a wrong answer
  WhoSays,       // who_says: before an animal's sound
  WhereIs,       // where_is: before an animal's name
  WhoInPicture,  // who_in_picture: with the picture of the guess-the-picture quiz
};

// What the gate opened for the recorder leads to.
enum class VoiceAfterGate { Open, Record, Delete };

struct VoiceRecorder {
  VoiceStep step = VoiceStep::Closed;
  VoiceAfterGate afterGate = VoiceAfterGate::Open;  // what passing the gate does
  std::string sound;                                // the animal's sound name, for its name
  std::string language;                             // the language it records in
  VoiceWord word = VoiceWord::Name;                 // what it records
  std::vector<float> take;              // what the microphone heard, then the prepared take
  int rate = 0;                         // the take's sample rate (the microphone's)
  double startedAt = 0;                 // game seconds when recording began
  int shownSeconds = -1;                // the countdown shown
  bool confirmDeleteAll = false;        // "delete all" pressed once: the next press deletes them
  eng::ClipRef takeClip;                // the take, to listen to
  double keepingSince = 0;              // game seconds when the take went to be stored
  std::array<float, 4096> micBuffer{};  // what one read of the microphone gives
};

}  // namespace game
