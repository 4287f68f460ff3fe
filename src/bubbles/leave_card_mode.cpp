// Leaving the single-animal view: card mode off and the quizzes' pending list emptied.
#include "core/controller.h"

namespace game {

void Controller::NoSpaun() {
  azbuka2.clear();
  spaunimage = false;
}

}  // namespace game
