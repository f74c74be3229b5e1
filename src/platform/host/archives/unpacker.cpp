#include "platform/host/archives/unpacker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "platform/host/disks/sigpipe_held.h"

namespace disklore::archives {

namespace {

using unpack::FrameIn;
using unpack::FrameOut;
using unpack::Kind;

// Of an archive's bytes, the helper may ask for this many times their
// number in one request (the library reads some of them twice), and a
// little more: beyond it, it is going round in circles.
constexpr uint64_t kMostRereads = 16;
constexpr uint64_t kMostExtraServed = uint64_t{16} << 20;

// A helper that neither answers nor spends its processor time (stopped,
// or waiting for something) is given this many times its seconds, and
// some, before it is ended.
constexpr int kWaitFactor = 3;
constexpr int kWaitExtraSeconds = 30;

using Deadline = std::chrono::steady_clock::time_point;

// `n` bytes from the helper, waiting no later than `deadline` for each.
bool read_by(int fd, char* to, size_t n, Deadline deadline) {
  while (n > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    struct pollfd p {
      fd, POLLIN, 0
    };
    const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 60000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) continue;
    const ssize_t got = ::read(fd, to, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool read_frame_by(int fd, std::string* body, Deadline deadline) {
  char head[4];
  if (!read_by(fd, head, 4, deadline)) return false;
  const uint32_t n = get_le32(reinterpret_cast<const uint8_t*>(head));
  if (n == 0 || n > unpack::kMostFrame) return false;
  body->resize(n);
  return read_by(fd, body->data(), n, deadline);
}

Answer answer_of(unpack::Status s) {
  switch (s) {
    case unpack::Status::kOk:
      return Answer::kOk;
    case unpack::Status::kNoArchive:
      return Answer::kNoArchive;
    case unpack::Status::kDamaged:
      return Answer::kDamaged;
    case unpack::Status::kMore:
      return Answer::kMore;
  }
  return Answer::kFailed;
}

// The bytes the helper asked for: `n` at `offset` of the archive's bytes.
bool serve(const ArchiveBytes& b, uint64_t offset, uint32_t n, std::string* out) {
  out->assign(n, '\0');
  const uint64_t real = offset < b.length ? std::min<uint64_t>(n, b.length - offset) : 0;
  if (real > 0 && !b.file->read(b.base + offset, out->data(), static_cast<size_t>(real)))
    return false;
  // Past the data, only the end mark's 0 byte.
  return real == n || (b.end_mark && offset + n == b.length + 1);
}

}  // namespace

struct Unpacker::Exchange {
  Kind data = Kind::kData;             // kMember or kData
  std::function<bool(FrameIn&)> take;  // whether the frame is sound
  unpack::Status status = unpack::Status::kDamaged;
  std::string why;
};

Unpacker::Unpacker(std::string program, Limits limits)
    : program_(std::move(program)), limits_(limits) {}

uint32_t Unpacker::seconds_for(const ArchiveBytes& bytes) const {
  const uint64_t more = bytes.length / std::max<uint64_t>(limits_.bytes_per_second, 1);
  return static_cast<uint32_t>(std::min<uint64_t>(limits_.base_seconds + more, 0xFFFFFFFF));
}

Unpacker::~Unpacker() {
  stop();
}

void Unpacker::stop() {
  if (to_ >= 0) ::close(to_);
  if (from_ >= 0) ::close(from_);
  to_ = from_ = -1;
  last_read_ = false;
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

bool Unpacker::start() {
  // A helper that ended while it waited (killed from outside) is replaced
  // before it is given an archive.
  if (pid_ >= 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
    pid_ = -1;
    stop();
  }
  if (pid_ >= 0) return true;
  if (access(program_.c_str(), X_OK) != 0) return false;
  int to[2], from[2];
  if (pipe2(to, O_CLOEXEC) != 0) return false;
  if (pipe2(from, O_CLOEXEC) != 0) {
    ::close(to[0]);
    ::close(to[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attrs;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attrs);
  posix_spawn_file_actions_adddup2(&actions, to[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Nothing else of the program's (the catalogue, an image) is open in it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGXFSZ, SIGXCPU}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attrs, &none);
  posix_spawnattr_setsigdefault(&attrs, &defaults);
  // Its own process group: Ctrl-C at the terminal is the program's alone.
  posix_spawnattr_setpgroup(&attrs, 0);
  posix_spawnattr_setflags(&attrs,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string path = program_;
  char* argv[] = {path.data(), nullptr};
  // No environment: nothing of the user's (a locale, a preload) changes
  // how the helper reads.
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program_.c_str(), &actions, &attrs, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attrs);
  ::close(to[0]);
  ::close(from[1]);
  if (rc != 0) {
    ::close(to[1]);
    ::close(from[0]);
    return false;
  }
  pid_ = pid;
  to_ = to[1];
  from_ = from[0];
  ++started_;
  return true;
}

bool Unpacker::send(const std::string& frame) {
  SigpipeHeld held;
  return unpack::write_all(to_, frame);
}

void Unpacker::fail(std::string* why, const std::string& what) {
  if (why) *why = what;
  stop();
}

bool Unpacker::exchange(const ArchiveBytes& bytes, Exchange& x) {
  const uint64_t total = bytes.length + (bytes.end_mark ? 1 : 0);
  const uint64_t most_served = (total + 1) * kMostRereads + kMostExtraServed;
  uint64_t served = 0;
  const Deadline deadline =
      std::chrono::steady_clock::now() +
      std::chrono::seconds(int64_t{seconds_for(bytes)} * kWaitFactor + kWaitExtraSeconds);
  std::string body, piece;
  for (;;) {
    if (!read_frame_by(from_, &body, deadline)) return false;
    FrameIn f(body);
    const Kind kind = f.kind();
    if (kind == Kind::kWant) {
      const uint64_t offset = f.u64();
      const uint32_t n = f.u32();
      if (!f.ended() || n == 0 || n > unpack::kMostPiece || offset > total || n > total - offset)
        return false;
      served += n;
      if (served > most_served) return false;
      const bool read = serve(bytes, offset, n, &piece);
      if (!send(FrameOut(Kind::kBytes).u8(read ? 1 : 0).bytes(read ? piece : "").done()))
        return false;
    } else if (kind == Kind::kEnd) {
      const uint8_t status = f.u8();
      const std::string_view why = f.bytes(f.u16());
      if (!f.ended() || status > static_cast<uint8_t>(unpack::Status::kMore)) return false;
      x.status = static_cast<unpack::Status>(status);
      x.why = why;
      return true;
    } else if (kind != x.data || !x.take(f)) {
      return false;
    }
  }
}

Listing Unpacker::list(const ArchiveBytes& bytes, const ListWanted& wanted) {
  Listing out;
  last_read_ = false;
  if (!start()) {
    out.answer = Answer::kNoHelper;
    out.why = "no archive helper " + program_;
    return out;
  }
  const uint32_t most_head = std::max(wanted.head_bytes, wanted.diz_bytes);
  Exchange x;
  x.data = Kind::kMember;
  x.take = [&](FrameIn& f) {
    LibraryEntry e;
    e.index = f.u32();
    const uint8_t flags = f.u8();
    e.size = f.u64();
    e.mtime = static_cast<int64_t>(f.u64());
    e.name = f.bytes(f.u16());
    e.method = f.bytes(f.u8());
    e.head = f.bytes(f.u32());
    e.utf8 = flags & unpack::flag::kUtf8Name;
    e.is_dir = flags & unpack::flag::kDir;
    e.encrypted = flags & unpack::flag::kEncrypted;
    e.size_set = flags & unpack::flag::kSizeSet;
    const bool after = out.entries.empty() || e.index > out.entries.back().index;
    const bool sound = f.ended() && after && e.name.size() <= unpack::kMostName &&
                       out.entries.size() < wanted.most_members && e.head.size() <= most_head &&
                       e.head.size() <= e.size && (e.head.empty() || !(e.is_dir || e.encrypted));
    if (sound) out.entries.push_back(std::move(e));
    return sound;
  };
  const std::string request = FrameOut(Kind::kList)
                                  .u32(seconds_for(bytes))
                                  .u64(bytes.length + (bytes.end_mark ? 1 : 0))
                                  .u8(static_cast<uint8_t>(bytes.formats))
                                  .u32(wanted.most_members)
                                  .u32(wanted.head_bytes)
                                  .u32(wanted.diz_bytes)
                                  .done();
  if (!send(request) || !exchange(bytes, x)) {
    out.entries.clear();
    fail(&out.why, "the archive helper stopped, or answered what no helper says");
    return out;
  }
  out.answer = answer_of(x.status);
  out.why = x.why;
  return out;
}

std::optional<std::string> Unpacker::read(const ArchiveBytes& bytes, uint32_t index,
                                          uint64_t offset, uint64_t count, std::string* why) {
  if (!start()) {
    if (why) *why = "no archive helper " + program_;
    return std::nullopt;
  }
  const bool afresh = offset == 0 || !last_read_ || last_file_ != bytes.file ||
                      last_base_ != bytes.base || last_index_ != index;
  last_read_ = false;
  std::string data;
  Exchange x;
  x.data = Kind::kData;
  x.take = [&](FrameIn& f) {
    const std::string_view piece = f.rest();
    if (piece.size() > count - data.size()) return false;
    data.append(piece);
    return true;
  };
  const std::string request = FrameOut(Kind::kRead)
                                  .u32(seconds_for(bytes))
                                  .u64(bytes.length + (bytes.end_mark ? 1 : 0))
                                  .u8(static_cast<uint8_t>(bytes.formats))
                                  .u8(afresh ? 1 : 0)
                                  .u32(index)
                                  .u64(offset)
                                  .u64(count)
                                  .done();
  if (!send(request) || !exchange(bytes, x)) {
    fail(why, "the archive helper stopped, or answered what no helper says");
    return std::nullopt;
  }
  if (x.status != unpack::Status::kOk) {
    if (why) *why = x.why;
    return std::nullopt;
  }
  last_read_ = true;
  last_file_ = bytes.file;
  last_base_ = bytes.base;
  last_index_ = index;
  return data;
}

std::string unpacker_beside_this_program() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "disklore-unpack";
  std::string self(buf, static_cast<size_t>(n));
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) +
         "/disklore-unpack";
}

}  // namespace disklore::archives
