#pragma once
// The long name that VFAT stores in the slots before an 8.3 entry.
//
// Long-name slot (attribute 0Fh), byte table:
//
//   00h  1  order: 1 for the slot nearest the entry, counting up; the
//           first slot of the run (the name's end) adds 40h
//   01h 10  characters 1-5 of the slot's part, UCS-2 little-endian
//   0Bh  1  0Fh
//   0Dh  1  checksum of the entry's 11 name bytes
//   0Eh 12  characters 6-11
//   1Ch  4  characters 12-13
//
// Each slot holds 13 characters; the name ends at a 0000h (the rest is
// FFFFh). A run belongs to the entry that follows it only when its orders
// count down without a gap to 1 and every slot carries the checksum of
// that entry's name: a run left over by a DOS program that renamed or
// deleted the entry does not.

#include <cstdint>
#include <string>

namespace disklore::fat {

// The checksum VFAT keeps of an entry's 11 name bytes, as stored.
uint8_t name_checksum(const uint8_t* entry);

class LongNameSlots {
 public:
  // A long-name slot, in directory order.
  void take(const uint8_t* slot);
  // Any slot that is neither a long-name slot nor the entry they lead to.
  void drop() { expected_ = kIdle; }
  // The long name of `entry` (an 8.3 entry) in code page 437, empty when
  // the slots before it are not its own; the run is used up.
  std::string finish(const uint8_t* entry);

 private:
  static constexpr int kIdle = -1;
  int expected_ = kIdle;  // the order of the next slot; 0: complete
  uint8_t checksum_ = 0;
  std::u16string units_;
};

}  // namespace disklore::fat
