#pragma once
// Shared libraries that only some commands need (the codecs of CD and
// compressed images, the checksums, the XML reader of catalogue lists),
// opened with dlopen when first used, never named at link time: the
// dynamic loader would map and resolve each before the first screen.
//
// A caller declares a struct of the functions it calls, typed from the
// library's own header, and fills it once:
//   struct Lzma { decltype(&lzma_code) code; ... };
//   LoadedLibrary lib = LoadedLibrary::open(DISKLORE_SONAME_LZMA);
//   if (!lib.bind(api.code, "lzma_code")) ... the library is missing

#include <string>

namespace disklore {

class LoadedLibrary {
 public:
  // Opens the library by its soname (the build names it; see
  // disklore_soname in CMakeLists.txt). The handle stays open for the
  // rest of the run: the functions bound from it are kept by their callers.
  static LoadedLibrary open(const char* soname);

  bool loaded() const { return handle_ != nullptr; }
  // Why it is not loaded: the loader's own message.
  const std::string& error() const { return error_; }

  // Sets fn to the library's function of that name; false (and fn null)
  // when the library or the function is missing.
  template <class Fn>
  bool bind(Fn& fn, const char* name) const {
    void* p = find(name);
    fn = reinterpret_cast<Fn>(p);
    return p != nullptr;
  }

 private:
  void* find(const char* name) const;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace disklore
