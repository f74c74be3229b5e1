#include "platform/host/media/chd_codecs.h"

#include <FLAC/stream_decoder.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/host/loaded/loaded_library.h"
#include "platform/host/media/chd_huffman.h"

namespace disklore::media {

namespace {

constexpr size_t kFrameBytes = 2448;
constexpr size_t kSectorBytes = 2352;
constexpr size_t kSubcodeBytes = 96;
constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Raw deflate, as much as fills the output exactly.
class Deflate : public ChdCodec {
 public:
  Deflate() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~Deflate() override {
    if (ok_) inflateEnd(&z_);
  }
  Deflate(const Deflate&) = delete;
  Deflate& operator=(const Deflate&) = delete;

  bool decode(const uint8_t* in, size_t n, uint8_t* out, size_t out_n) override {
    if (!ok_ || inflateReset(&z_) != Z_OK) return false;
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = static_cast<uInt>(n);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(out_n);
    const int r = inflate(&z_, Z_FINISH);
    return (r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR) && z_.avail_out == 0;
  }

 private:
  z_stream z_{};
  bool ok_ = false;
};

// liblzma's raw LZMA1 decoder, opened by its soname.
struct LzmaApi {
  decltype(&lzma_raw_decoder) raw_decoder = nullptr;
  decltype(&lzma_code) code = nullptr;
  decltype(&lzma_end) end = nullptr;
};

class Lzma : public ChdCodec {
 public:
  explicit Lzma(LoadedLibrary lib) : lib_(std::move(lib)) {}
  ~Lzma() override {
    if (started_) api_.end(&s_);
  }
  Lzma(const Lzma&) = delete;
  Lzma& operator=(const Lzma&) = delete;

  bool bind() {
    return lib_.bind(api_.raw_decoder, "lzma_raw_decoder") && lib_.bind(api_.code, "lzma_code") &&
           lib_.bind(api_.end, "lzma_end");
  }

  bool decode(const uint8_t* in, size_t n, uint8_t* out, size_t out_n) override {
    lzma_options_lzma options{};
    options.dict_size = static_cast<uint32_t>(std::max<size_t>(out_n, LZMA_DICT_SIZE_MIN));
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    const std::array<lzma_filter, 2> filters{
        lzma_filter{LZMA_FILTER_LZMA1, &options},
        lzma_filter{LZMA_VLI_UNKNOWN, nullptr},
    };
    if (api_.raw_decoder(&s_, filters.data()) != LZMA_OK) return false;
    started_ = true;
    s_.next_in = in;
    s_.avail_in = n;
    s_.next_out = out;
    s_.avail_out = out_n;
    // The stream has no end mark: it is done when the hunk is full.
    while (s_.avail_out > 0) {
      const size_t before = s_.avail_in + s_.avail_out;
      const lzma_ret r = api_.code(&s_, LZMA_RUN);
      if (r != LZMA_OK || s_.avail_in + s_.avail_out == before) break;
    }
    return s_.avail_out == 0;
  }

 private:
  LoadedLibrary lib_;
  LzmaApi api_;
  lzma_stream s_ = LZMA_STREAM_INIT;
  bool started_ = false;
};

// The static Huffman code of bytes.
class Huffman : public ChdCodec {
 public:
  bool decode(const uint8_t* in, size_t n, uint8_t* out, size_t out_n) override {
    BitReader bits(in, n);
    HuffmanCode code(256, 16);
    if (!code.read_coded(bits)) return false;
    for (size_t i = 0; i < out_n; ++i) {
      const int symbol = code.decode(bits);
      if (symbol < 0) return false;
      out[i] = static_cast<uint8_t>(symbol);
    }
    return !bits.overrun();
  }
};

// libFLAC's stream decoder, fed a stream header made for the frames (the
// format keeps none) and then the frames themselves.
struct FlacApi {
  decltype(&FLAC__stream_decoder_new) make = nullptr;
  decltype(&FLAC__stream_decoder_delete) destroy = nullptr;
  decltype(&FLAC__stream_decoder_init_stream) init = nullptr;
  decltype(&FLAC__stream_decoder_process_single) process = nullptr;
  decltype(&FLAC__stream_decoder_get_state) state = nullptr;
  decltype(&FLAC__stream_decoder_get_decode_position) position = nullptr;
  decltype(&FLAC__stream_decoder_finish) finish = nullptr;
};

constexpr size_t kStreamInfoBytes = 42;

// "fLaC" and a last STREAMINFO block: blocks of `block` samples, 44.1 kHz,
// 2 channels, 16 bits, the length and MD5 unknown.
std::array<uint8_t, kStreamInfoBytes> stream_header(uint32_t block) {
  std::array<uint8_t, kStreamInfoBytes> h{'f', 'L', 'a', 'C', 0x80, 0x00, 0x00, 0x22};
  h[8] = h[10] = static_cast<uint8_t>(block >> 8);
  h[9] = h[11] = static_cast<uint8_t>(block);
  constexpr uint32_t kRate = 44100;
  h[18] = static_cast<uint8_t>(kRate >> 12);
  h[19] = static_cast<uint8_t>(kRate >> 4);
  h[20] = static_cast<uint8_t>((kRate << 4) | (1u << 1));  // 2 channels; 16 bits: (15 >> 4) = 0
  h[21] = 0xF0;                                            // the rest of the 16 bits
  return h;
}

class Flac {
 public:
  explicit Flac(LoadedLibrary lib) : lib_(std::move(lib)) {}
  ~Flac() {
    if (decoder_) api_.destroy(decoder_);
  }
  Flac(const Flac&) = delete;
  Flac& operator=(const Flac&) = delete;

  bool bind() {
    if (!(lib_.bind(api_.make, "FLAC__stream_decoder_new") &&
          lib_.bind(api_.destroy, "FLAC__stream_decoder_delete") &&
          lib_.bind(api_.init, "FLAC__stream_decoder_init_stream") &&
          lib_.bind(api_.process, "FLAC__stream_decoder_process_single") &&
          lib_.bind(api_.state, "FLAC__stream_decoder_get_state") &&
          lib_.bind(api_.position, "FLAC__stream_decoder_get_decode_position") &&
          lib_.bind(api_.finish, "FLAC__stream_decoder_finish")))
      return false;
    decoder_ = api_.make();
    return decoder_ != nullptr;
  }

  // Decodes frames of 16-bit stereo from `in` into exactly `out_n` bytes,
  // each sample in big-endian order or little; `*used` is the bytes of
  // `in` up to the end of the last frame.
  bool decode(const uint8_t* in, size_t n, uint8_t* out, size_t out_n, uint32_t block, bool big,
              size_t* used) {
    header_ = stream_header(block);
    feed_ = Feed{in, n, 0, out, out_n, 0, big, false};
    if (api_.init(decoder_, &Flac::read, nullptr, &Flac::tell, nullptr, &Flac::eof, &Flac::write,
                  nullptr, &Flac::error, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
      return false;
    // Each step decodes a frame (the first, the header); a step that
    // makes nothing more ends it.
    for (size_t steps = 0; feed_.made < out_n && !feed_.bad && steps <= out_n; ++steps) {
      const size_t before = feed_.made;
      if (!api_.process(decoder_)) break;
      const FLAC__StreamDecoderState s = api_.state(decoder_);
      if (s == FLAC__STREAM_DECODER_END_OF_STREAM || s == FLAC__STREAM_DECODER_ABORTED) break;
      if (steps > 0 && feed_.made == before) break;
    }
    FLAC__uint64 at = 0;
    const bool placed = api_.position(decoder_, &at) && at >= kStreamInfoBytes;
    api_.finish(decoder_);
    if (feed_.bad || feed_.made != out_n || !placed) return false;
    *used = static_cast<size_t>(at - kStreamInfoBytes);
    return *used <= n;
  }

 private:
  struct Feed {
    const uint8_t* in;
    size_t n;
    size_t at;  // in the header and the frames together
    uint8_t* out;
    size_t out_n;
    size_t made;
    bool big;
    bool bad;
  };

  static Flac& self(void* client) { return *static_cast<Flac*>(client); }

  static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                            size_t* bytes, void* client) {
    Feed& f = self(client).feed_;
    const std::array<uint8_t, kStreamInfoBytes>& h = self(client).header_;
    size_t given = 0;
    while (given < *bytes && f.at < kStreamInfoBytes + f.n) {
      const size_t piece = f.at < kStreamInfoBytes
                               ? std::min(*bytes - given, kStreamInfoBytes - f.at)
                               : std::min(*bytes - given, kStreamInfoBytes + f.n - f.at);
      const uint8_t* from =
          f.at < kStreamInfoBytes ? h.data() + f.at : f.in + (f.at - kStreamInfoBytes);
      std::memcpy(buffer + given, from, piece);
      given += piece;
      f.at += piece;
    }
    *bytes = given;
    return given == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                      : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  }

  static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* at,
                                            void* client) {
    *at = self(client).feed_.at;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
  }

  static FLAC__bool eof(const FLAC__StreamDecoder*, void* client) {
    const Feed& f = self(client).feed_;
    return f.at >= kStreamInfoBytes + f.n;
  }

  static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                              const FLAC__int32* const samples[], void* client) {
    Feed& f = self(client).feed_;
    const size_t count = frame->header.blocksize;
    if (frame->header.channels != 2 || frame->header.bits_per_sample != 16 ||
        count * 4 > f.out_n - f.made) {
      f.bad = true;
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    uint8_t* p = f.out + f.made;
    for (size_t i = 0; i < count; ++i) {
      for (int c = 0; c < 2; ++c) {
        const auto v = static_cast<uint16_t>(samples[c][i]);
        p[0] = static_cast<uint8_t>(f.big ? v >> 8 : v);
        p[1] = static_cast<uint8_t>(f.big ? v : v >> 8);
        p += 2;
      }
    }
    f.made += count * 4;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }

  static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
    self(client).feed_.bad = true;
  }

  LoadedLibrary lib_;
  FlacApi api_;
  FLAC__StreamDecoder* decoder_ = nullptr;
  std::array<uint8_t, kStreamInfoBytes> header_{};
  Feed feed_{};
};

// The FLAC block of `bytes` of samples: a quarter of them (a stereo
// sample is 4 bytes), halved down to at most `most`.
uint32_t flac_block(size_t bytes, size_t most) {
  size_t block = bytes / 4;
  while (block > most) block /= 2;
  return static_cast<uint32_t>(block);
}

class HdFlac : public ChdCodec {
 public:
  explicit HdFlac(LoadedLibrary lib) : flac_(std::move(lib)) {}
  bool bind() { return flac_.bind(); }

  bool decode(const uint8_t* in, size_t n, uint8_t* out, size_t out_n) override {
    if (n < 1 || (in[0] != 'L' && in[0] != 'B') || out_n % 4 != 0) return false;
    size_t used = 0;
    return flac_.decode(in + 1, n - 1, out, out_n, flac_block(out_n, 2048), in[0] == 'B', &used);
  }

 private:
  Flac flac_;
};

// Puts a CD hunk's frames together from its sector data and its subcode,
// each kept apart.
void interleave(const std::vector<uint8_t>& data, const std::vector<uint8_t>& subcode,
                size_t frames, uint8_t* out) {
  for (size_t k = 0; k < frames; ++k) {
    std::memcpy(out + k * kFrameBytes, data.data() + k * kSectorBytes, kSectorBytes);
    std::memcpy(out + k * kFrameBytes + kSectorBytes, subcode.data() + k * kSubcodeBytes,
                kSubcodeBytes);
  }
}

// cdlz and cdzl: the sector data by `base`, the subcode by deflate.
class CdCodec : public ChdCodec {
 public:
  explicit CdCodec(std::unique_ptr<ChdCodec> base) : base_(std::move(base)) {}

  bool decode(const uint8_t* in, size_t n, uint8_t* out, size_t out_n) override {
    if (out_n % kFrameBytes != 0) return false;
    const size_t frames = out_n / kFrameBytes;
    const size_t length_bytes = out_n < 65536 ? 2 : 3;
    const size_t ecc_bytes = (frames + 7) / 8;
    const size_t head = ecc_bytes + length_bytes;
    if (n < head) return false;
    size_t base_n = 0;
    for (size_t i = 0; i < length_bytes; ++i) base_n = base_n << 8 | in[ecc_bytes + i];
    if (base_n > n - head) return false;
    data_.resize(frames * kSectorBytes);
    subcode_.resize(frames * kSubcodeBytes);
    if (!base_->decode(in + head, base_n, data_.data(), data_.size()) ||
        !subcode_codec_.decode(in + head + base_n, n - head - base_n, subcode_.data(),
                               subcode_.size()))
      return false;
    interleave(data_, subcode_, frames, out);
    for (size_t k = 0; k < frames; ++k) {
      if (!(in[k / 8] & (1u << (k % 8)))) continue;
      uint8_t* sector = out + k * kFrameBytes;
      std::memcpy(sector, kSync, sizeof kSync);
      make_cd_ecc(sector);
    }
    return true;
  }

 private:
  std::unique_ptr<ChdCodec> base_;
  Deflate subcode_codec_;
  std::vector<uint8_t> data_;
  std::vector<uint8_t> subcode_;
};

class CdFlac : public ChdCodec {
 public:
  explicit CdFlac(LoadedLibrary lib) : flac_(std::move(lib)) {}
  bool bind() { return flac_.bind(); }

  bool decode(const uint8_t* in, size_t n, uint8_t* out, size_t out_n) override {
    if (out_n % kFrameBytes != 0) return false;
    const size_t frames = out_n / kFrameBytes;
    data_.resize(frames * kSectorBytes);
    subcode_.resize(frames * kSubcodeBytes);
    size_t used = 0;
    if (!flac_.decode(in, n, data_.data(), data_.size(), flac_block(data_.size(), kSectorBytes),
                      true, &used) ||
        !subcode_codec_.decode(in + used, n - used, subcode_.data(), subcode_.size()))
      return false;
    interleave(data_, subcode_, frames, out);
    return true;
  }

 private:
  Flac flac_;
  Deflate subcode_codec_;
  std::vector<uint8_t> data_;
  std::vector<uint8_t> subcode_;
};

std::unique_ptr<ChdCodec> missing(std::string* why, const char* library) {
  if (why) *why = std::string("a CHD that needs ") + library + ", which is missing";
  return nullptr;
}

std::unique_ptr<ChdCodec> make_lzma(std::string* why, const char* soname) {
  auto codec = std::make_unique<Lzma>(LoadedLibrary::open(soname));
  if (!codec->bind()) return missing(why, "liblzma");
  return codec;
}

template <class Codec>
std::unique_ptr<ChdCodec> make_flac(std::string* why, const char* soname) {
  auto codec = std::make_unique<Codec>(LoadedLibrary::open(soname));
  if (!codec->bind()) return missing(why, "libFLAC");
  return codec;
}

// GF(2^8) of the CD's Reed-Solomon code (x^8 + x^4 + x^3 + x^2 + 1):
// times 2, and its inverse over a ^ times 2 of a.
struct GaloisTables {
  std::array<uint8_t, 256> times2{};
  std::array<uint8_t, 256> undo{};
  constexpr GaloisTables() {
    for (unsigned i = 0; i < 256; ++i)
      times2[i] = static_cast<uint8_t>((i << 1) ^ ((i & 0x80) ? 0x11D : 0));
    for (unsigned i = 0; i < 256; ++i) undo[i ^ times2[i]] = static_cast<uint8_t>(i);
  }
};

// One parity pass of ECMA-130's ECC over the sector from byte 12:
// `majors` code words of `minors` bytes, each taken `step` apart. A mode
// 2 sector's parity takes its header as zeros.
void parity(uint8_t* sector, const GaloisTables& g, size_t majors, size_t minors, size_t mult,
            size_t step, size_t at) {
  const uint8_t* src = sector + 12;
  const size_t zeros = sector[15] == 2 ? 4 : 0;
  const size_t size = majors * minors;
  for (size_t major = 0; major < majors; ++major) {
    size_t index = (major >> 1) * mult + (major & 1);
    uint8_t a = 0;
    uint8_t b = 0;
    for (size_t minor = 0; minor < minors; ++minor) {
      const uint8_t t = index < zeros ? 0 : src[index];
      index += step;
      if (index >= size) index -= size;
      a ^= t;
      b ^= t;
      a = g.times2[a];
    }
    a = g.undo[g.times2[a] ^ b];
    sector[at + major] = a;
    sector[at + major + majors] = a ^ b;
  }
}

constexpr GaloisTables kGalois;

}  // namespace

void make_cd_ecc(uint8_t* sector) {
  parity(sector, kGalois, 86, 24, 2, 86, 0x81C);
  parity(sector, kGalois, 52, 43, 86, 88, 0x8C8);
}

ChdLibraries chd_libraries() {
  return ChdLibraries{DISKLORE_SONAME_LZMA, DISKLORE_SONAME_FLAC};
}

std::unique_ptr<ChdCodec> make_chd_codec(uint32_t tag, std::string* why,
                                         const ChdLibraries& libraries) {
  switch (tag) {
    case chd_tag("zlib"):
      return std::make_unique<Deflate>();
    case chd_tag("lzma"):
      return make_lzma(why, libraries.lzma);
    case chd_tag("huff"):
      return std::make_unique<Huffman>();
    case chd_tag("flac"):
      return make_flac<HdFlac>(why, libraries.flac);
    case chd_tag("cdzl"):
      return std::make_unique<CdCodec>(std::make_unique<Deflate>());
    case chd_tag("cdlz"): {
      std::unique_ptr<ChdCodec> base = make_lzma(why, libraries.lzma);
      if (!base) return nullptr;
      return std::make_unique<CdCodec>(std::move(base));
    }
    case chd_tag("cdfl"):
      return make_flac<CdFlac>(why, libraries.flac);
    case chd_tag("zstd"):
    case chd_tag("cdzs"):
      if (why) *why = "a CHD compressed with zstd";
      return nullptr;
    default:
      if (why) *why = "a CHD compressed with a codec this program does not know";
      return nullptr;
  }
}

}  // namespace disklore::media
