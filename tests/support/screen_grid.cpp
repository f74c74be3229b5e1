#include "support/screen_grid.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace disklore::test {

namespace {

// The numbers of a CSI parameter list ("12;5"); an empty one is 0.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  size_t start = 0;
  for (;;) {
    size_t end = params.find(';', start);
    std::string_view part = params.substr(start, end - start);
    out.push_back(part.empty() ? 0 : std::atoi(std::string(part).c_str()));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

ScreenGrid::ScreenGrid() = default;

void ScreenGrid::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (state_ == 1) {
      state_ = c == '[' ? 2 : 0;
      if (state_ == 0) ++unknown_;
      params_.clear();
      continue;
    }
    if (state_ == 2) {
      if (c >= 0x20 && c <= 0x3F) {  // parameter and intermediate bytes
        params_.push_back(c);
        continue;
      }
      state_ = 0;
      sequence(c, params_);
      continue;
    }
    switch (c) {
      case '\x1b':
        state_ = 1;
        break;
      case '\r':
        col_ = 0;
        wrap_pending_ = false;
        break;
      case '\n':
        new_line();
        break;
      case '\b':
        if (wrap_pending_)
          wrap_pending_ = false;
        else if (col_ > 0)
          --col_;
        break;
      case '\a':
        ++bells_;
        break;
      default:
        put(c);
    }
  }
}

void ScreenGrid::put(char c) {
  if (wrap_pending_) {
    new_line();
    wrap_pending_ = false;
  }
  cells_[row_][col_] = Cell{c, bold_};
  if (col_ == kCols - 1)
    wrap_pending_ = true;
  else
    ++col_;
}

void ScreenGrid::new_line() {
  col_ = 0;
  wrap_pending_ = false;
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_[kRows - 1].fill(Cell{});
}

void ScreenGrid::sequence(char final, std::string_view params) {
  std::vector<int> n = numbers(params);
  int first = n[0];
  int count = std::max(first, 1);
  wrap_pending_ = false;
  switch (final) {
    case 'H':
      if (params.find_first_not_of("0123456789;") != std::string_view::npos) {
        ++unknown_;
        break;
      }
      row_ = std::clamp((first ? first : 1) - 1, 0, kRows - 1);
      col_ = std::clamp((n.size() > 1 && n[1] ? n[1] : 1) - 1, 0, kCols - 1);
      break;
    case 'A':
      row_ = std::max(row_ - count, 0);
      break;
    case 'B':
      row_ = std::min(row_ + count, kRows - 1);
      break;
    case 'C':
      col_ = std::min(col_ + count, kCols - 1);
      break;
    case 'D':
      col_ = std::max(col_ - count, 0);
      break;
    case 'J':
      if (first != 2) {
        ++unknown_;
        break;
      }
      clear_rows(0, kRows - 1);
      row_ = col_ = 0;
      break;
    case 'K':
      if (first != 0) {
        ++unknown_;
        break;
      }
      std::fill(cells_[row_].begin() + col_, cells_[row_].end(), Cell{});
      break;
    case 'm':
      for (int v : n) {
        if (v == 1)
          bold_ = true;
        else if (v == 0)
          bold_ = false;
        else
          ++unknown_;
      }
      break;
    default:
      ++unknown_;
  }
}

void ScreenGrid::clear_rows(int top, int bottom) {
  for (int r = std::max(top, 0); r <= std::min(bottom, kRows - 1); ++r) cells_[r].fill(Cell{});
}

void ScreenGrid::scroll(int top, int bottom, int lines) {
  top = std::max(top, 0);
  bottom = std::min(bottom, kRows - 1);
  if (top > bottom) return;
  if (lines <= 0 || lines > bottom - top) {
    clear_rows(top, bottom);
    return;
  }
  for (int r = top; r <= bottom - lines; ++r) cells_[r] = cells_[r + lines];
  clear_rows(bottom - lines + 1, bottom);
}

std::string ScreenGrid::row(int r, bool full) const {
  std::string s;
  for (const Cell& c : cells_[r]) s.push_back(c.ch);
  if (!full) s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string ScreenGrid::text() const {
  std::string out;
  int last = kRows - 1;
  while (last >= 0 && row(last).empty()) --last;
  for (int r = 0; r <= last; ++r) {
    out += row(r);
    if (r < last) out += '\n';
  }
  return out;
}

}  // namespace disklore::test
