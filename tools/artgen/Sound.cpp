// Sound synthesis: the nine effects and the music loop, written as mono 16-bit WAV (the
// desktop's: no decoder to load or keep) or Ogg Vorbis (the browser's, small to download).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <sndfile.h>

#include "Art.h"

namespace artgen {

namespace {

// Synthesises every clip in memory as doubles and writes each one as a WAV file under
// outDir/sound. A clip function allocates a silent buffer, mixes layers into it with addTone and
// addNoise, and ends with normalise. Because layers only add and may pass 1.0 on the way, the
// level is set once, after the last layer. writeSounds then fades the effects, leaves the music
// loop unfaded, and returns a manifest line for each file written. Times are in seconds until
// samples turns them into frame counts at kRate.
constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;

using Buffer = std::vector<double>;

// Rounds to the nearest frame, so a product that lands just under a whole number does not lose
// one: 0.07 s gives 3087. The argument must not be negative, because the result is unsigned.
std::size_t samples(double seconds) {
  return static_cast<std::size_t>(std::llround(seconds * kRate));
}

// Equal temperament around note 69 = 440 Hz, with 12 steps to the octave: 57 gives 220 Hz and 81
// gives 880 Hz.
double noteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

enum class Wave { Sine, Triangle, Brass, Bell };

// Band-limited by construction (a few harmonics only), so nothing aliases.
double waveAt(Wave w, double phase) {
  // The highest harmonic must stay below kRate / 2 = 22050 Hz. Brass goes up to the 8th, so its
  // pitch has to stay under about 2756 Hz; the highest used here, 2230 Hz, reaches 17840 Hz.
  switch (w) {
    case Wave::Sine:
      return std::sin(phase);
    case Wave::Triangle:
      // Odd harmonics with alternating signs and 1/h² weights. At the crest they add up to 1 + 1/9
      // + 1/25 = 1.151, and the factor 0.8 brings that to about 0.92.
      return (std::sin(phase) - std::sin(3 * phase) / 9 + std::sin(5 * phase) / 25) * 0.8;
    case Wave::Brass: {
      double v = 0;
      for (int h = 1; h <= 8; ++h) v += std::sin(h * phase) / h;
      return v * 0.55;
    }
    case Wave::Bell:
      // The 3.01 partial is slightly out of tune and does not repeat every 2 pi. The phase passed
      // in must therefore keep growing; reducing it modulo 2 pi would make this partial jump.
      return std::sin(phase) * 0.7 + std::sin(2.0 * phase) * 0.2 + std::sin(3.01 * phase) * 0.1;
  }
  return 0;
}

// Parameters of one addTone call. Callers name just the fields they change, in declaration order
// as designated initialisers require, so reordering the fields breaks those calls.
struct Tone {
  double start = 0;     // seconds
  double length = 0.3;  // seconds of sound after the start
  double hz = 440;
  double hzEnd = 0;  // > 0: exponential glide towards this
  double amp = 0.5;
  double attack = 0.005;
  double decay = 0.2;  // time constant of the exponential decay; 0 = hold
  double vibrato = 0;  // depth in semitones
  Wave wave = Wave::Sine;
};

// Adds a tone. With `wrap` the buffer is a loop and the tail continues at its start.
void addTone(Buffer& buf, const Tone& t, bool wrap = false) {
  // Without wrap, whatever runs past the end of the buffer is dropped. With wrap the index is
  // taken modulo the size, so the buffer must not be empty.
  const std::size_t n = samples(t.length);
  const std::size_t first = samples(t.start);
  // The last 20 ms ramp down to zero because the exponential decay never gets there by itself.
  // Short tones use a quarter of their length instead: 0.05 s releases over 0.0125 s.
  const double release = std::min(0.02, t.length / 4);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t at = first + i;
    if (wrap) {
      at %= buf.size();
    } else if (at >= buf.size()) {
      break;
    }
    const double time = static_cast<double>(i) / kRate;
    // The lower bound on attack prevents a division by zero when it is 0.
    double env = std::min(1.0, time / std::max(t.attack, 1e-4));
    if (t.decay > 0) env *= std::exp(-time / t.decay);
    const double left = t.length - time;
    if (left < release) env *= left / release;
    double hz = t.hz;
    // The glide is even in pitch, not in Hz: halfway from 1500 to 900 Hz the tone is at their
    // geometric mean, about 1162 Hz.
    if (t.hzEnd > 0) hz = t.hz * std::pow(t.hzEnd / t.hz, time / t.length);
    // The pitch sways 5.5 times a second by up to t.vibrato semitones either way; a depth of 0.12
    // is about 0.7 % in frequency.
    if (t.vibrato > 0) hz *= std::pow(2.0, t.vibrato / 12 * std::sin(2 * kPi * 5.5 * time));
    // Phase is summed step by step because hz can change with each sample. Computing it as hz *
    // time would bend the pitch wrongly during glides and vibrato.
    phase += 2 * kPi * hz / kRate;
    buf[at] += t.amp * env * waveAt(t.wave, phase);
  }
}

// Noise through a one-pole low-pass whose cut-off glides from cutStart to cutEnd (Hz).
void addNoise(Buffer& buf, double start, double length, double amp, double attack, double decay,
              double cutStart, double cutEnd, std::uint64_t seed, bool highPass = false) {
  // Every call starts its own generator from seed, so the noise of one layer does not depend on
  // the layers mixed before it. Unlike addTone, this needs decay and both cut-offs above zero,
  // since each is used as a divisor or in a ratio.
  Rng rng(seed);
  const std::size_t n = samples(length);
  const std::size_t first = samples(start);
  double lp = 0;
  for (std::size_t i = 0; i < n && first + i < buf.size(); ++i) {
    const double time = static_cast<double>(i) / kRate;
    const double cut = cutStart * std::pow(cutEnd / cutStart, time / length);
    // Converts the cut-off to the filter's step towards each new input: 6000 Hz gives about 0.57,
    // 150 Hz about 0.02. A smaller step smooths more.
    const double a = 1 - std::exp(-2 * kPi * cut / kRate);
    const double white = rng.range(-1, 1);
    lp += a * (white - lp);
    double env = std::min(1.0, time / std::max(attack, 1e-4)) * std::exp(-time / decay);
    const double left = length - time;
    // The release is a fixed 10 ms, so a burst of 10 ms, as in clickSound, fades over its whole
    // length.
    if (left < 0.01) env *= left / 0.01;
    // Subtracting the low-passed signal from the white noise leaves the part above the cut-off, so
    // one filter serves both modes.
    buf[first + i] += amp * env * (highPass ? white - lp : lp);
  }
}

// Scales by the largest absolute sample, so that sample ends up at peak and the balance between
// layers is kept. A silent buffer is left alone, as there is nothing to divide by.
void normalise(Buffer& buf, double peak) {
  double m = 0;
  for (double v : buf) m = std::max(m, std::abs(v));
  if (m <= 0) return;
  for (double& v : buf) v *= peak / m;
}

// Short fades so a one-shot never starts or stops with a click.
void fadeEdges(Buffer& buf) {
  // The fades take 44 and 529 samples, but never more than a quarter of the buffer each, so they
  // cannot overlap. For an empty buffer both counts are 0 and neither loop runs.
  const std::size_t in = std::min(buf.size() / 4, samples(0.001));
  const std::size_t out = std::min(buf.size() / 4, samples(0.012));
  for (std::size_t i = 0; i < in; ++i) buf[i] *= static_cast<double>(i) / static_cast<double>(in);
  for (std::size_t i = 0; i < out; ++i)
    buf[buf.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
}

// Through libsndfile, which the game reads them with. Mono; Ogg Vorbis as VBR: the effects
// and the music are soft synthesised tones, and the browser's data budget is tight.
constexpr double kVorbisQuality = 0.5;  // libsndfile's scale, 0 (smallest) to 1 (best)

struct CloseSoundFile {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

bool writeClip(const std::string& path, const Buffer& buf, SoundFormat format) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = format == SoundFormat::Ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                                           : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, CloseSoundFile> f(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!f) {
    std::fprintf(stderr, "artgen: %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  if (format == SoundFormat::Ogg) {
    double quality = kVorbisQuality;
    sf_command(f.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  std::vector<double> clamped(buf.size());
  std::transform(buf.begin(), buf.end(), clamped.begin(),
                 [](double v) { return std::clamp(v, -1.0, 1.0); });
  const auto frames = static_cast<sf_count_t>(clamped.size());
  if (sf_writef_double(f.get(), clamped.data(), frames) != frames) {
    std::fprintf(stderr, "artgen: %s: %s\n", path.c_str(), sf_strerror(f.get()));
    return false;
  }
  return sf_close(f.release()) == 0;
}

double peakOf(const Buffer& buf) {
  double m = 0;
  for (double v : buf) m = std::max(m, std::abs(std::clamp(v, -1.0, 1.0)));
  return m;
}

double rmsOf(const Buffer& buf) {
  double sum = 0;
  for (double v : buf) sum += v * v;
  return buf.empty() ? 0 : std::sqrt(sum / static_cast<double>(buf.size()));
}

std::string fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

Buffer clickSound() {
  Buffer b(samples(0.07), 0);
  addTone(b,
          {.length = 0.06, .hz = 1500, .hzEnd = 900, .amp = 0.6, .attack = 0.0005, .decay = 0.014});
  addTone(b, {.length = 0.05, .hz = 3000, .amp = 0.15, .attack = 0.0005, .decay = 0.006});
  addNoise(b, 0, 0.01, 0.3, 0.0003, 0.003, 6000, 3000, 1);
  normalise(b, 0.7);
  return b;
}

Buffer landSound() {
  Buffer b(samples(0.12), 0);
  addTone(b,
          {.length = 0.11, .hz = 240, .hzEnd = 140, .amp = 0.7, .attack = 0.002, .decay = 0.035});
  addTone(b, {.length = 0.04,
              .hz = 2100,
              .amp = 0.12,
              .attack = 0.0005,
              .decay = 0.008,
              .wave = Wave::Triangle});
  normalise(b, 0.45);
  return b;
}

Buffer bombSound() {
  Buffer b(samples(1.1), 0);
  // The noise fills the whole buffer while its cut-off sinks from 3500 to 150 Hz, so the burst
  // grows duller as it fades. The tone below adds the falling bass, and the short high-passed
  // burst the crack at the start.
  addNoise(b, 0, 1.1, 1.0, 0.002, 0.22, 3500, 150, 3);
  addTone(b, {.length = 0.9, .hz = 90, .hzEnd = 32, .amp = 0.8, .attack = 0.003, .decay = 0.3});
  addNoise(b, 0, 0.05, 0.4, 0.0005, 0.015, 9000, 4000, 4, true);
  normalise(b, 0.95);
  return b;
}

Buffer zapSound(bool cross) {
  // The cross variant needs the longer buffer because its rising sweep ends at 0.06 + 0.5 = 0.56
  // s, which would be cut off at 0.5 s.
  Buffer b(samples(cross ? 0.7 : 0.5), 0);
  addTone(b, {.length = 0.45,
              .hz = 2200,
              .hzEnd = 260,
              .amp = 0.5,
              .attack = 0.002,
              .decay = 0.16,
              .wave = Wave::Brass});
  // Nearly the same sweep as above, 30 Hz higher at the start and 10 Hz lower at the end, so the
  // two beat against each other.
  addTone(b, {.length = 0.45,
              .hz = 2230,
              .hzEnd = 250,
              .amp = 0.3,
              .attack = 0.002,
              .decay = 0.16,
              .wave = Wave::Brass});
  addNoise(b, 0, 0.3, 0.25, 0.002, 0.08, 8000, 2000, 5, true);
  if (cross) {
    addTone(b, {.start = 0.06,
                .length = 0.5,
                .hz = 280,
                .hzEnd = 1700,
                .amp = 0.45,
                .attack = 0.004,
                .decay = 0.2,
                .wave = Wave::Brass});
    addTone(b, {.length = 0.5, .hz = 110, .hzEnd = 45, .amp = 0.6, .attack = 0.003, .decay = 0.15});
  }
  normalise(b, 0.85);
  return b;
}

Buffer chimeSound() {
  Buffer b(samples(0.9), 0);
  Rng rng(6);
  const double ratios[5] = {1.0, 2.76, 5.40, 8.93, 4.1};
  for (int k = 0; k < 3; ++k) {
    const double base = 1100 * std::pow(1.26, k);
    for (double r : ratios) {
      // The initialisers are evaluated in order, so each partial draws its start first and its
      // decay second; another draw in between would change all later partials. The last tone ends
      // by about 0.07 + 0.01 + 0.8 = 0.88 s, inside the buffer.
      addTone(b, {.start = 0.035 * k + rng.range(0, 0.01),
                  .length = 0.8,
                  .hz = base * r,
                  .amp = 0.3 / r,
                  .attack = 0.001,
                  .decay = rng.range(0.12, 0.3)});
    }
  }
  addNoise(b, 0, 0.12, 0.5, 0.0005, 0.03, 12000, 6000, 7, true);
  normalise(b, 0.8);
  return b;
}

Buffer fanfareSound() {
  Buffer b(samples(1.5), 0);
  const int notes[4] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    addTone(b, {.start = 0.12 * i,
                .length = last ? 1.0 : 0.2,
                .hz = noteHz(notes[i]),
                .amp = 0.35,
                .attack = 0.012,
                .decay = last ? 0.6 : 0.12,
                .vibrato = last ? 0.12 : 0,
                .wave = Wave::Brass});
  }
  for (int n : {60, 64, 67}) {
    // The chord enters at 0.36 s, together with the fourth melody note (0.12 * 3), and so does the
    // noise burst below.
    addTone(b, {.start = 0.36,
                .length = 1.0,
                .hz = noteHz(n),
                .amp = 0.18,
                .attack = 0.03,
                .decay = 0.5,
                .wave = Wave::Brass});
  }
  addNoise(b, 0.36, 0.3, 0.2, 0.001, 0.06, 12000, 8000, 8, true);
  normalise(b, 0.9);
  return b;
}

Buffer failSound() {
  Buffer b(samples(1.7), 0);
  const int notes[4] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    addTone(b, {.start = 0.3 * i,
                .length = last ? 0.8 : 0.32,
                .hz = noteHz(notes[i]),
                .hzEnd = last ? noteHz(62) : 0,
                .amp = 0.5,
                .attack = 0.015,
                .decay = last ? 0.5 : 0.25,
                .vibrato = 0.15,
                .wave = Wave::Triangle});
    addTone(b, {.start = 0.3 * i,
                .length = last ? 0.8 : 0.32,
                .hz = noteHz(notes[i] - 12),
                .amp = 0.25,
                .attack = 0.015,
                .decay = 0.3,
                .wave = Wave::Sine});
  }
  normalise(b, 0.65);  // a long, dense phrase: a lower peak keeps it as loud as the rest
  return b;
}

Buffer completeSound() {
  Buffer b(samples(1.6), 0);
  const int notes[6] = {72, 76, 79, 84, 88, 91};
  for (int i = 0; i < 6; ++i) {
    addTone(b, {.start = 0.09 * i,
                .length = 1.6 - 0.09 * i,
                .hz = noteHz(notes[i]),
                .amp = 0.3,
                .attack = 0.002,
                .decay = i == 5 ? 0.5 : 0.3,
                .wave = Wave::Bell});
  }
  addTone(b, {.start = 0.45,
              .length = 1.1,
              .hz = noteHz(60),
              .amp = 0.25,
              .attack = 0.01,
              .decay = 0.5,
              .wave = Wave::Triangle});
  addNoise(b, 0.45, 0.4, 0.18, 0.001, 0.1, 14000, 9000, 9, true);
  normalise(b, 0.9);
  return b;
}

// 16 bars at 96 beats a minute: exactly 40 s. Every note is written into a circular buffer,
// so tails that run past the end continue at the start and the loop joins without a seam.
Buffer music() {
  const double beat = 60.0 / 96.0;
  const double bar = 4 * beat;
  Buffer b(samples(16 * bar), 0);
  // A minor: Am, F, C, G.
  const int roots[4] = {57, 53, 60, 55};
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}};
  Rng rng(42);
  for (int m = 0; m < 16; ++m) {
    const int c = m % 4;
    const double t0 = m * bar;
    for (int k = 0; k < 3; ++k) {
      // Two copies detuned by 0.2 % each way beat slowly: 220 Hz becomes 219.56 and 220.44 Hz,
      // under one beat a second. Each lasts 1.4 bars, so chords overlap, and the final one runs 1
      // s into the start of the loop.
      for (double detune : {0.998, 1.002}) {
        addTone(b,
                {.start = t0,
                 .length = bar * 1.4,
                 .hz = noteHz(chords[c][k]) * detune,
                 .amp = 0.05,
                 .attack = 0.5,
                 .decay = 2.2,
                 .wave = Wave::Triangle},
                true);
      }
    }
    for (int hit = 0; hit < 2; ++hit) {
      addTone(b,
              {.start = t0 + hit * 2 * beat,
               .length = beat * 1.8,
               .hz = noteHz(roots[c] - 24),
               .amp = 0.22,
               .attack = 0.01,
               .decay = 0.6,
               .wave = Wave::Triangle},
              true);
    }
    // Arpeggio in eighths, climbing higher in the second half.
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e) {
      const int octave = (m >= 8 && e >= 4) ? 24 : 12;
      addTone(b,
              {.start = t0 + e * beat / 2,
               .length = 1.0,
               .hz = noteHz(chords[c][pattern[e]] + octave),
               .amp = 0.06,
               .attack = 0.003,
               .decay = 0.25,
               .wave = Wave::Bell},
              true);
    }
    // Soft shaker on the off-beats.
    for (int e = 0; e < 4; ++e) {
      // addNoise cannot wrap, so the hit is made in a buffer of its own and mixed in with a
      // circular index. The seeds run from 100 to 163, a different one for each hit.
      Buffer hat(samples(0.06), 0);
      addNoise(hat, 0, 0.06, 0.05, 0.002, 0.015, 9000, 7000,
               static_cast<std::uint64_t>(100 + m * 4 + e), true);
      const std::size_t at = samples(t0 + e * beat + beat / 2);
      for (std::size_t i = 0; i < hat.size(); ++i) b[(at + i) % b.size()] += hat[i];
    }
  }
  // A pentatonic melody over bars 5-8 and 13-16.
  const int scale[5] = {69, 72, 74, 76, 79};
  for (int m : {4, 5, 6, 7, 12, 13, 14, 15}) {
    double t = m * bar;
    int idx = rng.below(5);
    // The small margin stops rounding in the summed t from starting an extra note on the bar line.
    // A two-beat note may begin on the last beat and ring into the next bar, which still starts at
    // its own m * bar.
    while (t < (m + 1) * bar - 1e-9) {
      const double len = (rng.below(3) == 0 ? 2 : 1) * beat;
      // Moves at most one scale step up or down per note, and the clamp holds the walk at the ends
      // of the scale.
      idx = std::clamp(idx + rng.below(3) - 1, 0, 4);
      addTone(b,
              {.start = t,
               .length = len * 1.6,
               .hz = noteHz(scale[idx] + 12),
               .amp = 0.12,
               .attack = 0.01,
               .decay = 0.45,
               .vibrato = 0.08,
               .wave = Wave::Bell},
              true);
      t += len;
    }
  }
  normalise(b, 0.8);
  return b;
}

}  // namespace

std::vector<std::string> writeSounds(const std::string& outDir, SoundFormat format) {
  const std::string ext = format == SoundFormat::Ogg ? "ogg" : "wav";
  const std::string other = format == SoundFormat::Ogg ? ".wav" : ".ogg";
  std::vector<std::string> lines;
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(outDir) / "sound";
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::vector<std::pair<std::string, Buffer>> clips;
  clips.emplace_back("effect_1." + ext, clickSound());
  clips.emplace_back("effect_2." + ext, landSound());
  clips.emplace_back("effect_3." + ext, bombSound());
  clips.emplace_back("effect_4." + ext, zapSound(false));
  clips.emplace_back("effect_5." + ext, zapSound(true));
  clips.emplace_back("effect_6." + ext, chimeSound());
  clips.emplace_back("effect_7." + ext, fanfareSound());
  clips.emplace_back("effect_8." + ext, failSound());
  clips.emplace_back("effect_9." + ext, completeSound());
  for (auto& [name, buf] : clips) fadeEdges(buf);
  clips.emplace_back("music." + ext, music());
  for (const auto& [name, buf] : clips) {
    const std::string rel = "sound/" + name;
    if (!writeClip((dir / name).string(), buf, format)) {
      std::fprintf(stderr, "artgen: cannot write %s\n", rel.c_str());
      continue;
    }
    // Only one format in a folder: the game names one, the packaging takes the folder.
    fs::remove(dir / fs::path(name).replace_extension(other), ec);
    // The source's own figures, for a check of what the encoder kept.
    lines.push_back(ext + " " + rel + " " + std::to_string(kRate) + " 1 " +
                    std::to_string(buf.size()) + " " + fixed(peakOf(buf)) + " " +
                    fixed(rmsOf(buf)));
  }
  return lines;
}

}  // namespace artgen
