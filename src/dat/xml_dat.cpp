#include "dat/xml_dat.h"

#include <expat.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>

#include "platform/host/loaded/loaded_library.h"

namespace disklore::dat {

namespace {

// The functions of expat the reader calls, bound once for the run.
struct Expat {
  decltype(&XML_ParserCreate) create = nullptr;
  decltype(&XML_ParserFree) free = nullptr;
  decltype(&XML_SetUserData) set_user_data = nullptr;
  decltype(&XML_SetElementHandler) set_element_handler = nullptr;
  decltype(&XML_SetCharacterDataHandler) set_character_data_handler = nullptr;
  decltype(&XML_SetEntityDeclHandler) set_entity_decl_handler = nullptr;
  decltype(&XML_SetParamEntityParsing) set_param_entity_parsing = nullptr;
  decltype(&XML_StopParser) stop = nullptr;
  decltype(&XML_Parse) parse = nullptr;
  decltype(&XML_GetErrorCode) error_code = nullptr;
  decltype(&XML_ErrorString) error_string = nullptr;
  decltype(&XML_GetCurrentLineNumber) line = nullptr;
  decltype(&XML_SetDefaultHandlerExpand) set_default_handler = nullptr;
  std::string error;  // empty when every function was bound
};

Expat bind_expat(const char* soname) {
  Expat x;
  const LoadedLibrary lib = LoadedLibrary::open(soname);
  if (!lib.loaded()) {
    x.error = std::string("the XML reader (") + soname + ") cannot be opened: " + lib.error();
    return x;
  }
  const bool all = lib.bind(x.create, "XML_ParserCreate") && lib.bind(x.free, "XML_ParserFree") &&
                   lib.bind(x.set_user_data, "XML_SetUserData") &&
                   lib.bind(x.set_element_handler, "XML_SetElementHandler") &&
                   lib.bind(x.set_character_data_handler, "XML_SetCharacterDataHandler") &&
                   lib.bind(x.set_entity_decl_handler, "XML_SetEntityDeclHandler") &&
                   lib.bind(x.set_param_entity_parsing, "XML_SetParamEntityParsing") &&
                   lib.bind(x.stop, "XML_StopParser") && lib.bind(x.parse, "XML_Parse") &&
                   lib.bind(x.error_code, "XML_GetErrorCode") &&
                   lib.bind(x.error_string, "XML_ErrorString") &&
                   lib.bind(x.line, "XML_GetCurrentLineNumber") &&
                   lib.bind(x.set_default_handler, "XML_SetDefaultHandlerExpand");
  if (!all) x.error = std::string("the XML reader (") + soname + ") lacks a function it needs";
  return x;
}

// The build's expat, bound once for the run; another soname (a test's)
// each time it is asked for, kept for the rest of the run.
const Expat& expat(const char* soname) {
  static const Expat x = bind_expat(DISKLORE_SONAME_EXPAT);
  if (!soname) return x;
  static std::deque<Expat> others;
  static std::mutex m;
  const std::lock_guard lock(m);
  return others.emplace_back(bind_expat(soname));
}

// Larger than any element, comment or declaration of a DAT.
constexpr uint64_t kLargestPiece = uint64_t{4} << 20;

std::string_view attribute(const XML_Char** atts, const char* name) {
  for (size_t i = 0; atts[i] && atts[i + 1]; i += 2)
    if (std::strcmp(atts[i], name) == 0) return atts[i + 1];
  return {};
}

}  // namespace

// Where the reading is in the document's tree.
struct XmlDatReader::State {
  explicit State(DatBuilder& b) : builder(b) {}
  DatBuilder& builder;
  const Expat* x = nullptr;
  XML_Parser parser = nullptr;
  std::string why;  // the fault a handler stopped the reading for
  unsigned depth = 0;
  bool root_seen = false;
  bool in_header = false;
  bool in_header_name = false;
  std::string header_name;
  // The bytes given to expat, and how many had been when it last told of
  // a piece of the document: expat holds a piece until it is whole, so a
  // piece larger than kLargestPiece (an attribute of a hundred megabytes)
  // is refused before it is held.
  uint64_t fed = 0;
  uint64_t told_at = 0;

  void fail(std::string reason) {
    if (why.empty()) why = std::move(reason);
    x->stop(parser, XML_FALSE);
  }
};

namespace {

using State = XmlDatReader::State;

void on_start(void* user, const XML_Char* name, const XML_Char** atts) {
  auto& s = *static_cast<State*>(user);
  s.told_at = s.fed;
  const std::string_view element = name;
  ++s.depth;
  if (s.depth == 1) {
    s.root_seen = true;
    if (element != "datafile" && element != "mame")
      s.fail("the document is <" + std::string(element.substr(0, 60)) + ">, not a <datafile>");
    return;
  }
  if (s.depth == 2) {
    if (element == "header") {
      s.in_header = true;
    } else if (element == "game" || element == "machine") {
      s.builder.begin_set();
      if (!s.builder.set_name(attribute(atts, "name"), &s.why)) s.fail(s.why);
    }
    return;
  }
  if (s.depth == 3 && s.in_header && element == "name") {
    s.in_header_name = true;
    return;
  }
  if (s.depth == 3 && s.builder.in_set() && (element == "rom" || element == "disk")) {
    const EntryFields f{attribute(atts, "name"), attribute(atts, "size"), attribute(atts, "crc"),
                        attribute(atts, "md5"),  attribute(atts, "sha1"), element == "disk"};
    if (!s.builder.entry(f, &s.why)) s.fail(s.why);
  }
}

void on_end(void* user, const XML_Char*) {
  auto& s = *static_cast<State*>(user);
  s.told_at = s.fed;
  if (s.depth == 3 && s.in_header_name) {
    s.in_header_name = false;
    s.builder.header_name(s.header_name);
  }
  if (s.depth == 2) {
    s.in_header = false;
    if (s.builder.in_set() && !s.builder.end_set(&s.why)) s.fail(s.why);
  }
  --s.depth;
}

void on_text(void* user, const XML_Char* text, int length) {
  auto& s = *static_cast<State*>(user);
  s.told_at = s.fed;
  if (!s.in_header_name || s.header_name.size() >= kLongestName) return;
  s.header_name.append(
      text, std::min<size_t>(static_cast<size_t>(length), kLongestName - s.header_name.size()));
}

// Everything else (comments, declarations, the document type): it is
// passed over, but it came whole.
void on_other(void* user, const XML_Char*, int) {
  auto& s = *static_cast<State*>(user);
  s.told_at = s.fed;
}

// An entity declaration, in the document's own type declaration: the one
// way to make a small document expand without end, refused at the first.
void on_entity(void* user, const XML_Char* name, int, const XML_Char*, int, const XML_Char*,
               const XML_Char*, const XML_Char*, const XML_Char*) {
  auto& s = *static_cast<State*>(user);
  s.fail("an entity declaration (\"" + std::string(name).substr(0, 60) +
         "\"): entities are refused");
}

}  // namespace

XmlDatReader::XmlDatReader(DatBuilder& builder) : state_(std::make_unique<State>(builder)) {}

XmlDatReader::~XmlDatReader() {
  if (state_->parser) state_->x->free(state_->parser);
}

bool XmlDatReader::start(std::string* why, const char* soname) {
  const Expat& x = expat(soname);
  if (!x.error.empty()) {
    *why = x.error;
    return false;
  }
  State& s = *state_;
  s.x = &x;
  s.parser = x.create(nullptr);
  if (!s.parser) {
    *why = "the XML reader could not start";
    return false;
  }
  x.set_user_data(s.parser, &s);
  x.set_element_handler(s.parser, on_start, on_end);
  x.set_character_data_handler(s.parser, on_text);
  x.set_entity_decl_handler(s.parser, on_entity);
  x.set_default_handler(s.parser, on_other);
  // The document type's outside parts are never read; no handler for
  // outside entities is set either, so none is ever fetched.
  x.set_param_entity_parsing(s.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  return true;
}

bool XmlDatReader::feed(const char* data, size_t n, std::string* why) {
  State& s = *state_;
  constexpr size_t kPiece = size_t{64} << 10;
  while (n > 0) {
    const size_t piece = std::min(n, kPiece);
    s.fed += piece;
    if (s.x->parse(s.parser, data, static_cast<int>(piece), XML_FALSE) != XML_STATUS_OK) {
      *why = s.why.empty() ? std::string(s.x->error_string(s.x->error_code(s.parser))) : s.why;
      return false;
    }
    if (s.fed - s.told_at > kLargestPiece) {
      *why = "a piece of markup larger than " + std::to_string(kLargestPiece >> 20) + " MB";
      return false;
    }
    data += piece;
    n -= piece;
  }
  return true;
}

bool XmlDatReader::finish(std::string* why) {
  State& s = *state_;
  if (s.x->parse(s.parser, "", 0, XML_TRUE) != XML_STATUS_OK) {
    *why = s.why.empty() ? std::string(s.x->error_string(s.x->error_code(s.parser))) : s.why;
    return false;
  }
  return true;
}

uint64_t XmlDatReader::line() const {
  return state_->parser ? state_->x->line(state_->parser) : 0;
}

}  // namespace disklore::dat
