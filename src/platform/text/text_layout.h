// Text layout: a text (colour markup included) broken into words at spaces and line breaks, each
// letter set in a face that draws it, wrapped at a width, set smaller until it fits its box,
// aligned, and cut into runs that are each drawn as one piece (one face, script and colour on a
// line). Measuring is asked of the caller, so the layout knows nothing of fonts or renderers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/types.h"
#include "platform/scene/elements.h"

namespace eng::text {

// The faces a text is set in: the main face, one for Devanagari, and two of symbols for the few
// signs neither has.
enum Face { kMain, kDevanagari, kSymbols, kSymbols2, kFaces };

// The most of a text that is laid out, in bytes (a card's description is well under it), and the
// widest a run may be, in pixels.
inline constexpr std::size_t kMaxLaidOutText = 4096;
inline constexpr float kMaxRunWidth = 2048;

struct Extent {
  int w = 0, h = 0;
};

// What the layout needs to know of the faces.
class Metrics {
 public:
  virtual ~Metrics() = default;
  // The face that draws code point `cp` (kMain when none does).
  virtual int faceFor(char32_t cp) = 0;
  // From one line of the main face to the next, at `px` pixels.
  virtual int lineSkip(int px) = 0;
  // The size of `text` drawn in `face` at `px` pixels, shaped as `script` ("Latn", "Cyrl",
  // "Deva"; null: no script in particular). Zero when the face is missing.
  virtual Extent measure(int face, int px, const char* script, const std::string& text) = 0;
};

struct Run {
  int face = kMain;
  const char* script = nullptr;
  std::string text;  // the words of the run with single spaces between them
  Color color;
  float x = 0, y = 0, w = 0, h = 0;  // pixels, from the top left of the block
};

struct Block {
  std::vector<Run> runs;
  int px = 0;  // the size every run is set at: the one asked for, or smaller to fit the box
  // The block: the wrapping width (else the widest line) by the height of its lines.
  float w = 0, h = 0;
  // What the runs cover, from the top left of the block (lines may run past w).
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The part of `text` that is laid out: all of it, or the first kMaxLaidOutText bytes cut back to
// the start of a character.
std::string_view laidOutPart(std::string_view text);

// Lays out the laid-out part of `text` (coloured `color` outside its markup) at `px` pixels for a
// box `wrapW` wide (0: lines break only where the text does) and `boxH` high. Lines break before
// a word that would carry them past `wrapW`, and at every line break of the text. While two
// lines or more stand higher than the box (by more than a twentieth) or a line is wider than it
// (by more than a fiftieth: a word too long for it), the size goes down by a tenth, seven times
// at most and never below half of `px`. Each line is aligned in `wrapW`; each run is centred on
// its line's height.
Block layOut(std::string_view text, Color color, int px, float wrapW, float boxH, Text::Align align,
             Metrics& metrics);

}  // namespace eng::text
