#pragma once
// Checksums of many runs of bytes at once (every file of a disk, an image
// and the image inside it): the runs are read one after another by the
// calling thread, in chunks, and each chunk is handed to the three digests
// of its run, which worker threads feed side by side. So a disk of many
// files keeps every core busy, and one large file costs about its MD5
// alone, the slowest of the three. Each digest takes its run's chunks in
// order; the results come in the order of the runs, whatever the threads
// did. The chunks in flight are bounded, so memory does not grow with the
// runs' sizes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sums.h"

namespace disklore::sums {

// One run of bytes, read in order.
class Run {
 public:
  virtual ~Run() = default;
  // Up to n bytes at the run's current place; 0 at its end or on a failure.
  virtual size_t read(uint8_t* buffer, size_t n) = 0;
  // Once read() gave 0: whether every byte of the run was read.
  virtual bool whole() const = 0;
};

// Opens a run when its turn comes; none when it cannot be read.
using OpenRun = std::function<std::unique_ptr<Run>()>;

inline constexpr size_t kChunkBytes = size_t{256} * 1024;

// The three checksums of every run, in their order; a run that could not
// be opened or read whole has none known. Without the crypto library every
// run has none, none is opened, and *why says so. `threads` 0: as many as
// the process may run on. `crypto_soname` null: the build's own library
// (another for a test, digests.h).
std::vector<Sums> checksum_runs(const std::vector<OpenRun>& runs, unsigned threads,
                                std::string* why, const char* crypto_soname = nullptr);

// The three checksums of the host file at `path`, read whole (a local
// file to look for on the shelf); none, with the reason in *why, when it
// cannot be opened or read, or the crypto library is missing.
std::optional<Sums> checksum_host_file(const std::string& path, std::string* why,
                                       const char* crypto_soname = nullptr);

// The processors this process may run on (its affinity), at least 1.
unsigned usable_processors();

}  // namespace disklore::sums
