#include "support/memory_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace disklore::test {

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return u;
}

struct File {
  std::string name;  // as created
  std::string bytes;
  bool device = false;         // written at the end, never cut, read as empty
  Console* console = nullptr;  // a console device: written bytes go there
};

// The base of a name as DOS looks up a device by it: the last part of the
// path, without drive, extension or a trailing colon, upper-cased.
std::string device_base(std::string_view name) {
  if (name.size() > 1 && name[1] == ':') name.remove_prefix(2);
  size_t sep = name.find_last_of("\\/");
  if (sep != std::string_view::npos) name.remove_prefix(sep + 1);
  name = name.substr(0, name.find_first_of(".:"));
  return upper(name);
}

struct FaultState {
  Fault fault;
  int seen = 0;
};

const char* mode_tag(OpenMode m) {
  switch (m) {
    case OpenMode::kReadBinary:
      return "rb";
    case OpenMode::kWriteBinary:
      return "wb";
    case OpenMode::kReadText:
      return "rt";
    case OpenMode::kWriteText:
      return "wt";
    case OpenMode::kAppendText:
      return "at";
  }
  return "?";
}

}  // namespace

struct MemoryFiles::State {
  std::map<std::string, std::shared_ptr<File>> files;    // by upper-case name
  std::map<std::string, std::shared_ptr<File>> devices;  // by base
  std::vector<FaultState> faults;
  std::vector<std::string> journal;
  size_t steps = 0;
  std::optional<size_t> kill_at;  // step number from which everything fails

  bool killed() const { return kill_at && steps >= *kill_at; }

  // Counts one operation; false when the process is dead by now.
  bool begin() {
    if (killed()) return false;
    ++steps;
    return true;
  }

  // True when an injected fault makes this operation fail.
  bool faulted(FileOp op, std::string_view name) {
    bool fire = false;
    for (FaultState& f : faults) {
      if (f.fault.op != op || f.fault.at_byte) continue;
      if (!f.fault.name.empty() && upper(f.fault.name) != upper(name)) continue;
      if (++f.seen == f.fault.nth) fire = true;
    }
    return fire;
  }

  // The byte offset of `name` at which a read or write fault stops it.
  std::optional<size_t> byte_limit(FileOp op, std::string_view name) const {
    std::optional<size_t> limit;
    for (const FaultState& f : faults) {
      if (f.fault.op != op || !f.fault.at_byte) continue;
      if (!f.fault.name.empty() && upper(f.fault.name) != upper(name)) continue;
      limit = limit ? std::min(*limit, *f.fault.at_byte) : *f.fault.at_byte;
    }
    return limit;
  }

  void log(std::string entry, bool ok) {
    if (!ok) entry += " failed";
    journal.push_back(std::move(entry));
  }

  std::shared_ptr<File> find(std::string_view name) const {
    auto it = files.find(upper(name));
    return it == files.end() ? nullptr : it->second;
  }

  std::shared_ptr<File> device(std::string_view name) const {
    auto it = devices.find(device_base(name));
    return it == devices.end() ? nullptr : it->second;
  }
};

namespace {

class MemoryStream : public Stream {
 public:
  MemoryStream(std::shared_ptr<MemoryFiles::State> state, std::shared_ptr<File> file, OpenMode mode)
      : state_(std::move(state)), file_(std::move(file)), mode_(mode) {
    bool reading = mode == OpenMode::kReadBinary || mode == OpenMode::kReadText;
    limit_ = state_->byte_limit(reading ? FileOp::kRead : FileOp::kWrite, file_->name);
    if (mode == OpenMode::kAppendText || file_->device) pos_ = file_->bytes.size();
  }
  ~MemoryStream() override {
    if (open_ && !state_->killed()) close();
  }

  size_t read(void* buffer, size_t n) override {
    if (!open_ || !state_->begin()) return 0;
    bool ok = !state_->faulted(FileOp::kRead, file_->name);
    size_t got = 0;
    auto* out = static_cast<char*>(buffer);
    const std::string& b = file_->bytes;
    while (ok && got < n && pos_ < b.size() && (!limit_ || pos_ < *limit_)) {
      if (file_->device) break;  // a device reads as empty
      char c = b[pos_];
      if (mode_ == OpenMode::kReadText) {
        if (c == 0x1A) break;
        if (c == '\r' && pos_ + 1 < b.size() && b[pos_ + 1] == '\n') {
          ++pos_;
          continue;
        }
      }
      out[got++] = c;
      ++pos_;
    }
    state_->log("read " + file_->name + " " + std::to_string(got), ok);
    return got;
  }

  size_t write(const void* buffer, size_t n) override { return put(buffer, n, Outside::kNo); }
  size_t write_outside(const void* buffer, size_t n) override {
    return put(buffer, n, Outside::kYes);
  }

  bool flush() override {
    if (!open_ || !state_->begin()) return false;
    bool ok = !state_->faulted(FileOp::kFlush, file_->name);
    state_->log("flush " + file_->name, ok);
    return ok;
  }

  bool close() override {
    if (!open_ || !state_->begin()) return false;
    open_ = false;
    bool ok = !state_->faulted(FileOp::kClose, file_->name);
    state_->log("close " + file_->name, ok);
    return ok;
  }

 private:
  enum class Outside { kNo, kYes };

  // The bytes as written; on the console, outside text is shown as the
  // console shows text from outside, the program's own bytes as a device
  // takes them.
  size_t put(const void* buffer, size_t n, Outside outside) {
    if (!open_ || !state_->begin()) return 0;
    bool ok = mode_ != OpenMode::kReadBinary && mode_ != OpenMode::kReadText &&
              !state_->faulted(FileOp::kWrite, file_->name);
    size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    if (ok && file_->console) {
      if (outside == Outside::kYes)
        file_->console->show(std::string_view(in, n));
      else
        file_->console->write_device(std::string_view(in, n));
      done = n;
    }
    for (; ok && done < n; ++done) {
      std::string_view piece = in[done] == '\n' && mode_ != OpenMode::kWriteBinary
                                   ? std::string_view("\r\n")
                                   : std::string_view(&in[done], 1);
      if (limit_ && pos_ + piece.size() > *limit_) {
        ok = false;  // the disk is full
        break;
      }
      file_->bytes.replace(pos_, std::min(piece.size(), file_->bytes.size() - pos_), piece);
      pos_ += piece.size();
    }
    state_->log("write " + file_->name + " " + std::to_string(done), ok);
    return done;
  }

  std::shared_ptr<MemoryFiles::State> state_;
  std::shared_ptr<File> file_;
  OpenMode mode_;
  size_t pos_ = 0;
  std::optional<size_t> limit_;
  bool open_ = true;
};

}  // namespace

MemoryFiles::MemoryFiles() : state_(std::make_shared<State>()) {}
MemoryFiles::~MemoryFiles() = default;

void MemoryFiles::put(std::string_view name, std::string bytes) {
  state_->files[upper(name)] = std::make_shared<File>(File{std::string(name), std::move(bytes)});
}

bool MemoryFiles::has(std::string_view name) const {
  return state_->find(name) != nullptr;
}

std::optional<std::string> MemoryFiles::get(std::string_view name) const {
  auto f = state_->find(name);
  if (!f) return std::nullopt;
  return f->bytes;
}

std::vector<std::string> MemoryFiles::names() const {
  std::vector<std::string> out;
  for (const auto& [key, file] : state_->files) out.push_back(file->name);
  return out;
}

void MemoryFiles::add_device(std::string_view base) {
  state_->devices[upper(base)] = std::make_shared<File>(File{upper(base), {}, true});
}

void MemoryFiles::add_console(std::string_view base, Console& console) {
  add_device(base);
  state_->devices[upper(base)]->console = &console;
}

std::string MemoryFiles::device_output(std::string_view base) const {
  auto it = state_->devices.find(upper(base));
  return it == state_->devices.end() ? std::string() : it->second->bytes;
}

void MemoryFiles::fail(Fault f) {
  state_->faults.push_back({std::move(f), 0});
}

void MemoryFiles::clear_faults() {
  state_->faults.clear();
}

void MemoryFiles::kill_after(size_t steps) {
  state_->kill_at = state_->steps + steps;
}

bool MemoryFiles::killed() const {
  return state_->killed();
}

const std::vector<std::string>& MemoryFiles::journal() const {
  return state_->journal;
}

size_t MemoryFiles::steps() const {
  return state_->steps;
}

std::unique_ptr<Stream> MemoryFiles::open(std::string_view name, OpenMode mode) {
  State& s = *state_;
  if (!s.begin()) return nullptr;
  std::string entry = "open " + std::string(name) + " " + mode_tag(mode);
  if (std::shared_ptr<File> dev = s.device(name)) {
    bool ok = !s.faulted(FileOp::kOpen, name);
    s.log(entry, ok);
    if (!ok) return nullptr;
    return std::make_unique<MemoryStream>(state_, dev, mode);
  }
  std::shared_ptr<File> file = s.find(name);
  bool reading = mode == OpenMode::kReadBinary || mode == OpenMode::kReadText;
  bool ok = !s.faulted(FileOp::kOpen, name) && (file || !reading);
  s.log(entry, ok);
  if (!ok) return nullptr;
  if (!file) {
    file = std::make_shared<File>(File{std::string(name), {}});
    s.files[upper(name)] = file;
  } else if (mode == OpenMode::kWriteBinary || mode == OpenMode::kWriteText) {
    file->bytes.clear();
  }
  return std::make_unique<MemoryStream>(state_, file, mode);
}

// A name already held fails as taken; an injected fault fails as a drive
// that takes no new file.
Created MemoryFiles::create_new(std::string_view name) {
  State& s = *state_;
  if (!s.begin()) return {};
  std::string entry = "create " + std::string(name);
  std::shared_ptr<File> dev = s.device(name);
  bool faulted = s.faulted(FileOp::kCreate, name);
  bool taken = !dev && s.find(name) != nullptr;
  s.log(entry, !faulted && !taken);
  if (faulted || taken) return {nullptr, taken && !faulted};
  if (dev) return {std::make_unique<MemoryStream>(state_, dev, OpenMode::kWriteBinary)};
  auto file = std::make_shared<File>(File{std::string(name), {}});
  s.files[upper(name)] = file;
  return {std::make_unique<MemoryStream>(state_, file, OpenMode::kWriteBinary)};
}

bool MemoryFiles::outside_every_drive(std::string_view name) {
  if (!drives_ || name.size() < 2 || name[1] != ':') return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return drives_->find(letter) == std::string::npos;
}

bool MemoryFiles::exists(std::string_view name) {
  State& s = *state_;
  if (!s.begin()) return false;
  bool found = !s.device(name) && s.find(name) != nullptr;
  s.log("exists " + std::string(name), found);
  return found;
}

bool MemoryFiles::remove(std::string_view name) {
  State& s = *state_;
  if (!s.begin()) return false;
  bool ok = !s.faulted(FileOp::kRemove, name) && !s.device(name) && s.files.erase(upper(name)) > 0;
  s.log("remove " + std::string(name), ok);
  return ok;
}

bool MemoryFiles::rename(std::string_view from, std::string_view to) {
  State& s = *state_;
  if (!s.begin()) return false;
  std::shared_ptr<File> file = s.find(from);
  bool ok =
      !s.faulted(FileOp::kRename, from) && file && !s.find(to) && !s.device(from) && !s.device(to);
  s.log("rename " + std::string(from) + " " + std::string(to), ok);
  if (!ok) return false;
  s.files.erase(upper(from));
  file->name = std::string(to);
  s.files[upper(to)] = file;
  return true;
}

bool MemoryFiles::replace(std::string_view from, std::string_view to) {
  State& s = *state_;
  if (!s.begin()) return false;
  std::shared_ptr<File> file = s.find(from);
  bool ok = !s.faulted(FileOp::kReplace, from) && file && !s.device(from) && !s.device(to);
  s.log("replace " + std::string(from) + " " + std::string(to), ok);
  if (!ok) return false;
  s.files.erase(upper(from));
  // The name the file had, when it had one, stays.
  std::shared_ptr<File> old = s.find(to);
  file->name = old ? old->name : std::string(to);
  s.files[upper(to)] = file;
  return true;
}

}  // namespace disklore::test
