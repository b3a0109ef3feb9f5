// encode_cartoon: turns one cartoon's frames into the Ogg Theora stream the
// reward plays.
//
//   encode_cartoon [options] <frames-folder> <out.ogv>
//
// reads <frames-folder>/frame_00.png, frame_01.png, ... (as make_cartoons
// writes them) up to the first missing number, all of one size in whole
// 16 x 16 blocks, and writes them as 4:2:0 Theora. Options:
//   --quality Q            libtheora's quality index, 0..63 (default 36)
//   --no-loop-filter       a stream without the deblocking filter
//   --keyframe-interval N  the longest run between key frames (default 64,
//                          so a 25-frame cartoon has one: its first)
//   --fps N                frames a second (default 12)
//   --serial N             the Ogg stream serial number (default 1)
// and prints the size, the number of key frames and how close the pictures
// decoded again come to the drawn ones (luma PSNR, mean and worst frame).
// The same frames and options give the same bytes.
//
// Why not ffmpeg: the reward decodes on the window's thread, and what a
// frame costs libtheora's decoder grows with what the stream codes. At the
// quality ffmpeg's -q:v 8 gives (index 50) our busiest cartoon took about
// 0.4 ms a frame. Lower qualities cost less, but below index 48 libtheora
// also runs its in-loop deblocking filter on every frame, which ate much of
// the saving. A stream may switch that filter off (a limit of 0 for every
// quantiser in its setup header); ffmpeg cannot ask for that, libtheoraenc
// can, and its encoder then predicts from unfiltered pictures too, so what
// the decoder shows is what the encoder meant. Without the filter, block
// edges show in soft gradients that change from frame to frame (glows,
// turning rays), so only cartoons without those should go without it.
//
// Sections:
//   The frames                        reading the PNGs, RGB to 4:2:0
//   The encoder's quantisation tables read back from a default setup header
//   Encoding                          the encoder, its headers and pages
//   The check                         the stream decoded again and compared
//   main                              the options

#include <ogg/ogg.h>
#include <png.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "encode_cartoon: %s\n", message.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------
// The frames

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> y, cb, cr;  // 4:2:0, each plane tightly packed
};

bool FileExists(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

std::vector<uint8_t> ReadRgb(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    Die(path + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    Die(path + ": " + image.message);
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgb;
}

uint8_t Round8(double v) {
  return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0), 255)));
}

// BT.601 with the studio range, the inverse of what the reward's converter
// (engine/render/Yuv420Converter.cpp) applies. Chroma is the mean of each
// 2 x 2 block, which sits where Theora's 4:2:0 places its chroma samples:
// between the four.
Frame ToYuv420(const std::vector<uint8_t>& rgb, int width, int height) {
  Frame f;
  f.width = width;
  f.height = height;
  f.y.resize(static_cast<size_t>(width) * height);
  f.cb.resize(static_cast<size_t>(width / 2) * (height / 2));
  f.cr.resize(f.cb.size());
  std::vector<double> cb(f.y.size()), cr(f.y.size());
  for (size_t i = 0; i < f.y.size(); ++i) {
    const double r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
    f.y[i] = Round8(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
    cb[i] = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
    cr[i] = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
  }
  for (int cy = 0; cy < height / 2; ++cy) {
    for (int cx = 0; cx < width / 2; ++cx) {
      const size_t a = static_cast<size_t>(2 * cy) * width + 2 * cx;
      const size_t c = static_cast<size_t>(cy) * (width / 2) + cx;
      f.cb[c] = Round8((cb[a] + cb[a + 1] + cb[a + width] + cb[a + width + 1]) / 4);
      f.cr[c] = Round8((cr[a] + cr[a + 1] + cr[a + width] + cr[a + width + 1]) / 4);
    }
  }
  return f;
}

std::vector<Frame> ReadFrames(const std::string& folder) {
  std::vector<Frame> frames;
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%02d.png", n);
    const std::string path = folder + name;
    if (!FileExists(path)) break;
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = ReadRgb(path, width, height);
    // Theora codes whole 16 x 16 macro blocks; frames that fill them need
    // no picture region, which the reward's decoder would have to crop.
    if (width % 16 != 0 || height % 16 != 0) {
      Die(path + ": the width and height must be multiples of 16");
    }
    if (!frames.empty() && (width != frames[0].width || height != frames[0].height)) {
      Die(path + ": not the size of frame_00.png");
    }
    frames.push_back(ToYuv420(rgb, width, height));
  }
  if (frames.empty()) Die(folder + "/frame_00.png: no such file");
  return frames;
}

void Planes(Frame& f, th_ycbcr_buffer b) {
  b[0] = {f.width, f.height, f.width, f.y.data()};
  b[1] = {f.width / 2, f.height / 2, f.width / 2, f.cb.data()};
  b[2] = {f.width / 2, f.height / 2, f.width / 2, f.cr.data()};
}

// ---------------------------------------------------------------------------
// The encoder's own quantisation tables
//
// libtheoraenc has no call that hands out its default tables, only one that
// replaces them. They are read back from the setup header an encoder with
// the defaults writes; only the loop filter limits are then changed.

class BitReader {
 public:
  BitReader(const uint8_t* data, long size) : data_(data), size_(size) {}
  // Theora packs its header fields most significant bit first.
  uint32_t Read(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
      if (pos_ >= size_ * 8) Die("the encoder's setup header ends early");
      v = v << 1 | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1);
      ++pos_;
    }
    return v;
  }

 private:
  const uint8_t* data_;
  long size_;
  long pos_ = 0;
};

// The number of bits needed for values 0..v.
int BitsFor(int v) {
  int n = 0;
  while (v > 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

// th_quant_info refers to its range sizes and matrices by pointer; this
// keeps them. Not copyable, so the pointers stay good. Each set's matrices
// lie one after another, 64 bytes each, as th_quant_base arrays do.
struct QuantTables {
  th_quant_info info{};
  std::array<std::array<std::vector<int>, 3>, 2> sizes;
  std::array<std::array<std::vector<unsigned char>, 3>, 2> matrices;

  QuantTables() = default;
  QuantTables(const QuantTables&) = delete;
  QuantTables& operator=(const QuantTables&) = delete;

  void Bind() {
    for (int qti = 0; qti < 2; ++qti) {
      for (int pli = 0; pli < 3; ++pli) {
        th_quant_ranges& r = info.qi_ranges[qti][pli];
        r.nranges = static_cast<int>(sizes[qti][pli].size());
        r.sizes = sizes[qti][pli].data();
        r.base_matrices = reinterpret_cast<const th_quant_base*>(matrices[qti][pli].data());
      }
    }
  }

  bool operator==(const QuantTables& o) const {
    return std::memcmp(info.dc_scale, o.info.dc_scale, sizeof info.dc_scale) == 0 &&
           std::memcmp(info.ac_scale, o.info.ac_scale, sizeof info.ac_scale) == 0 &&
           std::memcmp(info.loop_filter_limits, o.info.loop_filter_limits,
                       sizeof info.loop_filter_limits) == 0 &&
           sizes == o.sizes && matrices == o.matrices;
  }
};

// The loop filter limits and the quantisation parameters at the start of
// a Theora setup header (packet type 0x82).
void ParseSetupHeader(const ogg_packet& op, QuantTables& q) {
  if (op.bytes < 7 || std::memcmp(op.packet, "\x82theora", 7) != 0) {
    Die("the encoder's third header is no setup header");
  }
  BitReader in(op.packet + 7, op.bytes - 7);
  int bits = static_cast<int>(in.Read(3));
  for (auto& limit : q.info.loop_filter_limits) limit = static_cast<unsigned char>(in.Read(bits));
  bits = static_cast<int>(in.Read(4)) + 1;
  for (auto& scale : q.info.ac_scale) scale = static_cast<ogg_uint16_t>(in.Read(bits));
  bits = static_cast<int>(in.Read(4)) + 1;
  for (auto& scale : q.info.dc_scale) scale = static_cast<ogg_uint16_t>(in.Read(bits));
  const int count = static_cast<int>(in.Read(9)) + 1;
  std::vector<unsigned char> bases(static_cast<size_t>(count) * 64);
  for (auto& v : bases) v = static_cast<unsigned char>(in.Read(8));
  const int indexBits = BitsFor(count - 1);
  // Appends the matrix the next index names.
  const auto addBase = [&](std::vector<unsigned char>& to) {
    const uint32_t i = in.Read(indexBits);
    if (i >= static_cast<uint32_t>(count)) Die("the encoder's setup header names a missing matrix");
    to.insert(to.end(), bases.begin() + 64 * i, bases.begin() + 64 * (i + 1));
  };
  for (int qti = 0; qti < 2; ++qti) {
    for (int pli = 0; pli < 3; ++pli) {
      auto& sizes = q.sizes[qti][pli];
      auto& matrices = q.matrices[qti][pli];
      const bool fresh = (qti == 0 && pli == 0) || in.Read(1) == 1;
      if (!fresh) {
        // The same ranges as the inter set's intra twin or as the set
        // before this one.
        const bool twin = qti > 0 && in.Read(1) == 1;
        const int from = twin ? 3 * (qti - 1) + pli : 3 * qti + pli - 1;
        sizes = q.sizes[from / 3][from % 3];
        matrices = q.matrices[from / 3][from % 3];
        continue;
      }
      addBase(matrices);
      for (int qi = 0; qi < 63;) {
        const int size = static_cast<int>(in.Read(BitsFor(62 - qi))) + 1;
        qi += size;
        if (qi > 63) Die("the encoder's setup header has ranges past 63");
        sizes.push_back(size);
        addBase(matrices);
      }
    }
  }
  q.Bind();
}

// ---------------------------------------------------------------------------
// Encoding

struct Options {
  int quality = 36;
  int keyframeInterval = 64;
  bool loopFilter = true;
  int fps = 12;
  int serial = 1;
  std::string folder, output;
};

struct EncoderDeleter {
  void operator()(th_enc_ctx* e) const { th_encode_free(e); }
};
using Encoder = std::unique_ptr<th_enc_ctx, EncoderDeleter>;

th_info StreamInfo(const Frame& first, const Options& o) {
  th_info info;
  th_info_init(&info);
  info.frame_width = static_cast<ogg_uint32_t>(first.width);
  info.frame_height = static_cast<ogg_uint32_t>(first.height);
  info.pic_width = info.frame_width;
  info.pic_height = info.frame_height;
  info.pic_x = 0;
  info.pic_y = 0;
  info.fps_numerator = static_cast<ogg_uint32_t>(o.fps);
  info.fps_denominator = 1;
  info.aspect_numerator = 1;
  info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.target_bitrate = 0;  // constant quality
  info.quality = o.quality;
  return info;
}

Encoder NewEncoder(const th_info& info, const QuantTables* tables) {
  Encoder enc(th_encode_alloc(&info));
  if (!enc) Die("libtheoraenc refuses the stream's settings");
  if (tables) {
    th_quant_info q = tables->info;
    if (th_encode_ctl(enc.get(), TH_ENCCTL_SET_QUANT_PARAMS, &q, sizeof q) != 0) {
      Die("libtheoraenc refuses the quantisation tables");
    }
  }
  return enc;
}

std::vector<ogg_packet> HeaderPackets(th_enc_ctx* enc, std::vector<std::vector<uint8_t>>& store) {
  th_comment comment;
  th_comment_init(&comment);
  std::vector<ogg_packet> packets;
  ogg_packet op;
  int got;
  while ((got = th_encode_flushheader(enc, &comment, &op)) > 0) {
    store.emplace_back(op.packet, op.packet + op.bytes);
    op.packet = store.back().data();
    packets.push_back(op);
  }
  th_comment_clear(&comment);
  if (got < 0 || packets.size() != 3) Die("libtheoraenc writes no headers");
  return packets;
}

// The defaults with every loop filter limit 0, after checking that the
// tables read back are the ones the encoder writes again.
void TablesWithoutLoopFilter(const th_info& info, QuantTables& tables) {
  std::vector<std::vector<uint8_t>> store;
  Encoder plain = NewEncoder(info, nullptr);
  ParseSetupHeader(HeaderPackets(plain.get(), store)[2], tables);
  Encoder again = NewEncoder(info, &tables);
  QuantTables check;
  ParseSetupHeader(HeaderPackets(again.get(), store)[2], check);
  if (!(check == tables)) Die("the quantisation tables do not read back as written");
  for (auto& limit : tables.info.loop_filter_limits) limit = 0;
}

struct Stream {
  std::vector<uint8_t> bytes;
  int keyframes = 0;
};

void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

Stream Encode(std::vector<Frame>& frames, const Options& o) {
  const th_info info = StreamInfo(frames[0], o);
  QuantTables tables;
  if (!o.loopFilter) TablesWithoutLoopFilter(info, tables);
  Encoder enc = NewEncoder(info, o.loopFilter ? nullptr : &tables);
  ogg_uint32_t interval = static_cast<ogg_uint32_t>(o.keyframeInterval);
  if (th_encode_ctl(enc.get(), TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval,
                    sizeof interval) != 0) {
    Die("libtheoraenc refuses the key frame interval");
  }

  ogg_stream_state os;
  ogg_stream_init(&os, o.serial);
  Stream out;
  ogg_page page;
  std::vector<std::vector<uint8_t>> store;
  const std::vector<ogg_packet> headers = HeaderPackets(enc.get(), store);
  // The identification header alone on the first page, the other two
  // ending theirs, so that pictures begin on a fresh page.
  for (size_t i = 0; i < headers.size(); ++i) {
    ogg_packet op = headers[i];
    ogg_stream_packetin(&os, &op);
    if (i == 0 || i + 1 == headers.size()) {
      while (ogg_stream_flush(&os, &page) > 0) AppendPage(page, out.bytes);
    }
  }
  for (size_t n = 0; n < frames.size(); ++n) {
    th_ycbcr_buffer planes;
    Planes(frames[n], planes);
    if (th_encode_ycbcr_in(enc.get(), planes) != 0) Die("libtheoraenc refuses a frame");
    ogg_packet op;
    int got;
    while ((got = th_encode_packetout(enc.get(), n + 1 == frames.size(), &op)) > 0) {
      if (th_packet_iskeyframe(&op) == 1) ++out.keyframes;
      ogg_stream_packetin(&os, &op);
      while (ogg_stream_pageout(&os, &page) > 0) AppendPage(page, out.bytes);
    }
    if (got < 0) Die("libtheoraenc fails on a frame");
  }
  while (ogg_stream_flush(&os, &page) > 0) AppendPage(page, out.bytes);
  ogg_stream_clear(&os);
  return out;
}

// ---------------------------------------------------------------------------
// The check: the stream decoded again with libtheoradec, every picture
// compared with its frame.

double Psnr(double squaredError, size_t samples) {
  if (squaredError == 0) return 99.0;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(samples) / squaredError);
}

void Check(const Stream& s, const std::vector<Frame>& frames) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(s.bytes.size()));
  std::memcpy(buffer, s.bytes.data(), s.bytes.size());
  ogg_sync_wrote(&sync, static_cast<long>(s.bytes.size()));
  ogg_stream_state os;
  bool started = false;
  th_info info;
  th_comment comment;
  th_setup_info* setup = nullptr;
  th_info_init(&info);
  th_comment_init(&comment);
  th_dec_ctx* dec = nullptr;
  size_t decoded = 0;
  double sum = 0, worst = 99;
  ogg_page page;
  ogg_packet op;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    if (!started) {
      ogg_stream_init(&os, ogg_page_serialno(&page));
      started = true;
    }
    ogg_stream_pagein(&os, &page);
    while (ogg_stream_packetout(&os, &op) == 1) {
      if (!dec) {
        const int got = th_decode_headerin(&info, &comment, &setup, &op);
        if (got < 0) Die("libtheoradec refuses the headers written");
        if (got > 0) continue;
        dec = th_decode_alloc(&info, setup);
        if (!dec) Die("libtheoradec refuses the headers written");
      }
      if (th_decode_packetin(dec, &op, nullptr) < 0) Die("libtheoradec refuses a picture");
      if (decoded >= frames.size()) Die("the stream holds more pictures than frames");
      th_ycbcr_buffer out;
      th_decode_ycbcr_out(dec, out);
      const Frame& f = frames[decoded++];
      double error = 0;
      for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
          const double d = out[0].data[static_cast<ptrdiff_t>(y) * out[0].stride + x] -
                           f.y[static_cast<size_t>(y) * f.width + x];
          error += d * d;
        }
      }
      const double p = Psnr(error, f.y.size());
      sum += p;
      worst = std::fmin(worst, p);
    }
  }
  if (dec) th_decode_free(dec);
  th_setup_free(setup);
  th_comment_clear(&comment);
  th_info_clear(&info);
  if (started) ogg_stream_clear(&os);
  ogg_sync_clear(&sync);
  if (decoded != frames.size()) Die("the stream decodes to fewer pictures than frames");
  std::printf("%zu bytes, %zu frames, %d key, luma PSNR %.2f dB mean, %.2f dB worst\n",
              s.bytes.size(), decoded, s.keyframes, sum / static_cast<double>(decoded), worst);
}

int Usage() {
  std::fprintf(stderr,
               "usage: encode_cartoon [--quality Q] [--no-loop-filter] [--keyframe-interval N]\n"
               "                      [--fps N] [--serial N] <frames-folder> <out.ogv>\n");
  return 2;
}

bool ParseInt(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--no-loop-filter") {
      o.loopFilter = false;
    } else if (a == "--quality" && hasValue) {
      if (!ParseInt(argv[++i], 0, 63, o.quality)) return Usage();
    } else if (a == "--keyframe-interval" && hasValue) {
      if (!ParseInt(argv[++i], 1, 1 << 30, o.keyframeInterval)) return Usage();
    } else if (a == "--fps" && hasValue) {
      if (!ParseInt(argv[++i], 1, 1000, o.fps)) return Usage();
    } else if (a == "--serial" && hasValue) {
      if (!ParseInt(argv[++i], 0, 0x7fffffff, o.serial)) return Usage();
    } else if (a.rfind("--", 0) == 0) {
      return Usage();
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 2) return Usage();
  o.folder = rest[0];
  o.output = rest[1];

  std::vector<Frame> frames = ReadFrames(o.folder);
  const Stream s = Encode(frames, o);
  Check(s, frames);
  std::FILE* f = std::fopen(o.output.c_str(), "wb");
  if (!f) Die(o.output + ": cannot write");
  const bool written = std::fwrite(s.bytes.data(), 1, s.bytes.size(), f) == s.bytes.size();
  if (std::fclose(f) != 0 || !written) Die(o.output + ": cannot write");
  return 0;
}
