#include "dat/cmp_text.h"

#include <array>

namespace disklore::dat {

namespace {

// Deeper than any DAT nests: a text that does is refused.
constexpr size_t kDeepest = 16;

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 5> kEntryFields = {"name", "size", "crc", "md5", "sha1"};

std::string not_followed(const std::string& word) {
  std::string why(1, '"');
  why.append(word, 0, 60);
  return why.append("\" is not followed by \"(\"");
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

}  // namespace

bool CmpTextReader::feed(const char* data, size_t n, std::string* why) {
  for (size_t i = 0; i < n; ++i) {
    const char c = data[i];
    if (quoted_) {
      if (c == '"') {
        quoted_ = false;
        in_token_ = false;
        if (!word(token_, why)) return false;
        continue;
      }
      if (c == '\n') {
        *why = "a quoted text runs past its line";
        return false;
      }
      if (token_.size() > kLongestName) {
        *why = "a text longer than " + std::to_string(kLongestName) + " bytes";
        return false;
      }
      token_ += c;
      continue;
    }
    const bool ends = blank(c) || c == '(' || c == ')' || c == '"';
    if (in_token_ && ends) {
      in_token_ = false;
      if (!word(token_, why)) return false;
    }
    if (c == '\n') ++line_;
    if (c == '(') {
      if (!open(why)) return false;
    } else if (c == ')') {
      if (!close(why)) return false;
    } else if (c == '"') {
      token_.clear();
      quoted_ = true;
    } else if (!blank(c)) {
      if (!in_token_) token_.clear();
      in_token_ = true;
      if (token_.size() > kLongestName) {
        *why = "a word longer than " + std::to_string(kLongestName) + " bytes";
        return false;
      }
      token_ += c;
    }
  }
  return true;
}

bool CmpTextReader::finish(std::string* why) {
  if (quoted_) {
    *why = "a quoted text is not closed";
    return false;
  }
  if (in_token_) {
    in_token_ = false;
    if (!word(token_, why)) return false;
  }
  if (top_word_) {
    *why = not_followed(top_kind_);
    return false;
  }
  if (!frames_.empty()) {
    *why = "the text ends inside a block";
    return false;
  }
  return true;
}

bool CmpTextReader::word(std::string& text, std::string* why) {
  if (frames_.empty()) {
    if (top_word_) {
      *why = not_followed(top_kind_);
      return false;
    }
    top_word_ = true;
    top_kind_ = text;
    return true;
  }
  Frame& f = frames_.back();
  if (!f.want_value) {
    f.key = text;
    f.want_value = true;
    return true;
  }
  f.want_value = false;
  return pair(f, text, why);
}

bool CmpTextReader::pair(Frame& f, const std::string& value, std::string* why) {
  switch (f.kind) {
    case Kind::kHeader:
      if (same_word(f.key, "name")) builder_.header_name(value);
      return true;
    case Kind::kSet:
      if (same_word(f.key, "name")) return builder_.set_name(value, why);
      return true;
    case Kind::kEntry:
      for (size_t k = 0; k < kEntryFields.size(); ++k)
        if (same_word(f.key, kEntryFields[k])) entry_[k] = value;
      return true;
    case Kind::kOther:
      return true;
  }
  return true;
}

bool CmpTextReader::open(std::string* why) {
  if (frames_.size() >= kDeepest) {
    *why = "blocks nested deeper than " + std::to_string(kDeepest);
    return false;
  }
  Kind kind = Kind::kOther;
  if (frames_.empty()) {
    if (!top_word_) {
      *why = "\"(\" without a word before it";
      return false;
    }
    top_word_ = false;
    if (same_word(top_kind_, "clrmamepro")) {
      kind = Kind::kHeader;
    } else if (same_word(top_kind_, "game") || same_word(top_kind_, "machine") ||
               same_word(top_kind_, "resource") || same_word(top_kind_, "set")) {
      kind = Kind::kSet;
      builder_.begin_set();
    }
  } else {
    Frame& parent = frames_.back();
    if (!parent.want_value) {
      *why = "\"(\" where a field's name belongs";
      return false;
    }
    parent.want_value = false;
    if (parent.kind == Kind::kSet &&
        (same_word(parent.key, "rom") || same_word(parent.key, "disk"))) {
      kind = Kind::kEntry;
      for (std::string& field : entry_) field.clear();
      entry_disk_ = same_word(parent.key, "disk");
    }
  }
  frames_.push_back(Frame{kind, false, {}});
  return true;
}

bool CmpTextReader::close(std::string* why) {
  if (frames_.empty()) {
    *why = "\")\" without its \"(\"";
    return false;
  }
  const Frame f = std::move(frames_.back());
  frames_.pop_back();
  if (f.want_value) {
    *why = "the field \"";
    why->append(f.key, 0, 60).append("\" has no value");
    return false;
  }
  if (f.kind == Kind::kSet) return builder_.end_set(why);
  if (f.kind != Kind::kEntry) return true;
  EntryFields e{entry_[0], entry_[1], entry_[2], entry_[3], entry_[4], entry_disk_};
  return builder_.entry(e, why);
}

}  // namespace disklore::dat
