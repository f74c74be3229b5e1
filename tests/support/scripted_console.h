#pragma once
// A console for tests: keys come from a script in the key notation
// ("N<ret>D<f5>"), and every byte written is recorded exactly.

#include <deque>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/process.h"

namespace disklore::test {

// Thrown when the program asks for a key after the script has run out, so a
// test ends where its keys end.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script ran out") {}
};

// Thrown by FakeProcess::exit in place of ending the test program.
struct ExitCalled {
  int status;
  std::string message;
};

class FakeBreak : public BreakControl {
 public:
  void install(volatile std::sig_atomic_t* flag) override { flag_ = flag; }
  void restore() override { flag_ = nullptr; }
  volatile std::sig_atomic_t* flag() const { return flag_; }

 private:
  volatile std::sig_atomic_t* flag_ = nullptr;
};

class FakeProcess : public Process {
 public:
  [[noreturn]] void exit(int status, std::string_view message) override {
    throw ExitCalled{status, std::string(message)};
  }
};

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(FakeBreak& breaks, std::string_view keys = "") : breaks_(breaks) {
    feed(keys);
  }

  // Adds keys to the end of the script; an invalid notation fails the test.
  void feed(std::string_view keys);
  // Everything written so far, and a clear to start afresh.
  const std::string& output() const { return output_; }
  void clear_output() { output_.clear(); }
  size_t keys_left() const { return keys_.size(); }

  void write(std::string_view bytes) override { output_.append(bytes); }
  void scroll_window(int top, int bottom, int lines) override;
  // The screen the test gives; the PC's 80 by 24 unless told, none for an
  // output that is no terminal.
  std::optional<ScreenSize> size = ScreenSize{80, 24};
  std::optional<ScreenSize> screen_size() override { return size; }

 protected:
  Key next_key() override;

 private:
  FakeBreak& breaks_;
  std::deque<Key> keys_;
  std::string output_;
};

}  // namespace disklore::test
