#pragma once
// Storage that many records and texts made one after another (the records
// of a load) are carved from, so that none of them costs an allocation of
// its own: a load of thousands of files is then mostly the reading. An
// arena lives while anything made in it lives, or a handle holds it.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core_meter.h"

namespace disklore {

class Arena {
 public:
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // n bytes, aligned for any of the records; each piece taken counts as
  // one holder of the arena until it is given back.
  void* take(size_t n) {
    n = (n + kAlign - 1) / kAlign * kAlign;
    ++holders_;
    if (used_ + n > room_) return take_new(n);
    void* p = begun_ + used_;
    used_ += n;
    return p;
  }
  // A piece given back; the last holder gone, the arena goes.
  void give_back();
  // About `bytes` are to be taken, one piece after another: as many whole
  // large blocks as they fill, never more, come as one block of the
  // budget's (core_meter.h), when it has them, and the pieces are carved
  // from it first.
  void expect(size_t bytes);

  // The budget every piece of the arena is charged to.
  CoreMeter& core() const { return core_; }

  // Pieces are aligned for every record and text, none of which needs more.
  static constexpr size_t kAlign = 8;

  // A handle that holds an arena, charging its pieces to `core`, for as
  // long as it lives.
  struct Handle {
    explicit Handle(CoreMeter& core) : arena(new Arena(core)) {}
    ~Handle() { arena->give_back(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Arena* get() const { return arena; }
    Arena* arena;
  };

 private:
  explicit Arena(CoreMeter& core) : core_(core) {}
  ~Arena();

  // A piece that does not fit in the chunk begun: a new chunk, or for a
  // large piece storage of its own.
  void* take_new(size_t n);

  static constexpr size_t kChunk = size_t{64} * 1024;
  // The size large blocks are asked for in: the kernel's huge page.
  static constexpr size_t kLargeBlock = size_t{2} << 20;
  std::vector<std::unique_ptr<char[]>> chunks_, large_;
  char* begun_ = nullptr;  // the chunk or block pieces are carved from
  size_t room_ = 0;        // its size
  size_t used_ = 0;        // the bytes of it carved
  char* block_ = nullptr;  // the large block, if one was taken
  size_t block_size_ = 0;
  LargeBlocks* blocks_ = nullptr;  // where it came from
  size_t holders_ = 1;             // the handle that made it
  CoreMeter& core_;
};

}  // namespace disklore
