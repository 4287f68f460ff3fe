// What random play needs to know of the grown-ups' gate: which key would pass it now. Shared by
// the headless soak test and the desktop soak, so both judge "passed by chance" the same way.
#pragma once

#include <cstdio>
#include <string>

#include "platform/elements.h"
#include "platform/scene.h"

namespace support {

// The text shown by the object `name`, or "" when there is none.
inline std::string textOf(const eng::Scene& scene, const char* name) {
  const eng::GameObject* o = scene.findAny(name);
  const auto* t = o ? o->get<eng::Text>() : nullptr;
  return t ? t->text : std::string();
}

// The gate key that would complete the right answer now ("GateKeyD"), or "" when the gate is not
// shown or no digit has been typed yet: the gate shows "A + B = ?" and the typed digits as "D _".
inline std::string gatePassingKey(const eng::Scene& scene) {
  const eng::GameObject* gate = scene.findAny("Pn_Gate");
  if (!gate || !gate->activeInHierarchy()) return "";
  int a = 0, b = 0;
  if (std::sscanf(textOf(scene, "GateSum").c_str(), "%d + %d", &a, &b) != 2) return "";
  const std::string typed = textOf(scene, "GateAnswer");
  if (typed.empty() || typed[0] < '0' || typed[0] > '9') return "";
  const int second = a + b - (typed[0] - '0') * 10;
  if (second < 0 || second > 9) return "";
  return "GateKey" + std::to_string(second);
}

}  // namespace support
