#pragma once
// The XML form of a DAT, read by the system's expat (opened when first
// needed) as it comes, in pieces of any size:
//
//   <?xml version="1.0"?>
//   <!DOCTYPE datafile PUBLIC "..." "http://.../datafile.dtd">
//   <datafile>
//     <header><name>Nintendo - Game Boy</name>...</header>
//     <game name="Tetris (World)">
//       <rom name="Tetris (World).gb" size="32768" crc="46df91ad" md5="..." sha1="..."/>
//     </game>
//     <machine name="..."><disk name="gdrom" sha1="..."/></machine>
//   </datafile>
//
// The document type a DAT names is never fetched nor read, and an entity
// declaration is refused where it stands: the reading stops at the first,
// so no entity is ever expanded. The root is `datafile` (or `mame`); its
// `game` and `machine` children are the sets, their `rom` and `disk`
// elements the entries.

#include <cstdint>
#include <memory>
#include <string>

#include "dat/dat_builder.h"

namespace disklore::dat {

class XmlDatReader {
 public:
  explicit XmlDatReader(DatBuilder& builder);
  ~XmlDatReader();
  XmlDatReader(const XmlDatReader&) = delete;
  XmlDatReader& operator=(const XmlDatReader&) = delete;

  // False when expat cannot be opened, with `why` naming it. `soname`
  // is the build's own but for a test that shows a missing library.
  [[nodiscard]] bool start(std::string* why, const char* soname = nullptr);
  // False, with `why`, at the first fault; `line()` says where.
  [[nodiscard]] bool feed(const char* data, size_t n, std::string* why);
  [[nodiscard]] bool finish(std::string* why);
  uint64_t line() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace disklore::dat
