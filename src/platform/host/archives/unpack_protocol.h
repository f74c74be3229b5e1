#pragma once
// The archive helper's protocol: how the program and disklore-unpack, the
// one program that runs the system's archive library, talk over the
// helper's standard input and output. The program asks; the helper, which
// holds no file of its own, asks back for the archive's bytes as the
// library reads them, and answers. Every frame, both ways:
//
//   offset size  field
//   0      4     body length n (LE), 1 to kMostFrame
//   4      1     kind
//   5      n-1   fields of the kind, little-endian, strings as raw bytes:
//
//   program -> helper
//   kList  (1)  u32 processor seconds, u64 archive length, u8 formats,
//               u32 most members, u32 head bytes, u32 FILE_ID.DIZ head bytes
//   kRead  (2)  u32 processor seconds, u64 archive length, u8 formats,
//               u8 afresh, u32 member, u64 offset, u64 count
//   kBytes (3)  u8 1 (read) or 0 (cannot be read), then the bytes asked
//   helper -> program
//   kWant  (10) u64 offset, u32 count (at most kMostPiece)
//   kMember(11) u32 member (its place among every header of the archive),
//               u8 flags (kDir, kEncrypted, kUtf8Name, kSizeSet), u64 size,
//               u64 seconds since 1970 (two's complement), u16 name length,
//               name, u8 method length, method, u32 head length, head
//   kData  (12) bytes of the member, in order
//   kEnd   (13) u8 status, u16 reason length, reason
//
// The helper has the processor seconds of a request to answer it in: then
// the system ends it. A kList is answered by kWant exchanges and kMember frames, a kRead by
// kWant exchanges and kData frames, each ended by one kEnd. A kRead goes
// on from the last one's place (the library reads a member front to back
// only) unless it is `afresh` or asks for bytes behind that place: then the
// helper reads the archive again up to the member.
//
// What the helper says is never trusted: after a crash of the library it
// may say anything. A frame is read only within kMostFrame, each field
// only within its frame, and the caller holds every count to its request.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_order.h"

namespace disklore::archives::unpack {

enum class Kind : uint8_t {
  kList = 1,
  kRead = 2,
  kBytes = 3,
  kWant = 10,
  kMember = 11,
  kData = 12,
  kEnd = 13,
};

// What the helper found.
enum class Status : uint8_t {
  kOk = 0,         // listed, or read
  kNoArchive = 1,  // no format of the library's (a lone gzip)
  kDamaged = 2,    // damaged, or hostile (expands without end)
  kMore = 3,       // more members than the most asked for
};

// The formats the library may take the archive for.
enum class Formats : uint8_t {
  kOwn = 0,  // 7z, RAR, CAB, tar plain or compressed
  kLzh = 1,  // one LZH member, its header first, an end mark after it
};

namespace flag {
inline constexpr uint8_t kDir = 1;
inline constexpr uint8_t kEncrypted = 2;
inline constexpr uint8_t kUtf8Name = 4;
inline constexpr uint8_t kSizeSet = 8;
}  // namespace flag

inline constexpr uint32_t kMostPiece = uint32_t{64} << 10;
inline constexpr uint32_t kMostName = 4096;
inline constexpr uint32_t kMostReason = 256;
inline constexpr uint32_t kMostFrame = kMostPiece + kMostName + 64;

// A frame's body as it is put together.
class FrameOut {
 public:
  explicit FrameOut(Kind kind) : bytes_(4, '\0') { u8(static_cast<uint8_t>(kind)); }
  FrameOut& u8(uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  FrameOut& u16(uint16_t v) {
    uint8_t b[2];
    put_le16(b, v);
    bytes_.append(reinterpret_cast<const char*>(b), 2);
    return *this;
  }
  FrameOut& u32(uint32_t v) {
    uint8_t b[4];
    put_le32(b, v);
    bytes_.append(reinterpret_cast<const char*>(b), 4);
    return *this;
  }
  FrameOut& u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    return u32(static_cast<uint32_t>(v >> 32));
  }
  FrameOut& bytes(std::string_view b) {
    bytes_.append(b);
    return *this;
  }
  // The whole frame, its length in front.
  const std::string& done() {
    put_le32(reinterpret_cast<uint8_t*>(bytes_.data()), static_cast<uint32_t>(bytes_.size() - 4));
    return bytes_;
  }

 private:
  std::string bytes_;
};

// A frame's body as it is taken apart: a field past the end leaves it
// !ok(), and every later one reads as zero.
class FrameIn {
 public:
  explicit FrameIn(std::string_view body) : body_(body) {}
  Kind kind() { return static_cast<Kind>(u8()); }
  uint8_t u8() { return take(1) ? p()[0] : 0; }
  uint16_t u16() { return take(2) ? get_le16(p()) : 0; }
  uint32_t u32() { return take(4) ? get_le32(p()) : 0; }
  uint64_t u64() { return take(8) ? get_le64(p()) : 0; }
  std::string_view bytes(size_t n) { return take(n) ? body_.substr(at_ - n, n) : ""; }
  std::string_view rest() { return bytes(body_.size() - at_); }
  bool ok() const { return ok_; }
  bool ended() const { return ok_ && at_ == body_.size(); }

 private:
  bool take(size_t n) {
    if (!ok_ || n > body_.size() - at_) return ok_ = false;
    at_ += n;
    last_ = n;
    return true;
  }
  const uint8_t* p() const { return reinterpret_cast<const uint8_t*>(body_.data() + at_ - last_); }
  std::string_view body_;
  size_t at_ = 0, last_ = 0;
  bool ok_ = true;
};

// Writes all of `bytes`; false when the other side has gone.
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

inline bool read_all(int fd, char* to, size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, to, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// The body of the next frame; false at the end of the stream, or for a
// length no frame may have.
inline bool read_frame(int fd, std::string* body) {
  uint8_t head[4];
  if (!read_all(fd, reinterpret_cast<char*>(head), 4)) return false;
  const uint32_t n = get_le32(head);
  if (n == 0 || n > kMostFrame) return false;
  body->resize(n);
  return read_all(fd, body->data(), n);
}

}  // namespace disklore::archives::unpack
