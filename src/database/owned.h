#pragma once
// Storage of the database, counted against the core budget: a record or a
// text is taken from the budget when it is made and given back when its one
// owner releases it.
//
// The charge (the budget and the bytes taken from it) is kept in a small
// header in front of the object, in the same allocation, so that a handle
// is one pointer: the tables hold thousands of them, and every handle that
// a record carries for its comment and category would otherwise be three
// words. Records and texts made one after another (the records of a load)
// may be carved from an arena (arena.h) instead of allocated one by one.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "database/arena.h"
#include "platform/core_meter.h"

namespace disklore {

// The charge: whom the object is owed to and how many bytes. An object
// carved from an arena is owed to the arena, which knows the budget; any
// other to the budget itself.
struct Charge {
  void* owner;  // the Arena when from_arena, else the CoreMeter
  uint32_t bytes;
  uint32_t from_arena;
};

inline void* charge_owner(Arena* arena, CoreMeter& core) {
  assert(!arena || &arena->core() == &core);  // an arena charges its own budget
  return arena ? static_cast<void*>(arena) : static_cast<void*>(&core);
}

// Storage for a charge and its object: from the arena when there is one.
inline char* charged_block(Arena* arena, size_t n) {
  return static_cast<char*>(arena ? arena->take(n) : ::operator new(n));
}

// Where the object of type T sits behind its charge; plain operator new
// and the arena align the block for both.
template <class T>
inline constexpr size_t kChargeHeader = [] {
  static_assert(alignof(T) <= Arena::kAlign && alignof(Charge) <= Arena::kAlign);
  return (sizeof(Charge) + alignof(T) - 1) / alignof(T) * alignof(T);
}();

// The deleter of an Owned<T>: for T alone, so that no handle of one type
// can take an object of another (its charge sits at T's own distance).
template <class T>
struct CoreRelease {
  void operator()(T* p) const {
    char* block = reinterpret_cast<char*>(p) - kChargeHeader<T>;
    Charge* charge = std::launder(reinterpret_cast<Charge*>(block));
    const uint32_t bytes = charge->bytes;
    Arena* arena = charge->from_arena ? static_cast<Arena*>(charge->owner) : nullptr;
    CoreMeter* core = arena ? &arena->core() : static_cast<CoreMeter*>(charge->owner);
    p->~T();
    charge->~Charge();
    core->give(bytes);
    if (arena)
      arena->give_back();  // may be its last piece: the arena goes
    else
      ::operator delete(block);
  }
};

template <class T>
using Owned = std::unique_ptr<T, CoreRelease<T>>;

// Makes a T costing `bytes` of core (its own size unless told), carved
// from `arena` when one is given; none when the budget cannot give them.
template <class T, class... Args>
Owned<T> make_owned_in(Arena* arena, CoreMeter& core, size_t bytes, Args&&... args) {
  if (bytes > UINT32_MAX || !core.take(bytes)) return Owned<T>();  // a charge is 32 bits
  char* block = charged_block(arena, kChargeHeader<T> + sizeof(T));
  new (block) Charge{charge_owner(arena, core), static_cast<uint32_t>(bytes), arena != nullptr};
  return Owned<T>(new (block + kChargeHeader<T>) T(std::forward<Args>(args)...));
}
template <class T, class... Args>
Owned<T> make_owned_sized(CoreMeter& core, size_t bytes, Args&&... args) {
  return make_owned_in<T>(nullptr, core, bytes, std::forward<Args>(args)...);
}
template <class T, class... Args>
Owned<T> make_owned(CoreMeter& core, Args&&... args) {
  return make_owned_in<T>(nullptr, core, sizeof(T), std::forward<Args>(args)...);
}

// A text of the catalogue (a comment, a category, a subdirectory's path):
// its length and its characters with a terminator, in one piece of storage
// with its charge, as it never changes once made.
class TextBody {
 public:
  TextBody(const TextBody&) = delete;
  TextBody& operator=(const TextBody&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return chars(); }
  const char* c_str() const { return chars(); }
  char operator[](size_t i) const { return chars()[i]; }
  std::string_view view() const { return {chars(), size_}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  friend bool operator==(const TextBody& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TextBody& a, const TextBody& b) { return a.view() == b.view(); }

 private:
  // The characters follow the object in the storage made for both.
  explicit TextBody(std::string_view s) : size_(static_cast<uint32_t>(s.size())) {
    char* c = reinterpret_cast<char*>(this) + sizeof(TextBody);
    if (!s.empty()) std::memcpy(c, s.data(), s.size());
    c[s.size()] = '\0';
  }
  const char* chars() const { return reinterpret_cast<const char*>(this) + sizeof(TextBody); }
  friend Owned<TextBody> make_text_in(Arena* arena, CoreMeter& core, std::string_view s);

  uint32_t size_;  // then size_ characters and a terminator
};

// An owned text; none is an absent text, distinct from an empty one.
using Text = Owned<TextBody>;

// Makes a text costing its length and a terminator, carved from `arena`
// when one is given; none when the budget cannot give them.
inline Text make_text_in(Arena* arena, CoreMeter& core, std::string_view s) {
  if (s.size() >= UINT32_MAX || !core.take(s.size() + 1)) return Text();
  char* block = charged_block(arena, kChargeHeader<TextBody> + sizeof(TextBody) + s.size() + 1);
  new (block)
      Charge{charge_owner(arena, core), static_cast<uint32_t>(s.size() + 1), arena != nullptr};
  return Text(new (block + kChargeHeader<TextBody>) TextBody(s));
}
inline Text make_text(CoreMeter& core, std::string_view s) {
  return make_text_in(nullptr, core, s);
}

// A line typed at the keyboard, or a buffer built up a character at a
// time, charged at the size of its buffer.
using Line = Owned<std::string>;

inline Line make_line(CoreMeter& core, std::string_view s) {
  return make_owned_sized<std::string>(core, s.size() + 1, s);
}

}  // namespace disklore
