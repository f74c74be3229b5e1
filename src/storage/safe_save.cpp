#include "storage/safe_save.h"

#include <cstdio>

#include "platform/dos_chars.h"
#include "storage/complete_name.h"

namespace disklore {

namespace {

constexpr int kTempNames = 100;  // ".$$$" and ".$01" to ".$99"

std::string candidate(const std::string& output, int k) {
  char ext[8];
  if (k == 0)
    std::snprintf(ext, sizeof ext, ".$$$");
  else
    std::snprintf(ext, sizeof ext, ".$%02d", k);
  return complete_name(ext, output);
}

}  // namespace

std::string temp_name(const std::string& output, int n) {
  for (int k = 0; k < kTempNames; ++k) {
    std::string name = candidate(output, k);
    if (same_name(name, output)) continue;
    if (n-- == 0) return name;
  }
  return std::string();
}

std::optional<TempFile> create_temp(Files& files, const std::string& output) {
  for (int n = 0;; ++n) {
    std::string name = temp_name(output, n);
    if (name.empty()) return std::nullopt;
    Created c = files.create_new(name);
    if (c.stream) {
      const bool device = !files.exists(name);
      return TempFile{std::move(name), std::move(c.stream), device};
    }
    if (!c.taken) return std::nullopt;
  }
}

TempWritten write_temp(Files& files, TempFile& temp, const std::function<bool(Stream&)>& write) {
  Stream& s = *temp.stream;
  TempWritten result = TempWritten::kDone;
  if (!write(s) || !s.flush()) {
    s.close();
    result = TempWritten::kWriteError;
  } else if (!s.close()) {
    result = TempWritten::kCloseError;
  }
  temp.stream.reset();
  if (result != TempWritten::kDone && !temp.device) files.remove(temp.name);
  return result;
}

}  // namespace disklore
