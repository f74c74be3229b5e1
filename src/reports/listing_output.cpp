#include "reports/listing_output.h"

#include "prompts/prompts.h"
#include "storage/catalogue_file.h"

namespace disklore {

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
  // A catalogue (the one in use, its .BAK, any other) is never written
  // over by a listing.
  if (kind_ == OutputKind::kDisk && kept_from_output(ctx.platform.files, name_)) return false;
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
