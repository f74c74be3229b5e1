#include "platform/host/terminal/key_decoder.h"

#include "platform/cp437.h"
#include "platform/host/terminal/key_table.h"

namespace disklore::terminal {

namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kCtrlS = 0x13;

bool is_param(uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool is_final(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// rxvt ends its shifted editing keys with '$', an intermediate byte by the
// general rule: ESC [ 2 $ is Shift-Insert, complete as it stands.
bool rxvt_shift_end(const std::string& params, uint8_t b) {
  if (b != '$' || params.empty()) return false;
  for (char c : params)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void KeyDecoder::feed(uint8_t byte) {
  if (utf8_left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8_value_ = utf8_value_ << 6 | (byte & 0x3F);
      if (--utf8_left_ == 0) utf8_end();
      return;
    }
    // Cut short: the character is lost, the byte starts afresh.
    utf8_left_ = 0;
    keys_.push_back(Key::extended(kUntypable));
  }
  switch (state_) {
    case State::kGround:
      ground(byte);
      return;
    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::kCsi : State::kSs3;
        params_.clear();
        sequence_ = 0;
        return;
      }
      state_ = State::kGround;
      keys_.push_back(Key::plain(kEscByte));
      ground(byte);
      return;
    case State::kCsi:
      if (sequence_ == 0 && byte == '[') {  // the Linux console's ESC [ [ X
        state_ = State::kLinuxFn;
        sequence_ = 1;
        return;
      }
      if (rxvt_shift_end(params_, byte) || is_final(byte)) {
        finish(sequence_ > kMaxParams ? Key::extended(scan::kUnknown)
                                      : csi_key(params_, static_cast<char>(byte)));
        return;
      }
      if (is_param(byte) || is_intermediate(byte)) {
        take_param(byte);
        return;
      }
      break;
    case State::kSs3:
      if (is_final(byte)) {
        finish(sequence_ > kMaxParams ? Key::extended(scan::kUnknown)
                                      : ss3_key(params_, static_cast<char>(byte)));
        return;
      }
      if (is_param(byte)) {
        take_param(byte);
        return;
      }
      break;
    case State::kLinuxFn:
      if (is_final(byte)) {
        finish(linux_fn_key(static_cast<char>(byte)));
        return;
      }
      break;
  }
  // A byte that cannot continue the sequence: what came before is complete,
  // and the byte starts afresh.
  cut_short();
  ground(byte);
}

void KeyDecoder::expire() {
  if (utf8_left_ > 0) {
    utf8_left_ = 0;
    keys_.push_back(Key::extended(kUntypable));
  }
  if (state_ == State::kEscape) {
    state_ = State::kGround;
    keys_.push_back(Key::plain(kEscByte));
    return;
  }
  if (state_ != State::kGround) cut_short();
}

std::optional<Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

bool KeyDecoder::take_break(size_t before) {
  const size_t end = before < keys_.size() ? before : keys_.size();
  for (auto it = keys_.begin(); it != keys_.begin() + static_cast<std::ptrdiff_t>(end); ++it) {
    if (it->is_break()) {
      keys_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<size_t> KeyDecoder::find_hold() const {
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == Key::plain(kCtrlS)) return i;
  return std::nullopt;
}

Key KeyDecoder::take_at(size_t at) {
  const Key k = keys_[at];
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
  return k;
}

void KeyDecoder::utf8_byte(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_left_ = 1;
    utf8_value_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_left_ = 2;
    utf8_value_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_left_ = 3;
    utf8_value_ = byte & 0x07;
  } else {  // a continuation byte alone, or a byte UTF-8 never uses
    keys_.push_back(Key::extended(kUntypable));
    return;
  }
  utf8_length_ = utf8_left_ + 1;
}

void KeyDecoder::utf8_end() {
  const char32_t c = utf8_value_;
  // The shortest form only, and no surrogate: anything else is no character.
  const bool shortest = (utf8_length_ == 2 && c >= 0x80) || (utf8_length_ == 3 && c >= 0x800) ||
                        (utf8_length_ == 4 && c >= 0x10000);
  const bool valid = shortest && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  const uint8_t b = valid ? cp437_byte(c) : 0;
  keys_.push_back(b ? Key::plain(b) : Key::extended(kUntypable));
}

void KeyDecoder::ground(uint8_t byte) {
  if (byte >= 0x80 && typed_ == Typed::kUtf8) {
    utf8_byte(byte);
    return;
  }
  switch (byte) {
    case kCtrlC:
      keys_.push_back(Key::brk());
      return;
    case kEscByte:
      state_ = State::kEscape;
      return;
    case 0x7F:
    case 0x08:
      keys_.push_back(Key::plain(0x08));
      return;
    case 0x00:
      keys_.push_back(Key::extended(scan::kCtrlAt));
      return;
    default:
      keys_.push_back(Key::plain(byte));
      return;
  }
}

void KeyDecoder::finish(Key key) {
  state_ = State::kGround;
  params_.clear();
  sequence_ = 0;
  keys_.push_back(key);
}

void KeyDecoder::cut_short() {
  if (sequence_ == 0 && (state_ == State::kCsi || state_ == State::kSs3)) {
    // ESC [ or ESC O and nothing more: Escape, then the character.
    keys_.push_back(Key::plain(kEscByte));
    keys_.push_back(Key::plain(state_ == State::kCsi ? '[' : 'O'));
    state_ = State::kGround;
    return;
  }
  finish(Key::extended(scan::kUnknown));
}

void KeyDecoder::take_param(uint8_t byte) {
  ++sequence_;
  if (params_.size() < kMaxParams) params_.push_back(static_cast<char>(byte));
}

}  // namespace disklore::terminal
