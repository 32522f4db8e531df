/*
 * Builds an AVI file of MPEG-4 pictures and an optional PCM sine tone from a MovieRecipe, using
 * FFmpeg. A Writer owns every FFmpeg object, so any early return from write_movie frees them.
 * write_movie sets up the container, the encoders and the file header in that order. It then
 * encodes each picture followed by the audio that covers it, and finally drains both encoders and
 * writes the trailer. One AVFrame and one AVPacket are shared by video and audio and reset before
 * each use.
 */
#include "movenc/movenc.h"

#include <cmath>
#include <numbers>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace vostel::movenc {
namespace {

constexpr int kSampleRate = 22050;
constexpr int kSamplesPerPacket = 1024;

struct Writer {
  // Runs on every return from write_movie. The free calls accept null members, so a half-built
  // Writer is freed too.
  ~Writer() {
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      // avformat_free_context does not close the output file, so it is closed first.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  SwsContext* scale = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
};

// Sends a frame (nullptr: the end) and writes every packet the encoder gives back.
bool encode(Writer& w, AVCodecContext* ctx, AVStream* stream, const AVFrame* frame) {
  if (avcodec_send_frame(ctx, frame) < 0) return false;
  for (;;) {
    const int r = avcodec_receive_packet(ctx, w.packet);
    // EAGAIN means the encoder wants more input and EOF means a flush has finished; neither is an
    // error.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // Packets carry the codec's time base, while the muxer may give the stream a different one
    // when the header is written.
    av_packet_rescale_ts(w.packet, ctx->time_base, stream->time_base);
    w.packet->stream_index = stream->index;
    if (av_interleaved_write_frame(w.format, w.packet) < 0) return false;
  }
}

AVStream* add_stream(Writer& w, AVCodecContext* ctx) {
  // This flag has to be set before avcodec_open2 to have any effect.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(ctx, ctx->codec, nullptr) < 0) return nullptr;
  AVStream* s = avformat_new_stream(w.format, nullptr);
  // The parameters are copied after the codec is opened, so they include what opening filled in.
  if (!s || avcodec_parameters_from_context(s->codecpar, ctx) < 0) return nullptr;
  s->time_base = ctx->time_base;
  return s;
}

bool open_video(Writer& w, const MovieRecipe& recipe) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec || !(w.video = avcodec_alloc_context3(codec))) return false;
  w.video->width = recipe.width;
  w.video->height = recipe.height;
  // A time base of 1/fps lets a picture's pts be its index.
  w.video->time_base = AVRational{1, recipe.fps};
  w.video->framerate = AVRational{recipe.fps, 1};
  w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // One keyframe per second; at 15 fps that is every 15th picture.
  w.video->gop_size = recipe.fps;
  // A fine quantiser keeps solid colours close to what was asked for.
  w.video->flags |= AV_CODEC_FLAG_QSCALE;
  // A fixed quantiser of 2.
  w.video->global_quality = FF_QP2LAMBDA * 2;
  w.video_stream = add_stream(w, w.video);
  w.scale =
      sws_getContext(recipe.width, recipe.height, AV_PIX_FMT_RGB24, recipe.width, recipe.height,
                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  return w.video_stream && w.scale;
}

// The time base is one sample, so audio pts counts samples.
bool open_audio(Writer& w) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (!codec || !(w.audio = avcodec_alloc_context3(codec))) return false;
  w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
  w.audio->sample_rate = kSampleRate;
  w.audio->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  w.audio->time_base = AVRational{1, kSampleRate};
  w.audio_stream = add_stream(w, w.audio);
  return w.audio_stream != nullptr;
}

bool write_picture(Writer& w, const MovieRecipe& recipe, int32_t n) {
  std::vector<uint8_t> rgb(static_cast<size_t>(recipe.width) * recipe.height * 3);
  for (int32_t y = 0; y < recipe.height; ++y) {
    for (int32_t x = 0; x < recipe.width; ++x) {
      const uint32_t c = recipe.pixel(n, x, y);
      // Packs 0xRRGGBB into three bytes and drops the top byte.
      uint8_t* p = &rgb[(static_cast<size_t>(y) * recipe.width + x) * 3];
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  }
  AVFrame* f = w.frame;
  // Releases whatever buffers the shared frame holds from the last picture or tone, so a new
  // buffer of this format can be allocated.
  av_frame_unref(f);
  f->format = AV_PIX_FMT_YUV420P;
  f->width = recipe.width;
  f->height = recipe.height;
  if (av_frame_get_buffer(f, 0) < 0) return false;
  const uint8_t* src[1] = {rgb.data()};
  const int src_stride[1] = {recipe.width * 3};
  sws_scale(w.scale, src, src_stride, 0, recipe.height, f->data, f->linesize);
  f->pts = n;
  return encode(w, w.video, w.video_stream, f);
}

bool write_tone(Writer& w, int32_t hz, int64_t first, int samples) {
  AVFrame* f = w.frame;
  av_frame_unref(f);
  f->format = AV_SAMPLE_FMT_S16;
  f->sample_rate = kSampleRate;
  f->nb_samples = samples;
  if (av_channel_layout_copy(&f->ch_layout, &w.audio->ch_layout) < 0 ||
      av_frame_get_buffer(f, 0) < 0) {
    return false;
  }
  auto* out = reinterpret_cast<int16_t*>(f->data[0]);
  for (int i = 0; i < samples; ++i) {
    // The index counts from the start of the movie, so the sine carries on without a jump across
    // packets.
    const double t = static_cast<double>(first + i) / kSampleRate;
    // 8000 keeps the tone well under the int16 limit of 32767.
    out[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * hz * t));
  }
  f->pts = first;
  return encode(w, w.audio, w.audio_stream, f);
}

}  // namespace

bool write_movie(const std::string& path, const MovieRecipe& recipe, std::string& error) {
  Writer w;
  if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0) {
    error = "no AVI writer";
    return false;
  }
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet || !open_video(w, recipe)) {
    error = "no MPEG-4 encoder";
    return false;
  }
  if (recipe.tone_hz > 0 && !open_audio(w)) {
    error = "no PCM encoder";
    return false;
  }
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
      avformat_write_header(w.format, nullptr) < 0) {
    error = "cannot write " + path;
    return false;
  }
  // 45 frames at 15 fps give 45*22050/15 = 66150 samples, three seconds.
  const int64_t total_samples = int64_t{recipe.frames} * kSampleRate / recipe.fps;
  int64_t samples = 0;
  for (int32_t n = 0; n < recipe.frames; ++n) {
    if (!write_picture(w, recipe, n)) {
      error = "a picture could not be encoded";
      return false;
    }
    // The sound up to the end of this picture, so the file interleaves as a player reads it.
    const int64_t until = std::min(total_samples, int64_t{n + 1} * kSampleRate / recipe.fps);
    while (w.audio && samples < until) {
      const int count = static_cast<int>(std::min<int64_t>(kSamplesPerPacket, until - samples));
      if (!write_tone(w, recipe.tone_hz, samples, count)) {
        error = "the sound could not be encoded";
        return false;
      }
      samples += count;
    }
  }
  // A null frame drains each encoder of buffered packets before the trailer completes the file.
  if (!encode(w, w.video, w.video_stream, nullptr) ||
      (w.audio && !encode(w, w.audio, w.audio_stream, nullptr)) || av_write_trailer(w.format) < 0) {
    error = "the movie could not be finished";
    return false;
  }
  return true;
}

}  // namespace vostel::movenc
