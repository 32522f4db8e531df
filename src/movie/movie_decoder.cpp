/*
 * Decodes one movie file with FFmpeg, on demand. open checks the sizes and opens the file with
 * only the file protocol and the listed demuxers allowed. It picks the best picture stream and, if
 * usable, a sound stream resampled to 44100 Hz 16-bit stereo, and installs the contexts into c_
 * only when every step succeeds. advance calls pump repeatedly: pump reads one packet, then
 * take_pictures scales frames to BGR and queues them with a time, and take_audio appends converted
 * sound to the caller's buffer. Both takers share one AVFrame and unref it after each use.
 */
#include "movie/movie_decoder.h"

#include <algorithm>

#include "common/host_path.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vostel {
namespace {

constexpr int32_t kOutRate = 44100;
constexpr int64_t kOutFrameBytes = 4;  // 16-bit stereo
// Sound is decoded this far ahead of the picture, so that the ring is written before it plays.
constexpr int64_t kAudioLeadMs = 300;
// Bounds on one advance and on the pictures waiting their turn, so that a hostile file costs a
// bounded time and memory per frame.
constexpr int kMaxPacketsPerAdvance = 2048;
constexpr size_t kMaxQueued = 16;
// A file that keeps failing to decode is given up after this many errors.
constexpr int kMaxErrors = 64;
// The gap one picture may leave before the next; a time stamp further on is brought closer, so a
// forged stamp cannot hold a wait for hours.
constexpr int64_t kMaxGapMs = 10000;
// The cap on samples in one decoded sound frame; a converter estimate above four times this is
// refused too.
constexpr int kMaxSamplesPerFrame = 1 << 18;

}  // namespace

struct MovieDecoder::Codecs {
  // Also runs on a partly built Codecs, when open returns early and its local unique_ptr drops it.
  // Each FFmpeg free call here accepts a null context.
  ~Codecs() {
    sws_freeContext(scale);
    swr_free(&resample);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
  }

  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* scale = nullptr;
  SwrContext* resample = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int video_index = -1;
  int audio_index = -1;
  int64_t video_start = 0;
  // Replaced in open by the picture stream's own time base.
  AVRational video_base{1, 1000};
  int32_t out_width = 0;
  int32_t out_height = 0;
};

namespace {

// The caller only ever sees null or a context that is opened and ready; a failure in between frees
// the context.
AVCodecContext* open_decoder(const AVStream& stream, const AVCodec* codec) {
  if (!codec) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return nullptr;
  if (avcodec_parameters_to_context(ctx, stream.codecpar) < 0 ||
      avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

bool side_fits(int32_t side) { return side >= 1 && side <= kMovieMaxSide; }

// The sound of the file as the device plays it; false when the stream is of no use (the movie
// then plays silent).
bool open_sound(MovieDecoder::Codecs& c) {
  const AVCodec* codec = nullptr;
  // Passing the picture stream as the related stream makes FFmpeg prefer sound that belongs with
  // it.
  const int index = av_find_best_stream(c.format, AVMEDIA_TYPE_AUDIO, -1, c.video_index, &codec, 0);
  if (index < 0) return false;
  c.audio = open_decoder(*c.format->streams[index], codec);
  if (!c.audio) return false;
  const int channels = c.audio->ch_layout.nb_channels;
  // Counts or rates outside these bounds make the movie play silent instead of failing.
  if (channels < 1 || channels > 8 || c.audio->sample_rate < 1000 ||
      c.audio->sample_rate > 192000) {
    avcodec_free_context(&c.audio);
    return false;
  }
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // The converter is fixed to the stream's first layout, format and rate, which is why take_audio
  // drops frames that differ.
  if (swr_alloc_set_opts2(&c.resample, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &c.audio->ch_layout,
                          c.audio->sample_fmt, c.audio->sample_rate, 0, nullptr) < 0 ||
      swr_init(c.resample) < 0) {
    swr_free(&c.resample);
    avcodec_free_context(&c.audio);
    return false;
  }
  c.audio_index = index;
  return true;
}

}  // namespace

std::optional<std::string> movie_resolve(const std::string& game_dir, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (auto path = host_find(game_dir, name); path && host_is_file(*path)) return path;
  const std::string in_folder = "movie\\" + std::string(name);
  if (auto path = host_find(game_dir, in_folder); path && host_is_file(*path)) return path;
  return std::nullopt;
}

MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::has_audio() const { return c_ && c_->audio; }

// Every field is reset before any check. A failed open therefore leaves c_ null, and advance,
// playing and has_audio treat the decoder as an empty window.
bool MovieDecoder::open(const std::string& host_path, int32_t width, int32_t height,
                        std::string& error) {
  c_.reset();
  picture_ = {};
  queue_.clear();
  end_ms_ = audio_bytes_ = 0;
  last_at_ms_ = -1;
  frame_ms_ = 40;
  eof_ = video_done_ = false;
  // Starts true, so a movie without usable sound never waits on sound.
  audio_done_ = true;
  errors_ = 0;
  if (!side_fits(width) || !side_fits(height)) {
    error = "the movie's rectangle is empty or too large";
    return false;
  }
  // FFmpeg's own messages would go to the standard error stream for every damaged packet.
  av_log_set_level(AV_LOG_QUIET);
  auto c = std::make_unique<Codecs>();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kMovieContainers, 0);
  const std::string url = "file:" + host_path;
  // On failure FFmpeg frees and nulls c->format. Recognised options are taken out of the
  // dictionary, and the leftovers are freed next.
  const int opened = avformat_open_input(&c->format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    error = "not a movie in a known container";
    return false;
  }
  if (avformat_find_stream_info(c->format, nullptr) < 0) {
    error = "the movie's streams cannot be read";
    return false;
  }
  const AVCodec* codec = nullptr;
  c->video_index = av_find_best_stream(c->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (c->video_index < 0) {
    error = "the movie has no picture stream that can be decoded";
    return false;
  }
  const AVStream& stream = *c->format->streams[c->video_index];
  if (!side_fits(stream.codecpar->width) || !side_fits(stream.codecpar->height)) {
    error = "the movie's pictures are empty or too large";
    return false;
  }
  c->video = open_decoder(stream, codec);
  if (!c->video) {
    error = "the movie's picture stream cannot be decoded";
    return false;
  }
  c->video_base = stream.time_base;
  c->video_start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
  const AVRational rate = av_guess_frame_rate(c->format, const_cast<AVStream*>(&stream), nullptr);
  if (rate.num > 0 && rate.den > 0) {
    // The rounded milliseconds per picture: 25/1 gives 40, and 30000/1001 gives 33. Without a
    // usable rate, the default of 40 stays.
    frame_ms_ = std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000);
  }
  c->packet = av_packet_alloc();
  c->frame = av_frame_alloc();
  if (!c->packet || !c->frame) {
    error = "out of memory";
    return false;
  }
  c->out_width = width;
  c->out_height = height;
  audio_done_ = !open_sound(*c);
  // Installed last, so c_ is set only on full success.
  c_ = std::move(c);
  return true;
}

void MovieDecoder::advance(int64_t elapsed_ms, std::vector<uint8_t>& audio) {
  if (!c_) return;
  for (int step = 0; step < kMaxPacketsPerAdvance; ++step) {
    // Every picture already due is taken, and only the last one stays in picture_. This is how
    // late pictures are dropped.
    while (!queue_.empty() && queue_.front().at_ms <= elapsed_ms) {
      picture_ = std::move(queue_.front().picture);
      queue_.pop_front();
    }
    const bool want_picture = queue_.empty() && !video_done_;
    const bool want_sound = !audio_done_ && queue_.size() < kMaxQueued &&
                            audio_bytes_ * 1000 < (elapsed_ms + kAudioLeadMs) * kOutRate * 4;
    // Returns as soon as neither stream needs anything. Otherwise the loop is bounded by
    // kMaxPacketsPerAdvance pumps.
    if (!want_picture && !want_sound) return;
    pump(audio);
  }
}

bool MovieDecoder::playing(int64_t elapsed_ms) const {
  if (!c_) return false;
  if (!video_done_ || !queue_.empty() || !audio_done_) return true;
  // Sound length in ms; for example, 441000 bytes give 441000 * 1000 / 176400 = 2500.
  const int64_t audio_ms = audio_bytes_ * 1000 / (kOutRate * kOutFrameBytes);
  // After everything is decoded, the movie plays on until the later of the last picture's end and
  // the sound's end.
  return elapsed_ms < std::max(end_ms_, audio_ms);
}

bool MovieDecoder::pump(std::vector<uint8_t>& audio) {
  Codecs& c = *c_;
  if (!eof_) {
    // A failed read, whether at the end or on error, sends null packets to flush both decoders of
    // their buffered frames.
    if (av_read_frame(c.format, c.packet) < 0) {
      eof_ = true;
      avcodec_send_packet(c.video, nullptr);
      if (c.audio) avcodec_send_packet(c.audio, nullptr);
    } else {
      if (c.packet->stream_index == c.video_index) {
        if (avcodec_send_packet(c.video, c.packet) < 0) ++errors_;
      } else if (c.audio && c.packet->stream_index == c.audio_index) {
        if (avcodec_send_packet(c.audio, c.packet) < 0) ++errors_;
      }
      av_packet_unref(c.packet);
    }
  }
  take_pictures();
  take_audio(audio);
  // Past 64 errors every stream is marked done and queued pictures are dropped, so playing ends
  // once the clock passes the times already reached.
  if (errors_ > kMaxErrors) {
    eof_ = video_done_ = audio_done_ = true;
    queue_.clear();
  }
  return !(video_done_ && audio_done_);
}

void MovieDecoder::take_pictures() {
  Codecs& c = *c_;
  AVFrame* f = c.frame;
  while (!video_done_) {
    const int r = avcodec_receive_frame(c.video, f);
    // EAGAIN after the flush means the decoder holds nothing more, so it counts as done.
    if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && eof_)) {
      video_done_ = true;
      return;
    }
    if (r < 0) {
      if (r != AVERROR(EAGAIN)) ++errors_;
      return;
    }
    const int64_t stamp = f->best_effort_timestamp;
    int64_t at = stamp == AV_NOPTS_VALUE
                     ? last_at_ms_ + frame_ms_
                     : av_rescale_q(stamp - c.video_start, c.video_base, AVRational{1, 1000});
    // Keeps times non-decreasing and at most 10000 ms past the previous picture. With the previous
    // at 2000 and a stamp rescaling to 500000, the time becomes 12000. The first picture's lower
    // bound is 0.
    at = std::clamp<int64_t>(at, std::max<int64_t>(last_at_ms_, 0),
                             std::max<int64_t>(last_at_ms_, 0) + kMaxGapMs);
    Queued q;
    if (side_fits(f->width) && side_fits(f->height)) {
      // The cached scaler is reused while the source size and format stay the same.
      c.scale = sws_getCachedContext(
          c.scale, f->width, f->height, static_cast<AVPixelFormat>(f->format), c.out_width,
          c.out_height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    }
    // Frames with out-of-range sides or no scaler count as errors and are skipped without being
    // queued.
    if (!side_fits(f->width) || !side_fits(f->height) || !c.scale) {
      ++errors_;
      av_frame_unref(f);
      continue;
    }
    q.at_ms = at;
    q.picture.width = c.out_width;
    q.picture.height = c.out_height;
    // Rows are rounded up to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded to
    // 304.
    q.picture.stride = (c.out_width * 3 + 3) & ~3;
    q.picture.bgr.assign(static_cast<size_t>(q.picture.stride) * c.out_height, 0);
    uint8_t* planes[4] = {q.picture.bgr.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {q.picture.stride, 0, 0, 0};
    sws_scale(c.scale, f->data, f->linesize, 0, f->height, planes, strides);
    av_frame_unref(f);
    last_at_ms_ = at;
    // A picture is taken to last one frame time after its own time.
    end_ms_ = std::max(end_ms_, at + frame_ms_);
    queue_.push_back(std::move(q));
  }
}

void MovieDecoder::take_audio(std::vector<uint8_t>& audio) {
  Codecs& c = *c_;
  if (!c.audio) return;
  AVFrame* f = c.frame;
  while (!audio_done_) {
    const int r = avcodec_receive_frame(c.audio, f);
    if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && eof_)) {
      audio_done_ = true;
      return;
    }
    if (r < 0) {
      if (r != AVERROR(EAGAIN)) ++errors_;
      return;
    }
    // The converter was set up for the stream's first format; a frame that changes it midway is
    // dropped.
    const bool same = f->sample_rate == c.audio->sample_rate && f->format == c.audio->sample_fmt &&
                      f->ch_layout.nb_channels == c.audio->ch_layout.nb_channels;
    // room is the converter's estimate of output samples for this input. It is -1 for a changed
    // format or an out-of-range sample count.
    const int room = same && f->nb_samples > 0 && f->nb_samples <= kMaxSamplesPerFrame
                         ? swr_get_out_samples(c.resample, f->nb_samples)
                         : -1;
    if (room <= 0 || room > 4 * kMaxSamplesPerFrame) {
      ++errors_;
      av_frame_unref(f);
      continue;
    }
    const size_t old = audio.size();
    // The buffer is grown by the estimate, then trimmed to the n samples actually converted. A
    // negative n counts as 0.
    audio.resize(old + static_cast<size_t>(room) * kOutFrameBytes);
    uint8_t* out = audio.data() + old;
    const int n = swr_convert(c.resample, &out, room, const_cast<const uint8_t**>(f->extended_data),
                              f->nb_samples);
    av_frame_unref(f);
    audio.resize(old + static_cast<size_t>(std::max(n, 0)) * kOutFrameBytes);
    audio_bytes_ += int64_t{std::max(n, 0)} * kOutFrameBytes;
  }
}

}  // namespace vostel
