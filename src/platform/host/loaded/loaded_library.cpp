#include "platform/host/loaded/loaded_library.h"

#include <dlfcn.h>

namespace disklore {

LoadedLibrary LoadedLibrary::open(const char* soname) {
  LoadedLibrary lib;
  // RTLD_LOCAL: the library's names stay its own, so that two of them
  // exporting one name cannot take each other's.
  lib.handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!lib.handle_) {
    const char* why = dlerror();
    lib.error_ = why ? why : soname;
  }
  return lib;
}

void* LoadedLibrary::find(const char* name) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace disklore
