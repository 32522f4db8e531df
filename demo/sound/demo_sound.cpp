// demo_sound: synthesises the demo game's music and voice and writes them as the engine reads
// them.
//
//   demo_sound OUT_DIR
//
// bgm_intro.ogg   2 s: a rising arpeggio over a held C major chord, Ogg Vorbis, stereo
// bgm_loop.ogg    8 s: C - Am - F - G, a bass line, the chords and a small melody, made to
//                 follow itself without a seam
// voice_hello.wav 1.3 s: a sung phrase of five notes with a vowel-like tone, 16-bit mono PCM
//
// Everything is computed here: no sound comes from elsewhere.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Stereo {
  std::vector<float> left, right;
  // Notes that ring past the end come round to the start, so that the sound can follow itself.
  bool wraps = false;
  explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
  size_t frames() const { return left.size(); }
};

double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A soft plucked tone: a few harmonics under an attack-decay envelope.
void pluck(Stereo& out, double start_s, double length_s, int midi, double level, double pan) {
  const double hz = note_hz(midi);
  const size_t first = static_cast<size_t>(start_s * kRate);
  const size_t count = static_cast<size_t>(length_s * kRate);
  for (size_t i = 0; i < count; ++i) {
    size_t at = first + i;
    if (at >= out.frames()) {
      if (!out.wraps) break;
      at %= out.frames();
    }
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.01);
    const double release = std::min(1.0, (length_s - t) / 0.05);
    const double env = attack * release * std::exp(-2.5 * t / length_s);
    const double s = std::sin(2 * kPi * hz * t) + 0.35 * std::sin(4 * kPi * hz * t) +
                     0.12 * std::sin(6 * kPi * hz * t);
    const double v = level * env * s;
    out.left[at] += static_cast<float>(v * (1.0 - pan));
    out.right[at] += static_cast<float>(v * (1.0 + pan));
  }
}

void chord(Stereo& out, double start_s, double length_s, std::initializer_list<int> notes,
           double level) {
  double pan = -0.3;
  for (const int n : notes) {
    pluck(out, start_s, length_s, n, level, pan);
    pan += 0.3;
  }
}

Stereo intro() {
  Stereo s(2 * kRate);
  chord(s, 0.0, 2.0, {48, 55, 64}, 0.08);
  const int arpeggio[] = {60, 64, 67, 72, 76, 79, 84, 79};
  for (int i = 0; i < 8; ++i) pluck(s, i * 0.25, 0.4, arpeggio[i], 0.12, (i % 2) ? 0.4 : -0.4);
  return s;
}

Stereo loop() {
  Stereo s(8 * kRate);
  s.wraps = true;
  // C, Am, F, G: two seconds each.
  const int roots[] = {48, 45, 41, 43};
  const std::initializer_list<int> chords[] = {
      {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int melody[] = {72, 74, 76, 79, 76, 72, 69, 72, 69, 72, 74, 72, 71, 74, 79, 74};
  for (int bar = 0; bar < 4; ++bar) {
    const double at = bar * 2.0;
    pluck(s, at, 0.95, roots[bar], 0.16, 0.0);
    pluck(s, at + 1.0, 0.95, roots[bar] + 7, 0.12, 0.0);
    chord(s, at, 1.9, chords[bar], 0.06);
    for (int k = 0; k < 4; ++k) {
      pluck(s, at + k * 0.5, 0.45, melody[bar * 4 + k], 0.1, 0.25);
    }
  }
  return s;
}

// A voice-like phrase: a sawtooth through two resonances that glide like vowels.
std::vector<int16_t> voice() {
  const size_t frames = static_cast<size_t>(1.3 * kRate);
  std::vector<int16_t> out(frames);
  const int notes[] = {67, 69, 71, 69, 64};
  double phase = 0.0;
  double low1 = 0.0, band1 = 0.0, low2 = 0.0, band2 = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int k = std::min(4, static_cast<int>(t / 0.26));
    const double hz = note_hz(notes[k]) * (1.0 + 0.01 * std::sin(2 * kPi * 5.5 * t));
    phase += hz / kRate;
    phase -= std::floor(phase);
    const double saw = 2.0 * phase - 1.0;
    // "a" to "i" and back: the first two formants move with the syllables.
    const double w = 0.5 + 0.5 * std::sin(2 * kPi * t / 0.52);
    const double f1 = 700.0 - 400.0 * w;
    const double f2 = 1200.0 + 1100.0 * w;
    const double q = 0.12;
    auto resonate = [&](double f, double in, double& low, double& band) {
      const double c = 2.0 * std::sin(kPi * f / kRate);
      low += c * band;
      const double high = in - low - q * band;
      band += c * high;
      return band;
    };
    const double v = resonate(f1, saw, low1, band1) + 0.6 * resonate(f2, saw, low2, band2);
    const double env = std::min({1.0, t / 0.03, (1.3 - t) / 0.15});
    out[i] = static_cast<int16_t>(std::clamp(v * env * 2500.0, -32767.0, 32767.0));
  }
  return out;
}

void put_le(std::FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

bool write_wav(const std::string& path, const std::vector<int16_t>& mono) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t data = static_cast<uint32_t>(mono.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  put_le(f, 36 + data, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put_le(f, 16, 4);
  put_le(f, 1, 2);  // PCM
  put_le(f, 1, 2);  // mono
  put_le(f, kRate, 4);
  put_le(f, kRate * 2, 4);
  put_le(f, 2, 2);
  put_le(f, 16, 2);
  std::fwrite("data", 1, 4, f);
  put_le(f, data, 4);
  for (const int16_t s : mono) put_le(f, static_cast<uint16_t>(s), 2);
  return std::fclose(f) == 0;
}

bool write_pages(std::FILE* f, ogg_stream_state& os, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    if (std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) !=
            static_cast<size_t>(page.header_len) ||
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) !=
            static_cast<size_t>(page.body_len)) {
      return false;
    }
  }
  return true;
}

bool write_ogg(const std::string& path, const Stereo& s, int serial) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.3f) != 0) {
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "demo_sound");
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  bool ok = write_pages(f, os, true);
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        ok = write_pages(f, os, false) && ok;
      }
    }
  };
  constexpr size_t kChunk = 1024;
  for (size_t at = 0; at < s.frames(); at += kChunk) {
    const size_t n = std::min(kChunk, s.frames() - at);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    std::copy_n(s.left.begin() + static_cast<ptrdiff_t>(at), n, buffer[0]);
    std::copy_n(s.right.begin() + static_cast<ptrdiff_t>(at), n, buffer[1]);
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  ok = write_pages(f, os, true) && ok;
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_sound OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // Fixed serial numbers: the same build makes the same files.
  const bool ok = write_ogg(dir + "/bgm_intro.ogg", intro(), 0x7651) &&
                  write_ogg(dir + "/bgm_loop.ogg", loop(), 0x7652) &&
                  write_wav(dir + "/voice_hello.wav", voice());
  if (!ok) {
    std::fprintf(stderr, "demo_sound: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
