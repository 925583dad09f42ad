#include "stage/video/VideoDecoder.h"

#include "stage/video/Av.h"

namespace Stage {

struct VideoDecoder::State {
  AVFormatContext* format = nullptr;
  int stream = -1;
  Av::Codec codec;
  Av::Frame frame{av_frame_alloc()};
  Av::Packet packet{av_packet_alloc()};
  Av::Scale scale;
  bool draining = false;
  ~State() { avformat_close_input(&format); }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::filesystem::path& path, std::string& error) {
  Av::Quiet();
  auto state = std::make_unique<State>();
  if (!state->frame || !state->packet) return error = "out of memory", nullptr;
  // A video file is read as itself: no playlists or other protocols that would make the
  // library fetch URLs or open further files the file names.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,avi,ogg,mpeg,m4v,h264,hevc", 0);
  const int opened = avformat_open_input(&state->format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return error = "cannot open the video " + path.string() + ": " + Av::ErrorText(opened), nullptr;
  if (const int found = avformat_find_stream_info(state->format, nullptr); found < 0)
    return error = "cannot read the streams of " + path.string() + ": " + Av::ErrorText(found), nullptr;
  const AVCodec* decoder = nullptr;
  state->stream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (state->stream < 0 || !decoder)
    return error = path.string() + " holds no video stream that can be decoded", nullptr;
  state->codec.reset(avcodec_alloc_context3(decoder));
  if (!state->codec) return error = "out of memory", nullptr;
  const AVStream* stream = state->format->streams[state->stream];
  if (const int copied = avcodec_parameters_to_context(state->codec.get(), stream->codecpar); copied < 0)
    return error = "cannot set up the decoder for " + path.string() + ": " + Av::ErrorText(copied), nullptr;
  if (const int started = avcodec_open2(state->codec.get(), decoder, nullptr); started < 0)
    return error = "cannot start the decoder for " + path.string() + ": " + Av::ErrorText(started), nullptr;
  if (state->codec->width <= 0 || state->codec->height <= 0 || state->codec->width > 8192 ||
      state->codec->height > 8192)
    return error = path.string() + " has a picture size out of range", nullptr;
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

int VideoDecoder::width() const { return state_->codec->width; }
int VideoDecoder::height() const { return state_->codec->height; }

double VideoDecoder::frameRate() const {
  const AVStream* stream = state_->format->streams[state_->stream];
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

double VideoDecoder::duration() const {
  const AVStream* stream = state_->format->streams[state_->stream];
  if (stream->duration > 0) return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  if (state_->format->duration > 0) return static_cast<double>(state_->format->duration) / AV_TIME_BASE;
  return 0;
}

bool VideoDecoder::Next(ImageData& out, double& seconds, std::string& error) {
  State& s = *state_;
  AVCodecContext* codec = s.codec.get();
  while (true) {
    const int received = avcodec_receive_frame(codec, s.frame.get());
    if (received == 0) break;
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) return error = "the video does not decode: " + Av::ErrorText(received), false;
    if (s.draining) return false;
    const int read = av_read_frame(s.format, s.packet.get());
    if (read == AVERROR_EOF) {
      avcodec_send_packet(codec, nullptr);  // out with the frames the decoder still holds
      s.draining = true;
      continue;
    }
    if (read < 0) return error = "the video cannot be read: " + Av::ErrorText(read), false;
    int sent = 0;
    if (s.packet->stream_index == s.stream) sent = avcodec_send_packet(codec, s.packet.get());
    av_packet_unref(s.packet.get());
    if (sent < 0 && sent != AVERROR(EAGAIN)) return error = "the video does not decode: " + Av::ErrorText(sent), false;
  }
  const AVFrame& frame = *s.frame;
  const AVStream* stream = s.format->streams[s.stream];
  const std::int64_t pts = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
  const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  seconds = pts != AV_NOPTS_VALUE ? static_cast<double>(pts - start) * av_q2d(stream->time_base) : 0;
  s.scale.reset(sws_getCachedContext(s.scale.release(), frame.width, frame.height,
                                     static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                     AV_PIX_FMT_RGBA, SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
  if (!s.scale) return error = "the video's pictures cannot be converted", false;
  out.width = frame.width;
  out.height = frame.height;
  const auto pitch = static_cast<std::size_t>(frame.width) * 4;
  out.rgba.resize(pitch * static_cast<std::size_t>(frame.height));
  // The last row first, with a negative stride: textures keep the bottom row first.
  std::uint8_t* planes[1] = {out.rgba.data() + pitch * static_cast<std::size_t>(frame.height - 1)};
  const int strides[1] = {-static_cast<int>(pitch)};
  sws_scale(s.scale.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
  av_frame_unref(s.frame.get());
  return true;
}

bool VideoDecoder::Rewind(std::string& error) {
  State& s = *state_;
  if (const int sought = av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD); sought < 0)
    return error = "the video cannot go back to its start: " + Av::ErrorText(sought), false;
  avcodec_flush_buffers(s.codec.get());
  s.draining = false;
  return true;
}

}  // namespace Stage
