#pragma once
// The core budget. Every allocation of the database (records, names, paths,
// comments, categories, table buffers) and every line buffer of the prompts is
// counted against it, so that the "Out of memory" and "Out of core" paths are
// real ones. The product's budget is effectively unlimited; tests give small
// ones.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace disklore {

// Where storage of a megabyte and more that is filled from its start on
// comes from: the host gives it in the kernel's huge pages where it can,
// one page fault for 2 MB rather than one for every 4 KB. None, and such
// storage is allocated as any other.
class LargeBlocks {
 public:
  virtual ~LargeBlocks() = default;
  // At least n bytes, their count in *size; none when there are none.
  virtual char* take(size_t n, size_t* size) = 0;
  virtual void give(char* block, size_t size) = 0;
};

class CoreMeter {
 public:
  static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max() / 2;
  static constexpr uint16_t kCap = 65512;  // the largest figure the program shows

  explicit CoreMeter(size_t budget = kUnlimited) : budget_(budget) {}

  // Takes n bytes from the budget; false (and nothing taken) when they are
  // not there. Inline: a load takes and gives for every record and text.
  [[nodiscard]] bool take(size_t n) {
    if (n > budget_ || used_ > budget_ - n) return false;
    used_ += n;
    return true;
  }
  void give(size_t n) { used_ -= n < used_ ? n : used_; }

  // Bytes still free, capped at 65512, as the program compares and shows it.
  uint16_t core_left() const;
  size_t used() const { return used_; }
  size_t budget() const { return budget_; }
  void set_budget(size_t budget) { budget_ = budget; }
  // Where the records of a large load are carved from, if anywhere.
  LargeBlocks* large_blocks() const { return large_blocks_; }
  void set_large_blocks(LargeBlocks* blocks) { large_blocks_ = blocks; }

 private:
  size_t budget_;
  size_t used_ = 0;
  LargeBlocks* large_blocks_ = nullptr;
};

// A piece of the budget held while its holder lives, all of it or none:
// the working storage of a screen that runs for a while.
class CoreReservation {
 public:
  CoreReservation(CoreMeter& core, size_t bytes)
      : core_(core), bytes_(core.take(bytes) ? bytes : 0) {}
  ~CoreReservation() { core_.give(bytes_); }
  CoreReservation(const CoreReservation&) = delete;
  CoreReservation& operator=(const CoreReservation&) = delete;
  bool held() const { return bytes_ != 0; }

 private:
  CoreMeter& core_;
  size_t bytes_;
};

}  // namespace disklore
