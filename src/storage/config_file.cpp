#include "storage/config_file.h"

#include <algorithm>
#include <vector>

#include "lineio/stream_io.h"
#include "prompts/prompts.h"
#include "storage/safe_save.h"

namespace disklore {

namespace {

constexpr size_t kMagicSize = 10;
constexpr size_t kDriveSize = 4;
constexpr size_t kPatternSize = 7;
constexpr size_t kNameSize = 9;
constexpr size_t kExtSize = 4;

// The reading stops at the first field that cannot be read.
enum class Read { kOk, kError, kNoMemory };

// A limit as the tables can hold it: at least 1 (subdirectories: room for
// "Root"), at most 16379.
uint16_t held_limit(uint16_t v) {
  return std::clamp<uint16_t>(v, 1, kLimitMax);
}

bool read_word(Reader& in, uint16_t* field) {
  uint16_t w = get_word(in);
  if (w == kBadWord) return false;
  *field = w;
  return true;
}

bool read_switch(Reader& in, char* field) {
  int c = in.getc();
  if (c < 0) return false;
  *field = static_cast<char>(c);
  return true;
}

// A drive or pattern line; an empty one (which no program run writes)
// keeps the old value, since every disk read starts with it.
bool read_drive_line(Reader& in, size_t size, std::string* field) {
  std::string line;
  if (!getln(in, size, &line)) return false;
  if (!line.empty()) *field = std::move(line);
  return true;
}

Read read_settings(Context& ctx, Reader& in, const std::string& name) {
  Settings& s = ctx.settings;
  Owned<char> magic_buffer = make_owned_sized<char>(ctx.core(), kMagicSize);
  if (!magic_buffer) return Read::kNoMemory;
  std::string magic;
  if (!getln(in, kMagicSize, &magic)) return Read::kError;
  if (magic.compare(0, 8, std::string_view(kConfigMagic, 8)) != 0) {
    ctx.con().printf("%c%s is not a DISKLORE configuration file!\n", kBell, name.c_str());
    return Read::kError;
  }
  for (uint16_t* limit : {&s.maxfiles, &s.maxdisks, &s.maxsubdirs}) {
    if (!read_word(in, limit)) return Read::kError;
    *limit = held_limit(*limit);
  }
  for (uint16_t* word : {&s.expert, &s.prwidth, &s.prlines})
    if (!read_word(in, word)) return Read::kError;
  for (char* sw : {&s.makebak, &s.oneline, &s.pagepause, &s.nocomments})
    if (!read_switch(in, sw)) return Read::kError;
  if (!read_drive_line(in, kDriveSize, &s.idxdrive)) return Read::kError;
  if (!read_drive_line(in, kPatternSize, &s.idxpattern)) return Read::kError;
  // The old list goes; the new one holds the entries read in full.
  s.exceptions.clear();
  uint16_t count = 0;
  if (!read_word(in, &count)) return Read::kError;
  count = std::min<uint16_t>(count, kMaxExceptions);
  for (uint16_t i = 0; i < count; ++i) {
    Owned<std::string> entry_name = make_owned_sized<std::string>(ctx.core(), kNameSize);
    Owned<std::string> entry_ext =
        entry_name ? make_owned_sized<std::string>(ctx.core(), kExtSize) : Owned<std::string>();
    if (!entry_name || !entry_ext) return Read::kNoMemory;
    if (!getln(in, kNameSize, entry_name.get()) || !getln(in, kExtSize, entry_ext.get()))
      return Read::kError;
    s.exceptions.push_back({*entry_name, *entry_ext});
  }
  return Read::kOk;
}

bool write_settings(const Settings& s, Writer& out) {
  if (putln(kConfigMagic, out) != 0) return false;
  for (uint16_t w : {s.maxfiles, s.maxdisks, s.maxsubdirs, s.expert, s.prwidth, s.prlines})
    if (!put_word(w, out)) return false;
  for (char sw : {s.makebak, s.oneline, s.pagepause, s.nocomments})
    if (!out.write(&sw, 1)) return false;
  if (putln(s.idxdrive, out) != 0 || putln(s.idxpattern, out) != 0) return false;
  if (!put_word(static_cast<uint16_t>(s.exceptions.size()), out)) return false;
  for (const ExceptionEntry& e : s.exceptions)
    if (putln(e.name, out) != 0 || putln(e.ext, out) != 0) return false;
  return true;
}

}  // namespace

void getconf(Context& ctx, const std::string& name) {
  Console& con = ctx.con();
  std::unique_ptr<Stream> file = ctx.platform.files.open(name, OpenMode::kReadBinary);
  if (!file) {
    con.printf("Configuration file %s not found, configuration unchanged\n", name.c_str());
    return;
  }
  Reader in(*file);
  switch (read_settings(ctx, in, name)) {
    case Read::kOk:
      break;
    case Read::kError:
      con.printf("%cError reading configuration file\n", kBell);
      break;
    case Read::kNoMemory:
      con.printf("%cOut of memory in getconf\n", kBell);
      break;
  }
  file->close();
}

// Saved as the database is (safe_save.h): a failure at any step leaves the
// old file as it was.
void putconf(Context& ctx, const std::string& name) {
  Files& files = ctx.platform.files;
  Console& con = ctx.con();
  std::optional<TempFile> temp = create_temp(files, name);
  if (!temp) {
    con.printf("%cUnable to open %s, configuration info not saved\n", kBell, name.c_str());
    return;
  }
  if (write_temp(files, *temp, [&](Stream& s) { return write_config(ctx.settings, s); }) !=
      TempWritten::kDone) {
    con.printf("%cError writing configuration file\n", kBell);
    return;
  }
  if (temp->device || files.replace(temp->name, name)) return;
  files.remove(temp->name);
  con.printf("%cUnable to open %s, configuration info not saved\n", kBell, name.c_str());
}

bool write_config(const Settings& s, Stream& out) {
  Writer w(out);
  bool ok = write_settings(s, w);
  return w.drain() && ok;
}

}  // namespace disklore
