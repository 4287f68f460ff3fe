// What random play needs to know of the grown-ups' gate: which key would pass it now. Shared by
// the headless soak test and the desktop soak, so both judge "passed by chance" the same way.
#pragma once

#include <cstdio>
#include <string>

#include "platform/scene/elements.h"
#include "platform/scene/scene.h"

namespace support {

// The text shown by the object `name`, or "" when there is none.
inline std::string textOf(const eng::Scene& scene, const char* name) {
  const eng::GameObject* o = scene.findAny(name);
  const auto* t = o ? o->get<eng::Text>() : nullptr;
  return t ? t->text : std::string();
}

// The answer to the sum the gate shows ("A + B = ?"), or -1 when the gate shows none.
inline int gateAnswer(const eng::Scene& scene) {
  const eng::GameObject* gate = scene.findAny("Pn_Gate");
  if (!gate || !gate->activeInHierarchy()) return -1;
  int a = 0, b = 0;
  if (std::sscanf(textOf(scene, "GateSum").c_str(), "%d + %d", &a, &b) != 2) return -1;
  return a + b;
}

// The gate key that would pass it now ("GateOk"), or "" when the gate is not shown or what has
// been typed is not the answer: the gate shows "A + B = ?" and the typed digits as "D D _ _".
inline std::string gatePassingKey(const eng::Scene& scene) {
  const int answer = gateAnswer(scene);
  if (answer < 0) return "";
  std::string typed;
  for (const char c : textOf(scene, "GateAnswer"))
    if (c >= '0' && c <= '9') typed += c;
  return typed == std::to_string(answer) ? "GateOk" : "";
}

}  // namespace support
