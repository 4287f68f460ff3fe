// The catalogue's state and the sequencer's: the animals' records, the page shown and built, the
// selected animal and its card, and what plays. Data only (no scene, no behaviour but finding
// a record), so that the controller can hold it.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace game {

// One animal of the catalogue, as the data file gives it.
class AnimalRecord {
 public:
  std::string Question;        // name in Russian
  std::string Question_EN;     // English
  std::string Question_ES;     // Spanish
  std::string Question_FR;     // French
  std::string Question_DE;     // German
  std::string Question_HI;     // Hindi
  std::string Question_FI;     // Filipino
  std::string Question_IN;     // Indonesian
  std::string SoundFile_Name;  // base name of the sounds and name voices under "Music/"
  std::string Image_Name;      // base name of the pictures under "Sprites/"
  std::string Text_Name;       // description text resource
  bool selected = false;       // the selected animal (the runner's "Down")
  bool hidden = false;         // its button is hidden on its page ("skrit" in the data file)
};

// The catalogue: four pages of twelve animal buttons and the card of one animal.
struct CatalogueState {
  std::vector<AnimalRecord> records;  // every animal, in the catalogue's (shuffled) order
  int shownPage = 1;                  // the page the arrows are on (1 to 4)
  int builtPage = 0;                  // the page the last build was for (0 before the first)
  bool building = false;              // a page build is under way (touches play nothing)
  int selected = 0;                   // record number of the selected animal
  bool cardOpen = false;              // the animal card is open: the arrows step the card
  int cardVariant = 0;         // 1: the animal's second picture and sound come next, 0: the first
  eng::ObjectRef lastTouched;  // the animal button touched last (its frame marks it)
  eng::ObjectRef lastMade;     // the animal button the last build made last

  // The record of animal `a`, or null when there is none.
  const AnimalRecord* record(int a) const {
    return a >= 0 && a < static_cast<int>(records.size()) ? &records[static_cast<std::size_t>(a)]
                                                          : nullptr;
  }
  AnimalRecord* record(int a) {
    return const_cast<AnimalRecord*>(static_cast<const CatalogueState&>(*this).record(a));
  }
  // The selected animal's record, or null when the selection names none.
  const AnimalRecord* selectedRecord() const { return record(selected); }
};

// How an animal came to play: touched, or drawn by the random sequence. Other numbers a caller
// passes are kept as they are.
enum class PlayMode : int { Touch = 0, Random = 2 };

// The sequencer: what plays, and whether the random sequence goes on.
struct SequencerState {
  PlayMode mode = PlayMode::Touch;  // how the animal playing now came to play
  bool sounding = false;            // an animal was started and not stopped since
  bool firstPlay = true;            // no playback has reached its closing step since start-up
};

}  // namespace game
