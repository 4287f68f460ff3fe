// What becomes of a recorded voice before it is kept: the silence before and after it cut off,
// its loudness matched to the pack's clips, and the result as a 16-bit PCM WAV file.
//
// Loudness is ITU-R BS.1770 integrated loudness, measured as the asset cook measures the pack's
// clips: mono, K-weighted (the standard's two filters, made for the clip's own rate), 400 ms
// blocks overlapping by 75 %, blocks under -70 LUFS dropped and then those more than 10 LU
// under the rest; a clip shorter than one block counts as one block with silence after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::recording {

// The level every kept voice is brought to, and the ceiling no sample may pass (dBFS).
constexpr double kTargetLufs = -18.0;
constexpr double kPeakCeilingDb = -1.0;

// The part of `x` that holds sound: from a little before the first 10 ms that rise above the
// silence to a little after the last, where silence lies well below the loudest 10 ms and under
// -45 dBFS at any rate. Sound that lasts under 40 ms with silence around it is a click and not
// counted (nor measured as the loudest). Empty (first == last) when nothing else rises above
// -45 dBFS: silence only.
struct Span {
  std::size_t first = 0, last = 0;
  bool empty() const { return first >= last; }
};
Span voiced(const std::vector<float>& x, int rate);

// Removes what lies under the voice's range (a high-pass at 50 Hz): a microphone's offset, and
// the offset stepping to another, become silence but for the step's short click.
void removeOffset(std::vector<float>& x, int rate);

// Integrated loudness in LUFS; -infinity for silence.
double loudness(const std::vector<float>& x, int rate);
// The highest absolute sample in dBFS; -infinity for silence.
double peakDb(const std::vector<float>& x);

// Brings `x` to kTargetLufs with no sample above kPeakCeilingDb: a gain, and where it would push
// peaks over the ceiling a look-ahead limiter that holds them under it (the gain then corrected
// for the loudness the limiter took). False for silence.
bool matchLoudness(std::vector<float>& x, int rate);

// The whole treatment of a take: the offset removed (removeOffset), trimmed to its voiced span with
// short fades at both ends, loudness matched. False (and `x` untouched) when it holds nothing but
// silence.
bool prepare(std::vector<float>& x, int rate);

// `x` as a mono 16-bit PCM WAV file.
std::string wavFile(const std::vector<float>& x, int rate);

}  // namespace eng::recording
