// Leaving the single-animal view: card mode off. The quizzes' pending list stays as it is, so
// that closing the card in the middle of a quiz keeps the animals still to ask.
#include "core/controller.h"

namespace game {

void Controller::leaveCardMode() {
  catalogue.cardOpen = false;
}

}  // namespace game
