#pragma once
// The archive helper as the program sees it: disklore-unpack, the one
// program that runs the system's archive library, started when a walk
// first needs it and kept for the archives after, started again after it
// crashed, ran out of its processor time or memory, or answered nonsense.
// Such an archive reads as one that cannot be read (the drive keeps it as
// a plain file), and the next one goes to a new helper.
//
// A helper that says nothing for far longer than its processor time
// allows is ended too.
//
// The helper asks for the archive's bytes as it reads them, from the
// medium given with each request; what it says is held to the request
// (unpack_protocol.h): a frame too long, a field past its frame, a member
// more than asked for, data past the count, a read past the archive, or
// many times more of the archive asked for than it holds, and the helper
// is ended.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/archives/unpack_protocol.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

// A member as the helper lists it.
struct LibraryEntry {
  uint32_t index = 0;  // its place among every header of the archive
  std::string name;    // the archive's own bytes, or UTF-8 when `utf8`
  bool utf8 = false;
  bool is_dir = false;
  bool encrypted = false;
  bool size_set = false;
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since 1970
  std::string method;
  std::string head;  // the first bytes of its data
};

// The bytes the library reads: `length` bytes of `file` from `base` on,
// and with `end_mark` one 0 byte after them (one LZH member: the library
// looks a byte past a member's data before it ends it).
struct ArchiveBytes {
  media::Medium* file = nullptr;
  uint64_t base = 0;
  uint64_t length = 0;
  bool end_mark = false;
  unpack::Formats formats = unpack::Formats::kOwn;
};

enum class Answer : uint8_t {
  kOk,
  kNoArchive,  // the library found no archive there
  kDamaged,    // it found one it cannot read
  kMore,       // more members than asked for
  kFailed,     // the helper crashed, ran out of a limit or lied
  kNoHelper,   // there is no helper to start
};

struct Listing {
  Answer answer = Answer::kFailed;
  std::vector<LibraryEntry> entries;
  std::string why;
};

struct ListWanted {
  uint32_t most_members = 0;
  uint32_t head_bytes = 0;
  uint32_t diz_bytes = 0;
};

// The processor time a request may take: `base_seconds`, and one second
// more for each `bytes_per_second` of the archive.
struct Limits {
  uint32_t base_seconds = 10;
  uint64_t bytes_per_second = uint64_t{20} << 20;
};

class Unpacker {
 public:
  // `program`: the helper's path (unpacker_beside_this_program()).
  explicit Unpacker(std::string program, Limits limits = {});
  ~Unpacker();
  Unpacker(const Unpacker&) = delete;
  Unpacker& operator=(const Unpacker&) = delete;

  Listing list(const ArchiveBytes& bytes, const ListWanted& wanted);
  // `count` bytes of member `index` from `offset` on (fewer at its end);
  // none when they cannot be read. A read that goes on from where the last
  // one of the same member of the same medium ended is not read again
  // from the archive's start.
  std::optional<std::string> read(const ArchiveBytes& bytes, uint32_t index, uint64_t offset,
                                  uint64_t count, std::string* why = nullptr);

  // The helper ends (the disk left the drive); the next request starts one.
  void stop();

  // The running helper's process, -1 without one; how many were started.
  pid_t helper() const { return pid_; }
  int started() const { return started_; }
  const std::string& program() const { return program_; }

 private:
  struct Exchange;
  bool start();
  bool send(const std::string& frame);
  // Frames until the request's kEnd, the helper's kWant answered from
  // `bytes`; each other frame given to `take`, which says whether it is
  // sound. False when the helper went or lied (and was ended).
  bool exchange(const ArchiveBytes& bytes, Exchange& x);
  void fail(std::string* why, const std::string& what);

  uint32_t seconds_for(const ArchiveBytes& bytes) const;

  std::string program_;
  Limits limits_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  int started_ = 0;
  // The member the last read ended in, to go on from.
  const media::Medium* last_file_ = nullptr;
  uint64_t last_base_ = 0;
  uint32_t last_index_ = 0;
  bool last_read_ = false;
};

// disklore-unpack in the folder of the running program: the helper comes
// beside the programs, in the build tree as where they are installed.
std::string unpacker_beside_this_program();

}  // namespace disklore::archives
