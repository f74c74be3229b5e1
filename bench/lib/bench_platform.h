#pragma once
// The platform of the in-process benchmarks: a console that feeds scripted
// keys and clocks the wait from the SPACE key to the next "Hit SPACE bar"
// prompt, and services that do nothing.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/context.h"

namespace bench {

using Clock = std::chrono::steady_clock;

class BenchConsole : public disklore::Console {
 public:
  explicit BenchConsole(std::string keys) : keys_(std::move(keys)) {}
  // New keys for the next command, and a new wait to clock.
  void feed(std::string keys) {
    keys_ = std::move(keys);
    pos_ = 0;
    started_ = stopped_ = false;
  }
  void write(std::string_view bytes) override {
    if (bytes.find("Hit SPACE bar") != std::string_view::npos && started_ && !stopped_) {
      stop_ = Clock::now();
      stopped_ = true;
    }
  }
  void scroll_window(int, int, int) override {}
  Clock::duration elapsed() const { return stop_ - start_; }

 protected:
  disklore::Key next_key() override {
    if (pos_ >= keys_.size()) std::exit(3);  // the command asked for more than it was given
    char c = keys_[pos_++];
    if (c == ' ') {
      start_ = Clock::now();
      started_ = true;
    }
    return disklore::Key::plain(static_cast<uint8_t>(c));
  }

 private:
  std::string keys_;
  size_t pos_ = 0;
  bool started_ = false, stopped_ = false;
  Clock::time_point start_, stop_;
};

class NoBreak : public disklore::BreakControl {
 public:
  void install(volatile std::sig_atomic_t*) override {}
  void restore() override {}
};
class NoProcess : public disklore::Process {
 public:
  [[noreturn]] void exit(int status, std::string_view) override { std::exit(status); }
};
class NoFiles : public disklore::Files {
 public:
  std::unique_ptr<disklore::Stream> open(std::string_view, disklore::OpenMode) override {
    return nullptr;
  }
  disklore::Created create_new(std::string_view) override { return {}; }
  bool exists(std::string_view) override { return false; }
  bool remove(std::string_view) override { return false; }
  bool rename(std::string_view, std::string_view) override { return false; }
  bool replace(std::string_view, std::string_view) override { return false; }
};
// Drives with no disk in any of them.
class NoDrives : public disklore::Drives {
 public:
  std::unique_ptr<disklore::DirSearch> find_first(std::string_view, uint8_t) override {
    return nullptr;
  }
  std::optional<std::string> read_label(char) override { return std::nullopt; }
  bool create_label(char, std::string_view) override { return false; }
  bool rename_label(char, std::string_view, std::string_view) override { return false; }
  std::optional<disklore::FreeSpace> free_space(char) override { return std::nullopt; }
};
class FixedTime : public disklore::Clock {
 public:
  disklore::DateTime now() override { return {}; }
};

// The median of several times, in microseconds.
inline long long median_us(std::vector<Clock::duration> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  const Clock::duration d = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

}  // namespace bench
