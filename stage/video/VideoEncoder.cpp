#include "stage/video/VideoEncoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "stage/video/Av.h"

namespace Stage {

struct VideoEncoder::State {
  std::filesystem::path path;     // where the file goes once it is whole
  std::filesystem::path partial;  // where it is written until then
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  Av::Codec codec;
  Av::Frame frame{av_frame_alloc()};
  Av::Packet packet{av_packet_alloc()};
  Av::Scale scale;
  std::int64_t next = 0;
  bool finished = false;
  ~State() {
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    if (!finished) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
    }
  }
  // Hands what the encoder has ready to the file.
  std::string Drain() {
    while (true) {
      const int got = avcodec_receive_packet(codec.get(), packet.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
      if (got < 0) return "cannot encode: " + Av::ErrorText(got);
      // Each picture lasts one frame; without it the container may cut the last one short.
      if (packet->duration == 0) packet->duration = 1;
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av_interleaved_write_frame(format, packet.get());
      if (written < 0) return "cannot write " + partial.string() + ": " + Av::ErrorText(written);
    }
  }
};

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoEncoder::~VideoEncoder() = default;

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const std::filesystem::path& path, int width, int height,
                                                   int framesPerSecond, std::string& error) {
  if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || framesPerSecond <= 0)
    return error = "a video needs an even, positive size and a positive frame rate", nullptr;
  Av::Quiet();
  auto state = std::make_unique<State>();
  state->path = path;
  state->partial = path;
  state->partial += ".part";
  const bool lossless = path.extension() == ".mkv";
  if (!lossless && path.extension() != ".mp4") return error = "a video file is .mkv or .mp4: " + path.string(), nullptr;
  avformat_alloc_output_context2(&state->format, nullptr, lossless ? "matroska" : "mp4", state->partial.c_str());
  if (!state->format) return error = "cannot make a video file of " + path.string(), nullptr;
  const AVCodec* encoder = avcodec_find_encoder(lossless ? AV_CODEC_ID_FFV1 : AV_CODEC_ID_MPEG4);
  if (!encoder)
    return error = std::string("no ") + (lossless ? "FFV1" : "MPEG-4") + " encoder in this libavcodec", nullptr;
  state->stream = avformat_new_stream(state->format, nullptr);
  state->codec.reset(avcodec_alloc_context3(encoder));
  if (!state->stream || !state->codec || !state->frame || !state->packet) return error = "out of memory", nullptr;
  AVCodecContext& c = *state->codec;
  c.width = width;
  c.height = height;
  c.time_base = {1, framesPerSecond};
  c.framerate = {framesPerSecond, 1};
  c.gop_size = 10;
  c.pix_fmt = lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
  if (!lossless) c.bit_rate = 4'000'000;
  if (state->format->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int opened = avcodec_open2(&c, encoder, nullptr); opened < 0)
    return error = "cannot start the encoder: " + Av::ErrorText(opened), nullptr;
  if (const int copied = avcodec_parameters_from_context(state->stream->codecpar, &c); copied < 0)
    return error = "cannot describe the stream: " + Av::ErrorText(copied), nullptr;
  state->stream->time_base = c.time_base;
  if (const int io = avio_open(&state->format->pb, state->partial.c_str(), AVIO_FLAG_WRITE); io < 0)
    return error = "cannot write " + state->partial.string() + ": " + Av::ErrorText(io), nullptr;
  if (const int header = avformat_write_header(state->format, nullptr); header < 0)
    return error = "cannot write the header of " + path.string() + ": " + Av::ErrorText(header), nullptr;
  AVFrame& f = *state->frame;
  f.format = c.pix_fmt;
  f.width = width;
  f.height = height;
  if (const int buffers = av_frame_get_buffer(&f, 0); buffers < 0)
    return error = "out of memory: " + Av::ErrorText(buffers), nullptr;
  state->scale.reset(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, c.pix_fmt,
                                    SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
  if (!state->scale) return error = "cannot convert pictures for the encoder", nullptr;
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(state)));
}

std::string VideoEncoder::Add(const ImageData& picture) {
  State& s = *state_;
  if (s.finished) return "the video is finished";
  if (picture.width != s.codec->width || picture.height != s.codec->height ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
    return "a picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
           " does not fit the video";
  if (const int writable = av_frame_make_writable(s.frame.get()); writable < 0) return Av::ErrorText(writable);
  const auto pitch = static_cast<std::size_t>(picture.width) * 4;
  // The bottom row first in, the top row first out.
  const std::uint8_t* planes[1] = {picture.rgba.data() + pitch * static_cast<std::size_t>(picture.height - 1)};
  const int strides[1] = {-static_cast<int>(pitch)};
  sws_scale(s.scale.get(), planes, strides, 0, picture.height, s.frame->data, s.frame->linesize);
  s.frame->pts = s.next++;
  if (const int sent = avcodec_send_frame(s.codec.get(), s.frame.get()); sent < 0)
    return "cannot encode: " + Av::ErrorText(sent);
  return s.Drain();
}

std::string VideoEncoder::Finish() {
  State& s = *state_;
  if (s.finished) return {};
  avcodec_send_frame(s.codec.get(), nullptr);
  if (auto error = s.Drain(); !error.empty()) return error;
  if (const int trailer = av_write_trailer(s.format); trailer < 0)
    return "cannot finish " + s.partial.string() + ": " + Av::ErrorText(trailer);
  avio_closep(&s.format->pb);
  // On the disk before it takes the name: a crash leaves the old file or the whole new one.
  if (const int fd = ::open(s.partial.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return "cannot flush " + s.partial.string() + " to the disk";
  }
  std::error_code failed;
  std::filesystem::rename(s.partial, s.path, failed);
  if (failed) return "cannot move " + s.partial.string() + " to " + s.path.string() + ": " + failed.message();
  s.finished = true;
  return {};
}

}  // namespace Stage
