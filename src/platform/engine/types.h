// Small value types shared by the engine and the game: vectors, colours and time.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

// Simulated and real time are kept as integer microseconds so that waits such as 0.07 s land on
// an exact frame at any whole-number frame rate.
using Micros = std::int64_t;

constexpr Micros kMicrosPerSecond = 1'000'000;

// The longest span of time the engine represents (about 146 000 years): waits and delays
// beyond it are cut to it, so that adding one to the clock cannot overflow.
constexpr Micros kMaxMicros = Micros{1} << 62;

// Seconds (as written in game code) to microseconds, rounded to the nearest microsecond. Values
// beyond the representable span are cut to it; not-a-number gives 0.
constexpr Micros toMicros(double seconds) {
  if (!(seconds == seconds)) return 0;
  const double us = seconds * 1e6;
  if (us >= static_cast<double>(kMaxMicros)) return kMaxMicros;
  if (us <= -static_cast<double>(kMaxMicros)) return -kMaxMicros;
  return static_cast<Micros>(us + (us >= 0 ? 0.5 : -0.5));
}
constexpr double toSeconds(Micros us) {
  return static_cast<double>(us) / 1e6;
}

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
};

// Component-wise product, used for scales.
inline Vec3 scaled(Vec3 a, Vec3 s) {
  return {a.x * s.x, a.y * s.y, a.z * s.z};
}

// Rotation about the z axis (the screen's normal) by `degrees`, counter-clockwise.
inline Vec3 rotatedZ(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  const float r = degrees * 3.14159265358979f / 180.0f;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// A colour as four floats, red, green, blue and alpha in 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

}  // namespace eng
