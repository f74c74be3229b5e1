// disklore-unpack: the one program that runs the system's archive library,
// started by disklore (once for a walk, again after a crash) to read the
// 7z, RAR, CAB and tar archives of a drive and the data of LZH members. A
// damaged or hostile archive that crashes the library, or makes it run
// without end, costs this process alone: the program keeps the archive as
// a plain file and goes on with a new helper.
//
// It reads requests on its standard input and answers on its standard
// output (platform/host/archives/unpack_protocol.h), and holds no file:
// the archive's bytes are asked of the program as the library reads them.
// Its processor time is bounded for each request by the seconds the
// program gives it (by the archive's size), its memory (its address space)
// to kMostMemory.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <string>

#include "platform/host/archives/unpack_protocol.h"
#include "unpack_reader.h"

namespace {

using namespace disklore;
using archives::unpack::FrameIn;
using archives::unpack::FrameOut;
using archives::unpack::Kind;
using archives::unpack::kMostReason;

constexpr rlim_t kMostMemory = rlim_t{512} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The address sanitizer reserves far more address space than the limit
// allows: a sanitized build runs without it.
// A crash leaves no core file behind either.
void limit_memory() {
  const struct rlimit none { 0, 0 };
  setrlimit(RLIMIT_CORE, &none);
  if (kSanitized) return;
  const struct rlimit r { kMostMemory, kMostMemory };
  setrlimit(RLIMIT_AS, &r);
}

// The processor time used so far and the request's share: past it, the
// system ends the process (SIGXCPU).
void limit_time(uint32_t seconds) {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  const auto used = static_cast<uint64_t>(u.ru_utime.tv_sec + u.ru_stime.tv_sec);
  struct rlimit r {};
  getrlimit(RLIMIT_CPU, &r);
  rlim_t soft = used + std::max<uint32_t>(seconds, 1);
  if (r.rlim_max != RLIM_INFINITY && soft > r.rlim_max) soft = r.rlim_max;
  r.rlim_cur = soft;
  setrlimit(RLIMIT_CPU, &r);
}

bool end(unpack_helper::Status status, const std::string& why) {
  const std::string reason = why.substr(0, kMostReason);
  return archives::unpack::write_all(STDOUT_FILENO, FrameOut(Kind::kEnd)
                                                        .u8(static_cast<uint8_t>(status))
                                                        .u16(static_cast<uint16_t>(reason.size()))
                                                        .bytes(reason)
                                                        .done());
}

bool known(uint8_t formats) {
  return formats <= 1;
}

// One request answered; false when the program went away or asked
// something no request is.
bool serve(unpack_helper::Reading& reading, const std::string& body) {
  FrameIn f(body);
  std::string why;
  const Kind kind = f.kind();
  const uint32_t seconds = f.u32();
  if (kind == Kind::kList) {
    const uint64_t length = f.u64();
    const uint8_t formats = f.u8();
    unpack_helper::ListWanted w;
    w.most_members = f.u32();
    w.head_bytes = f.u32();
    w.diz_bytes = f.u32();
    if (!f.ended() || !known(formats)) return false;
    limit_time(seconds);
    const auto s = reading.list(length, static_cast<unpack_helper::Formats>(formats), w, &why);
    return !reading.lost() && end(s, why);
  }
  if (kind == Kind::kRead) {
    const uint64_t length = f.u64();
    const uint8_t formats = f.u8();
    const bool afresh = f.u8() != 0;
    const uint32_t index = f.u32();
    const uint64_t offset = f.u64();
    const uint64_t count = f.u64();
    if (!f.ended() || !known(formats)) return false;
    limit_time(seconds);
    const auto s = reading.read(length, static_cast<unpack_helper::Formats>(formats), afresh, index,
                                offset, count, &why);
    return !reading.lost() && end(s, why);
  }
  return false;
}

}  // namespace

int main() {
  limit_memory();
  // Names the archives store as characters come out as UTF-8.
  std::setlocale(LC_ALL, "C.UTF-8");
  unpack_helper::Reading reading(STDIN_FILENO, STDOUT_FILENO);
  for (std::string body; archives::unpack::read_frame(STDIN_FILENO, &body);)
    if (!serve(reading, body)) return 1;
  return 0;
}
