#pragma once
// Storage of the database, counted against the core budget: a record or a
// text is taken from the budget when it is made and given back when its one
// owner releases it.
//
// The charge (the budget and the bytes taken from it) is kept in a small
// header in front of the object, in the same allocation, so that a handle
// is one pointer: the tables hold thousands of them, and every handle that
// a record carries for its comment and category would otherwise be three
// words.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core_meter.h"

namespace disklore {

struct Charge {
  CoreMeter* core;
  size_t bytes;
};

// Where the object of type T sits behind its charge; plain operator new
// aligns the block for both.
template <class T>
inline constexpr size_t kChargeHeader = [] {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  return (sizeof(Charge) + alignof(T) - 1) / alignof(T) * alignof(T);
}();

struct CoreRelease {
  template <class T>
  void operator()(T* p) const {
    char* block = reinterpret_cast<char*>(p) - kChargeHeader<T>;
    Charge* charge = std::launder(reinterpret_cast<Charge*>(block));
    CoreMeter* core = charge->core;
    size_t bytes = charge->bytes;
    p->~T();
    charge->~Charge();
    ::operator delete(block);
    core->give(bytes);
  }
};

template <class T>
using Owned = std::unique_ptr<T, CoreRelease>;

// Makes a T costing `bytes` of core (its own size unless told); none when
// the budget cannot give them.
template <class T, class... Args>
Owned<T> make_owned_sized(CoreMeter& core, size_t bytes, Args&&... args) {
  if (!core.take(bytes)) return Owned<T>();
  char* block = static_cast<char*>(::operator new(kChargeHeader<T> + sizeof(T)));
  new (block) Charge{&core, bytes};
  return Owned<T>(new (block + kChargeHeader<T>) T(std::forward<Args>(args)...));
}
template <class T, class... Args>
Owned<T> make_owned(CoreMeter& core, Args&&... args) {
  return make_owned_sized<T>(core, sizeof(T), std::forward<Args>(args)...);
}

// An owned, exactly sized text (its length and a terminator); none is an
// absent text, distinct from an empty one.
using Text = Owned<std::string>;

inline Text make_text(CoreMeter& core, std::string_view s) {
  return make_owned_sized<std::string>(core, s.size() + 1, s);
}

}  // namespace disklore
