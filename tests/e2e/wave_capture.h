#pragma once
// What the program played, read back from the capture file of the test
// sound configuration (tone_capture.conf: ALSA's file plugin writes a WAV
// file), and the tones found in it by their zero crossings.
//
// A tone shows as a run of zero crossings at an even spacing of half its
// period; its pitch is the number of half periods over the time between its
// first and last crossing, which is exact to a small fraction of a percent
// even over a few hundred crossings. Where one tone gives way to the next
// the spacing changes; the boundary is put halfway between the last crossing
// of the one and the first of the other. The first tone starts at the first
// sample and the last one ends at the last, so a capture of a single tone
// gives its length to the sample.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace wave {

struct Capture {
  unsigned rate = 0;
  std::vector<std::int16_t> samples;  // mono
  double seconds() const { return rate == 0 ? 0 : static_cast<double>(samples.size()) / rate; }
};

// The capture as far as it has been written; nothing while the header is
// not complete or the format is not mono 16-bit. The sizes in the header
// are not trusted: the program may not have closed the file yet.
inline std::optional<Capture> readCapture(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto number = [&](std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return std::nullopt;
  Capture capture;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id(bytes.data() + at, 4);
    const std::size_t size = number(at + 4, 4);
    at += 8;
    if (id == "fmt ") {
      if (at + 16 > bytes.size() || number(at + 2, 2) != 1 || number(at + 14, 2) != 16) {
        return std::nullopt;
      }
      capture.rate = number(at + 4, 4);
    } else if (id == "data") {
      if (capture.rate == 0) return std::nullopt;
      for (std::size_t i = at; i + 2 <= bytes.size(); i += 2) {
        capture.samples.push_back(static_cast<std::int16_t>(number(i, 2)));
      }
      return capture;
    }
    at += size;
  }
  return std::nullopt;
}

struct Tone {
  double startSeconds = 0;
  double lengthSeconds = 0;
  double pitchHz = 0;
};

inline std::vector<Tone> findTones(const Capture& capture) {
  const std::vector<std::int16_t>& s = capture.samples;
  std::vector<double> crossings;  // in samples, interpolated
  for (std::size_t i = 1; i < s.size(); ++i) {
    if ((s[i - 1] > 0) != (s[i] > 0)) {
      crossings.push_back(static_cast<double>(i - 1) + s[i - 1] / static_cast<double>(s[i - 1] - s[i]));
    }
  }
  struct Run {
    std::size_t first;  // index of the first crossing
    std::size_t last;
  };
  std::vector<Run> runs;
  for (std::size_t k = 0; k + 1 < crossings.size();) {
    Run run{k, k + 1};
    double spacing = crossings[k + 1] - crossings[k];
    while (run.last + 1 < crossings.size()) {
      const double next = crossings[run.last + 1] - crossings[run.last];
      if (std::abs(next - spacing) > std::max(1.5, 0.05 * spacing)) break;
      ++run.last;
      spacing = (crossings[run.last] - crossings[run.first]) / static_cast<double>(run.last - run.first);
    }
    // The crossing interval that spans a change of tone forms no run.
    if (run.last - run.first >= 4) runs.push_back(run);
    k = run.last;
  }
  std::vector<Tone> tones;
  const double rate = capture.rate;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const double first = crossings[runs[r].first];
    const double last = crossings[runs[r].last];
    const double start = r == 0 ? 0 : (crossings[runs[r - 1].last] + first) / 2;
    const double end = r + 1 == runs.size() ? static_cast<double>(s.size()) : (last + crossings[runs[r + 1].first]) / 2;
    const double halfPeriods = static_cast<double>(runs[r].last - runs[r].first);
    tones.push_back(Tone{start / rate, (end - start) / rate, halfPeriods / 2 / ((last - first) / rate)});
  }
  return tones;
}

}  // namespace wave
