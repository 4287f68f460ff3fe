// What reading a JSON document holds at its peak, for documents built to multiply: deep long keys
// above many numbers (each number once held a copy of its whole path), containers as small as
// they can be written, and the same through the preferences and the settings, which read files a
// player's machine holds. The heap is counted by this program's own operator new.
#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "platform/engine/effect_log.h"
#include "platform/storage/json.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings.h"
#include "support/fixture.h"

namespace {
std::atomic<std::size_t> gHeld{0}, gPeak{0};
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const std::size_t held = gHeld += malloc_usable_size(p);
  for (std::size_t peak = gPeak; held > peak && !gPeak.compare_exchange_weak(peak, held);) {
  }
  return p;
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  if (!p) return;
  gHeld -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {

// The most the heap held above what it held before, while `run` ran.
std::size_t peakOf(const std::function<void()>& run) {
  gPeak = gHeld.load();
  const std::size_t before = gHeld;
  run();
  return gPeak - before;
}

// An object nested `depth` deep under keys of `keyLength` letters, holding numbers "1.5" up to
// about `bytes` in all.
std::string deepNumbers(int depth, std::size_t keyLength, std::size_t bytes) {
  std::string s;
  for (int i = 0; i < depth; ++i)
    s += "{\"" + std::string(keyLength, static_cast<char>('a' + i % 26)) + "\":";
  s += "{";
  for (int i = 0; s.size() + 2 * static_cast<std::size_t>(depth) < bytes; ++i)
    s += (i ? ",\"" : "\"") + std::to_string(i) + "\":1.5";
  s += "}" + std::string(static_cast<std::size_t>(depth), '}');
  return s;
}

// `unit` over and over, comma-separated, in an array of about `bytes`.
std::string repeated(const std::string& unit, std::size_t bytes) {
  std::string s = "[" + unit;
  while (s.size() + unit.size() + 2 < bytes) s += "," + unit;
  return s + "]";
}

TEST(JsonMemory, PeakStaysWithinAFewTimesTheDocument) {
  constexpr std::size_t kMiB = 1 << 20;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"deep long keys over numbers", deepNumbers(120, 2000, 300 * 1024)},
      {"deep long keys over many numbers", deepNumbers(120, 2000, 7 * kMiB)},
      {"floating-point numbers", repeated("1.5", 7 * kMiB)},
      {"integers", repeated("0", 7 * kMiB)},
      {"empty objects", repeated("{}", 7 * kMiB)},
      {"empty arrays", repeated("[]", 7 * kMiB)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t peak = peakOf([&] {
      std::string error;
      auto doc = eng::JsonDoc::parse(c.text, error);
      ASSERT_TRUE(doc) << error;
    });
    std::printf("%-34s %8.2f MiB read, peak %8.2f MiB (%.1f times)\n", c.name,
                static_cast<double>(c.text.size()) / kMiB, static_cast<double>(peak) / kMiB,
                static_cast<double>(peak) / static_cast<double>(c.text.size()));
    EXPECT_LT(peak, 40 * c.text.size());
  }
}

TEST(JsonMemory, PreferencesAndSettingsReadDeepKeysOnce) {
  support::TempDir dir;
  const std::string text = deepNumbers(120, 2000, 300 * 1024);
  const auto file = dir.path / "deep.json";
  std::ofstream(file) << text;
  eng::SilentLog log;
  const std::size_t prefs = peakOf([&] { eng::FilePrefs p(file, log); });
  std::string error;
  eng::Settings s;
  const std::size_t settings = peakOf([&] { ASSERT_TRUE(s.load(file, error)) << error; });
  EXPECT_LT(prefs, 40 * text.size());
  EXPECT_LT(settings, 40 * text.size());
  std::string key;
  for (int i = 0; i < 120; ++i) key += std::string(2000, static_cast<char>('a' + i % 26)) + ".";
  EXPECT_EQ(s.get(key + "7"), "1.5");
}

}  // namespace
