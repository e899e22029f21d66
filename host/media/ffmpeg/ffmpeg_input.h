#pragma once
// FFmpeg's side of a movie file: the demuxer opened on a file and the
// decoder of one of its streams, freed with their owners.
#include <memory>
#include <string>

#include "host/media/ffmpeg/ffmpeg_library.h"

namespace host {

struct FormatCloser {
    void operator()(AVFormatContext* f) const { ff().avformat_close_input(&f); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatCloser>;

struct CodecCloser {
    void operator()(AVCodecContext* c) const { ff().avcodec_free_context(&c); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecCloser>;

struct PacketFreer {
    void operator()(AVPacket* p) const { ff().av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFreer>;

struct FrameFreer {
    void operator()(AVFrame* f) const { ff().av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

// The movie file read by the "smk" demuxer (no probing: any other file
// fails here), once its header has passed readMovieHeader. Null when it
// cannot be opened or FFmpeg's libraries cannot be loaded.
FormatContext openMovieInput(const std::string& hostPath);
// A song file (big-endian atoms) read by the "mov" demuxer, without
// probing. Null when it cannot be opened.
FormatContext openSongInput(const std::string& hostPath);
// An opened decoder for a stream of the file; null when there is none.
CodecContext openStreamDecoder(const AVStream& stream);

} // namespace host
