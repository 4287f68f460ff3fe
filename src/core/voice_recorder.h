// The family's own voice: the recorder behind the grown-ups' gate, its state and its operations
// (core/voice_recorder.cpp).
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

class Controller;

// The recorder's operations (the controller's operations OpenVoice, NextVoiceWord, PrevVoiceWord,
// RecordVoice, StopVoice, ListenVoice, KeepVoice, DiscardVoice, DeleteVoice, DeleteAllVoices and
// CloseVoice, in that order), its steps each frame and at start-up.
namespace voice {
// Opens the recorder for `word` in the current language (behind the gate); the name is the
// selected animal's.
void open(Controller& g, VoiceWord word = VoiceWord::Name);
// While the recorder waits: steps to the next or the previous word to record.
void nextWord(Controller& g);
void previousWord(Controller& g);
// Starts recording (behind the gate when the recorder is not open: it opens once passed). The
// recording stops by itself after 5 s.
void record(Controller& g);
// Stops recording: the take is trimmed and matched in loudness, or refused when silent.
void stop(Controller& g);
// Plays the take, or when there is none the name or word as the game says it now.
void listen(Controller& g);
// Keeps the take as this name's or word's voice in this language.
void keep(Controller& g);
// Throws the take away.
void discard(Controller& g);
// Deletes this name's or word's recording in this language: the pack's voice comes back (behind
// the gate when the recorder is not open).
void remove(Controller& g);
// Deletes every recording; the first press asks, the second deletes.
void removeAll(Controller& g);
// Closes the recorder (a recording under way is dropped).
void close(Controller& g);
// The gate opened for the recorder was passed: it opens (and records or deletes, as asked).
void gatePassed(Controller& g);
// Each frame: while recording, takes what the microphone heard, counts down and stops at 5 s;
// while a kept take is being stored (on the web), says kept once it is, or why not.
void poll(Controller& g);
// At start-up: every kept recording speaks for its name voice or word.
void loadAll(Controller& g);
// The word called `name` (as `call OpenVoice WORD` names it), or nothing.
std::optional<VoiceWord> wordNamed(std::string_view name);
}  // namespace voice

}  // namespace game
