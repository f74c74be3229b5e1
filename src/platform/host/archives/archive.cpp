#include "platform/host/archives/archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/host/archives/arc.h"
#include "platform/host/archives/arj.h"
#include "platform/host/archives/arj_decode.h"
#include "platform/host/archives/library.h"
#include "platform/host/archives/lzh.h"
#include "platform/host/archives/rar_program.h"
#include "platform/host/archives/zip.h"
#include "platform/host/archives/zoo.h"

namespace disklore::archives {

namespace {

bool starts(const std::string& h, const char* m, size_t n, size_t at = 0) {
  return h.size() >= at + n && std::memcmp(h.data() + at, m, n) == 0;
}

// Raw deflate data inflated into at most `limit` bytes.
std::optional<std::string> inflate_raw(media::Medium& file, const Member& m, uint64_t limit) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  // Deflate expands its input at most about 1032 times: a member that
  // says it is larger is not believed.
  std::string out(static_cast<size_t>(std::min<uint64_t>({limit, m.size, m.packed * 1032 + 1})),
                  '\0');
  // Read in pieces no larger than the member: most are small, and a
  // piece is never cleared first.
  const size_t piece = static_cast<size_t>(std::min<uint64_t>(m.packed, uint64_t{64} << 10));
  std::unique_ptr<uint8_t[]> in(new uint8_t[std::max<size_t>(piece, 1)]);
  uint64_t at = m.offset, left = m.packed;
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int got = Z_OK;
  while (got == Z_OK && z.avail_out > 0) {
    if (z.avail_in == 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece));
      if (n == 0 || !file.read(at, in.get(), n)) break;
      at += n;
      left -= n;
      z.next_in = in.get();
      z.avail_in = static_cast<uInt>(n);
    }
    got = inflate(&z, Z_NO_FLUSH);
  }
  const size_t made = out.size() - z.avail_out;
  inflateEnd(&z);
  if (got != Z_OK && got != Z_STREAM_END) return std::nullopt;
  out.resize(made);
  return out;
}

}  // namespace

std::optional<Format> recognise(media::Medium& file, Unpacker* unpacker) {
  if (is_zip(file)) return Format::kZip;
  if (is_arj(file)) return Format::kArj;
  if (is_lzh(file)) return Format::kLzh;
  if (is_zoo(file)) return Format::kZoo;
  if (is_arc(file)) return Format::kArc;
  if (is_library_archive(file, unpacker) || rar_behind_program(file)) return Format::kLibrary;
  // Last, as it looks at the file's end alone: a ZIP behind other bytes.
  if (is_zip_at_end(file)) return Format::kZip;
  return std::nullopt;
}

bool may_be_archive(const std::string& h, bool programs) {
  if (h.size() < 4) return false;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(h[i]); };
  return starts(h, "PK\x03\x04", 4) || starts(h, "PK\x05\x06", 4) ||
         (programs && starts(h, "MZ", 2)) || (b(0) == 0x60 && b(1) == 0xEA) ||
         (h.size() >= 7 && starts(h, "-", 1, 2) && starts(h, "-", 1, 6)) || starts(h, "ZOO ", 4) ||
         (b(0) == 0x1A && b(1) != 0 && b(1) <= 30) || starts(h, "7z\xBC\xAF", 4) ||
         starts(h, "Rar!", 4) || starts(h, "MSCF", 4) || starts(h, "ustar", 5, 257) ||
         starts(h, "\x1F\x8B", 2) || starts(h, "\x1F\x9D", 2) || starts(h, "BZh", 3) ||
         starts(h,
                "\xFD"
                "7zXZ",
                5) ||
         starts(h, "\x28\xB5\x2F\xFD", 4) || starts(h, "LZIP", 4) || starts(h, "\x5D\0\0", 3);
}

std::optional<Members> list_members(Format format, media::Medium& file, std::string* why,
                                    Unpacker* unpacker) {
  switch (format) {
    case Format::kZip:
      return list_zip(file, why);
    case Format::kArj:
      return list_arj(file, why);
    case Format::kLzh:
      return list_lzh(file, why);
    case Format::kArc:
      return list_arc(file, why);
    case Format::kZoo:
      return list_zoo(file, why);
    case Format::kLibrary: {
      // A self-extractor's archive is read from its marker on.
      const std::unique_ptr<media::Medium> rar = rar_view(file);
      return list_library(rar ? *rar : file, unpacker, why);
    }
  }
  return std::nullopt;
}

std::optional<std::string> member_bytes(Format format, media::Medium& file, const Member& m,
                                        uint64_t limit, Unpacker* unpacker) {
  switch (m.packing) {
    case Packing::kNone:
      return std::nullopt;
    case Packing::kStored: {
      std::string out(static_cast<size_t>(std::min<uint64_t>({limit, m.size, m.packed})), '\0');
      if (!out.empty() && !file.read(m.offset, out.data(), out.size())) return std::nullopt;
      return out;
    }
    case Packing::kDeflate:
      return inflate_raw(file, m, limit);
    case Packing::kArj:
      if (format != Format::kArj) return std::nullopt;
      return arj_decode(static_cast<int>(m.index), file, m.offset, m.packed, m.size, m.crc, limit);
    case Packing::kLibrary:
      if (format == Format::kLzh)
        return library_lzh_bytes(file, unpacker, m.header, m.offset + m.packed,
                                 std::min(limit, m.size));
      if (format != Format::kLibrary) return std::nullopt;
      if (m.head.size() >= std::min(limit, m.size))
        return m.head.substr(0, static_cast<size_t>(std::min<uint64_t>(limit, m.head.size())));
      if (const std::unique_ptr<media::Medium> rar = rar_view(file))
        return library_member_bytes(*rar, unpacker, m.index, std::min(limit, m.size));
      return library_member_bytes(file, unpacker, m.index, std::min(limit, m.size));
  }
  return std::nullopt;
}

}  // namespace disklore::archives
