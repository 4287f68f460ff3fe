// Leaving the single-animal view: card mode off and the quizzes' pending list emptied.
#include "core/gamemanager.h"

namespace game {

void gamemanager::NoSpaun() {
  azbuka2.clear();
  spaunimage = false;
}

}  // namespace game
