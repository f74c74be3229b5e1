#pragma once
// What the listing tests share: files in memory with the printer as a
// device and CON reaching the scripted console, so that a listing to the
// screen and its questions make one transcript, and a break that comes
// while the listing writes its nth piece, as Ctrl-C typed meanwhile does.

#include <csignal>
#include <memory>
#include <string>
#include <string_view>

#include "reports/report_state.h"
#include "support/memory_files.h"
#include "support/test_platform.h"

namespace disklore::test {

// Files that pass everything to `inner`, and set the break flag when a
// stream opened through them takes its nth write.
class BreakAtWrite : public Files {
 public:
  explicit BreakAtWrite(Files& inner) : inner_(inner) {}
  void arm(volatile std::sig_atomic_t* flag, int nth) {
    flag_ = flag;
    nth_ = nth;
    writes_ = 0;
  }

  std::unique_ptr<Stream> open(std::string_view name, OpenMode mode) override;
  Created create_new(std::string_view name) override { return inner_.create_new(name); }
  bool exists(std::string_view name) override { return inner_.exists(name); }
  bool remove(std::string_view name) override { return inner_.remove(name); }
  bool rename(std::string_view from, std::string_view to) override {
    return inner_.rename(from, to);
  }
  bool replace(std::string_view from, std::string_view to) override {
    return inner_.replace(from, to);
  }

  void counted_write() {
    if (flag_ && ++writes_ == nth_) *flag_ = 1;
  }

 private:
  Files& inner_;
  volatile std::sig_atomic_t* flag_ = nullptr;
  int nth_ = 0, writes_ = 0;
};

inline constexpr Today kListingDay{22, 12, 2026};

struct Listing {
  explicit Listing(std::string_view keys) : breaking(files), t(keys, nullptr, &breaking) {
    files.add_console("CON", t.console);
    files.add_device("PRN");
    t.make_tables();
    t.ctx.today = kListingDay;
  }
  // The break comes with the nth write of the listing's output.
  void break_at_write(int nth) { breaking.arm(&t.ctx.breakflag, nth); }
  std::string printer() const { return files.device_output("PRN"); }

  MemoryFiles files;
  BreakAtWrite breaking;
  TestPlatform t;
  Reports reports;
};

}  // namespace disklore::test
