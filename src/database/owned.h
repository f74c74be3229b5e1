#pragma once
// Storage of the database, counted against the core budget: a record or a
// text is taken from the budget when it is made and given back when its one
// owner releases it.

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core_meter.h"

namespace disklore {

struct CoreRelease {
  CoreMeter* core = nullptr;
  size_t bytes = 0;
  template <class T>
  void operator()(T* p) const {
    delete p;
    if (core) core->give(bytes);
  }
};

template <class T>
using Owned = std::unique_ptr<T, CoreRelease>;

// Makes a T costing `bytes` of core (its own size unless told); none when
// the budget cannot give them.
template <class T, class... Args>
Owned<T> make_owned_sized(CoreMeter& core, size_t bytes, Args&&... args) {
  if (!core.take(bytes)) return Owned<T>(nullptr, CoreRelease{&core, 0});
  return Owned<T>(new T(std::forward<Args>(args)...), CoreRelease{&core, bytes});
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
