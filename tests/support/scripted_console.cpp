#include "support/scripted_console.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/screen_grid.h"

namespace disklore::test {

void ScriptedConsole::feed(std::string_view keys) {
  auto parsed = parse_keys(keys);
  if (!parsed) {
    ADD_FAILURE() << "bad key notation: " << keys;
    return;
  }
  for (Key k : *parsed) {
    keys_.push_back(k);
    if (k.is_window_change()) resizes_.emplace_back();
  }
}

void ScriptedConsole::resize_to(std::optional<ScreenSize> to) {
  keys_.push_back(Key::window_changed());
  resizes_.emplace_back(to);
}

void ScriptedConsole::take_resize() {
  if (resizes_.empty()) return;
  if (resizes_.front()) size = *resizes_.front();
  resizes_.pop_front();
}

bool ScriptedConsole::wait_window_change() {
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (it->is_window_change()) {
      keys_.erase(it);
      take_resize();
      return true;
    }
  }
  throw ScriptEnded();
}

void ScriptedConsole::write(std::string_view bytes) {
  output_.append(bytes);
  if (!answers_.empty()) answers_.back().writes.push_back(bytes.size());
  if (grid_) grid_->feed(bytes);
  check_break();
}

void ScriptedConsole::scroll_window(int top, int bottom, int lines) {
  if (grid_) grid_->scroll(top, bottom, lines);
  // Recorded as a marker, so a test can see where the window moved.
  char buf[48];
  std::snprintf(buf, sizeof buf, "<scroll %d-%d %d>", top, bottom, lines);
  output_ += buf;
}

void ScriptedConsole::take_break() {
  if (!breaks_.flag()) throw ExitCalled{130, ""};
  *breaks_.flag() = 1;
}

void ScriptedConsole::check_break() {
  if (break_in_ > 0 && --break_in_ == 0) take_break();
  while (!keys_.empty() && keys_.front().is_break()) {
    keys_.pop_front();
    take_break();
  }
}

Key ScriptedConsole::next_key() {
  for (;;) {
    if (keys_.empty()) throw ScriptEnded();
    Key k = keys_.front();
    keys_.pop_front();
    if (k.is_window_change()) take_resize();
    if (!k.is_break()) {
      answers_.push_back({k, {}});
      return k;
    }
    take_break();
  }
}

}  // namespace disklore::test
