#include "reports/listing_output.h"

#include "prompts/prompts.h"

namespace disklore {

namespace {

// The screen's side of a listing. The listing's own bytes are printable
// ASCII, line ends and form feeds; every other byte came from a disk or the
// catalogue, and is shown as the console shows outside text, once the
// columns have been laid out on the bytes themselves.
class ScreenText : public Stream {
 public:
  ScreenText(std::unique_ptr<Stream> inner, const Console& con)
      : inner_(std::move(inner)), con_(con) {}
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buffer, size_t n) override {
    std::string_view bytes(static_cast<const char*>(buffer), n);
    shown_.clear();
    size_t start = 0;
    for (size_t i = 0; i <= n; ++i) {
      if (i < n && bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != '\f') continue;
      shown_ += con_.shown(bytes.substr(start, i - start));
      if (i < n) shown_.push_back(bytes[i]);
      start = i + 1;
    }
    return inner_->write(shown_.data(), shown_.size()) == shown_.size() ? n : 0;
  }
  bool flush() override { return inner_->flush(); }
  bool close() override { return inner_->close(); }

 private:
  std::unique_ptr<Stream> inner_;
  const Console& con_;
  std::string shown_;
};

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
  if (kind_ == OutputKind::kScreen)
    stream_ = std::make_unique<ScreenText>(std::move(stream_), ctx.con());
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

void end_listing(Context& ctx, ListingOutput& output, Printed printed) {
  if (printed == Printed::kFailed) {
    output.fail(ctx);
    return;
  }
  if (!output.close()) {
    output_error(ctx);
    return;
  }
  if (output.kind() == OutputKind::kScreen) anykey(ctx);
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
