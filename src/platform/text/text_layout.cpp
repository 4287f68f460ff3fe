#include "platform/text/text_layout.h"

#include <algorithm>

#include "platform/text/markup.h"

namespace eng::text {

namespace {

bool isCyrillic(char32_t cp) {
  return cp >= 0x0400 && cp <= 0x052F;
}
// Marks and joiners stay with the letter before them.
bool joinsPrevious(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x200C || cp == 0x200D ||
         (cp >= 0xFE00 && cp <= 0xFE0F);
}

// Reads one UTF-8 code point at `i` and moves past it; bad bytes read as U+FFFD.
char32_t nextCodePoint(const std::string& s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? c : c & (0x7F >> len);
  for (int k = 1; k < len; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  i += static_cast<std::size_t>(len);
  return cp;
}

// A word is a run of bits between spaces; a bit is text in one face and one colour.
struct Bit {
  std::string text;
  int face;
  Color color;
  bool cyrillic = false;
};
struct Word {
  std::vector<Bit> bits;
  bool breakBefore = false;  // an explicit line break precedes it
};
struct Line {
  std::size_t first, count;  // words
  float w;
};

const char* scriptOf(const Bit& b) {
  return b.face == kDevanagari ? "Deva"
         : b.face == kMain     ? (b.cyrillic ? "Cyrl" : "Latn")
                               : nullptr;
}

std::vector<Word> wordsOf(std::string_view text, Color color, Metrics& metrics) {
  std::vector<Word> words(1);
  bool pendingBreak = false;
  for (const Span& span : parseMarkup(text, color)) {
    std::size_t i = 0;
    while (i < span.text.size()) {
      const std::size_t from = i;
      const char32_t cp = nextCodePoint(span.text, i);
      if (cp == '\n' || cp == ' ' || cp == '\t') {
        if (!words.back().bits.empty()) words.emplace_back();
        if (cp == '\n') pendingBreak = true;
        continue;
      }
      Word& w = words.back();
      if (w.bits.empty() && pendingBreak) {
        w.breakBefore = true;
        pendingBreak = false;
      }
      int face = metrics.faceFor(cp);
      if (joinsPrevious(cp) && !w.bits.empty()) face = w.bits.back().face;
      if (w.bits.empty() || w.bits.back().face != face || !(w.bits.back().color == span.color))
        w.bits.push_back({"", face, span.color});
      w.bits.back().text.append(span.text, from, i - from);
      w.bits.back().cyrillic |= isCyrillic(cp);
    }
  }
  if (words.back().bits.empty()) words.pop_back();
  return words;
}

}  // namespace

std::string_view laidOutPart(std::string_view text) {
  if (text.size() <= kMaxLaidOutText) return text;
  std::size_t cut = kMaxLaidOutText;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

Block layOut(std::string_view fullText, Color color, int px0, float wrapW, float boxH,
             Text::Align align, Metrics& metrics) {
  Block out;
  const std::vector<Word> words = wordsOf(laidOutPart(fullText), color, metrics);

  // Measured (words, not lines) until a size fits; then each run of one face, script and colour
  // on a line is measured whole, so that a long text is drawn as a few pieces.
  std::vector<float> bitW, wordW;  // bit widths in order; each word's width
  std::vector<Line> lines;
  int px = std::max(1, px0), spaceW = 0, lineH = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    lineH = metrics.lineSkip(px);
    spaceW = metrics.measure(kMain, px, nullptr, " ").w;
    bitW.clear();
    wordW.clear();
    for (const Word& w : words) {
      float ww = 0;
      for (const Bit& b : w.bits) {
        const auto bw = static_cast<float>(metrics.measure(b.face, px, scriptOf(b), b.text).w);
        bitW.push_back(bw);
        ww += bw;
      }
      wordW.push_back(ww);
    }
    lines.clear();
    float lineW = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
      const float ww = wordW[k];
      const bool fresh =
          lines.empty() || words[k].breakBefore ||
          (lineW > 0 && lineW + static_cast<float>(spaceW) + ww > wrapW && wrapW > 0);
      if (fresh) {
        lines.push_back({k, 1, ww});
        lineW = ww;
      } else {
        lineW += static_cast<float>(spaceW) + ww;
        lines.back().count++;
        lines.back().w = lineW;
      }
    }
    const float totalH = static_cast<float>(lines.size()) * static_cast<float>(lineH);
    const bool fits = totalH <= boxH * 1.05f || px <= px0 / 2 || lines.size() <= 1;
    bool wide = false;
    for (auto& l : lines) wide |= wrapW > 0 && l.w > wrapW * 1.02f;
    if ((!fits || wide) && attempt < 7 && px > px0 / 2 + 1) {
      px = std::max(px0 / 2, static_cast<int>(static_cast<float>(px) * 0.9f));
      continue;
    }
    break;
  }
  out.px = px;

  // The first bit of each word, to find a word's widths again.
  std::vector<std::size_t> firstBit(words.size() + 1, 0);
  for (std::size_t k = 0; k < words.size(); ++k)
    firstBit[k + 1] = firstBit[k] + words[k].bits.size();
  float maxW = 0;
  std::string run;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    maxW = std::max(maxW, l.w);
    float x = align == Text::Align::Left    ? 0
              : align == Text::Align::Right ? wrapW - l.w
                                            : (wrapW - l.w) / 2;
    if (wrapW <= 0) x = 0;
    const float y = static_cast<float>(li) * static_cast<float>(lineH);
    // A run gathers bits of one face, script and colour, with the spaces between their words;
    // it is cut where it would grow wider than a piece should be.
    const Bit* runBit = nullptr;
    float runX = 0, runW = 0;
    auto flush = [&] {
      if (!runBit || run.empty()) return;
      const char* script = scriptOf(*runBit);
      const Extent e = metrics.measure(runBit->face, px, script, run);
      const auto h = static_cast<float>(e.h);
      // Faces differ in height: every run sits on the line's middle.
      out.runs.push_back({runBit->face, script, run, runBit->color, runX,
                          y + (static_cast<float>(lineH) - h) / 2, static_cast<float>(e.w), h});
      run.clear();
      runBit = nullptr;
    };
    for (std::size_t k = l.first; k < l.first + l.count; ++k) {
      bool wordStart = k != l.first;
      for (std::size_t q = 0; q < words[k].bits.size(); ++q) {
        const Bit& b = words[k].bits[q];
        const float bw = bitW[firstBit[k] + q];
        const float gap = wordStart ? static_cast<float>(spaceW) : 0;
        const bool same = runBit && runBit->face == b.face && runBit->color == b.color &&
                          (b.face != kMain || runBit->cyrillic == b.cyrillic);
        if (!same || runW + gap + bw > kMaxRunWidth) {
          flush();
          runBit = &b;
          runX = x + gap;
          runW = 0;
        } else if (wordStart) {
          run += ' ';
          runW += gap;
        }
        run += b.text;
        runW += bw;
        x += gap + bw;
        wordStart = false;
      }
    }
    flush();
  }
  out.w = wrapW > 0 ? wrapW : maxW;
  out.h = static_cast<float>(lines.size()) * static_cast<float>(lineH);
  out.x0 = out.y0 = 0;
  out.x1 = out.w;
  out.y1 = out.h;
  for (const Run& r : out.runs) {
    out.x0 = std::min(out.x0, r.x);
    out.y0 = std::min(out.y0, r.y);
    out.x1 = std::max(out.x1, r.x + r.w);
    out.y1 = std::max(out.y1, r.y + r.h);
  }
  return out;
}

}  // namespace eng::text
