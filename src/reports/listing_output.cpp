#include "reports/listing_output.h"

#include "prompts/prompts.h"

namespace disklore {

namespace {

// A byte the screen must not receive from outside text: the C0 controls,
// DEL, and the bytes from 80h, which 8-bit terminals read as C1 controls and
// UTF-8 terminals as pieces of characters.
bool unsafe_on_screen(unsigned char c) {
  return c < 0x20 || c >= 0x7F;
}

}  // namespace

std::optional<OutputKind> output_kind(int key) {
  switch (key) {
    case 'P':
    case 'p':
      return OutputKind::kPrinter;
    case 'S':
    case 's':
      return OutputKind::kScreen;
    case 'D':
    case 'd':
      return OutputKind::kDisk;
  }
  return std::nullopt;
}

bool ListingOutput::choose_name(Context& ctx) {
  switch (kind_) {
    case OutputKind::kPrinter:
      name_ = "PRN:";
      return true;
    case OutputKind::kScreen:
      name_ = "CON:";
      return true;
    case OutputKind::kDisk:
      break;
  }
  ctx.con().write("\nEnter disk file name: ");
  typed_ = getname(ctx, 50);
  if (!typed_) return false;
  name_ = *typed_;
  return true;
}

bool ListingOutput::open(Context& ctx) {
  stream_ = ctx.platform.files.open(name_, OpenMode::kWriteText);
  if (!stream_) return false;
  writer_ = std::make_unique<TextWriter>(*stream_);
  return true;
}

bool ListingOutput::close() {
  if (!stream_) return true;
  bool ok = !writer_->error();
  ok = stream_->close() && ok;
  stream_.reset();
  return ok;
}

void ListingOutput::fail(Context& ctx) {
  close();
  output_error(ctx);
}

std::string_view ListingOutput::shown(std::string_view text, std::string* scratch) const {
  if (kind_ != OutputKind::kScreen) return text;
  size_t i = 0;
  while (i < text.size() && !unsafe_on_screen(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size()) return text;
  // One byte for one byte, so that the columns of the listing stay put.
  scratch->assign(text);
  for (; i < scratch->size(); ++i)
    if (unsafe_on_screen(static_cast<unsigned char>((*scratch)[i]))) (*scratch)[i] = '?';
  return *scratch;
}

bool abort_printing(Context& ctx) {
  if (!ctx.breakflag) return false;
  ctx.con().write("Abort printing (Y/N)? ");
  if (getyn(ctx) == 'Y') return true;
  ctx.breakflag = 0;
  return false;
}

void output_error(Context& ctx) {
  ctx.con().printf("%cOutput error (full disk?)\n", kBell);
}

}  // namespace disklore
