// Feeds arbitrary bytes to the program's side of the archive helper as all
// that a helper says (a helper whose library crashed may say anything): a
// stand-in helper, a shell script, writes them and takes whatever it is
// sent. Whatever the frames say, a listing and then a read must end, list
// no more members than asked for and give no more bytes than asked for.
// The seeds are answers laid out by the protocol's table.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/host/archives/unpacker.h"

namespace {

using namespace disklore::archives;

// The script, in a folder of its own: the answers, then its output closed
// (the program sees the end) while what it is sent is read and dropped.
struct StandIn {
  StandIn() {
    char folder[] = "/tmp/disklore-fuzz-XXXXXX";
    const std::string dir = mkdtemp(folder);
    answers = dir + "/answers";
    program = dir + "/helper";
    std::ofstream(program) << "#!/bin/sh\ncat '" << answers
                           << "'\nexec 1>&-\nexec cat >/dev/null\n";
    chmod(program.c_str(), 0755);
    folder_ = dir;
  }
  // Nothing is left behind once the fuzzer ends.
  ~StandIn() {
    unlink(answers.c_str());
    unlink(program.c_str());
    rmdir(folder_.c_str());
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
  std::string answers, program;

 private:
  std::string folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const StandIn stand_in;
  std::ofstream(stand_in.answers, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto medium = disklore::media::make_memory_medium(std::string(300, 'A'));
  ArchiveBytes bytes;
  bytes.file = medium.get();
  bytes.length = medium->length();
  Unpacker u(stand_in.program);
  const Listing l = u.list(bytes, ListWanted{8, 512, 4096});
  if (l.entries.size() > 8) __builtin_trap();
  for (const LibraryEntry& e : l.entries)
    if (e.head.size() > 4096 || e.name.size() > 4096) __builtin_trap();
  const std::optional<std::string> got = u.read(bytes, 0, 0, 100);
  if (got && got->size() > 100) __builtin_trap();
  return 0;
}
