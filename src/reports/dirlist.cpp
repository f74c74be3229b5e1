// The directory listing of the F and P commands.

#include <string>

#include "prompts/prompts.h"
#include "reports/listing_layout.h"
#include "reports/listing_output.h"
#include "reports/listings.h"
#include "reports/selection.h"
#include "reports/sorting.h"

namespace disklore {

namespace {

class DirPrinter {
 public:
  DirPrinter(Context& ctx, Reports& rep, ListingOutput& output)
      : ctx_(ctx), rep_(rep), output_(output), out_(output.out()) {}

  Printed run() {
    if (!dirlist_header(out_, ctx_.today, " ", page_)) return Printed::kFailed;
    const Database& db = ctx_.db;
    for (uint16_t pos = 0; pos < db.nf; ++pos) {
      uint16_t f = db.fileorder[pos];
      if (skipfile(db, ctx_.settings, rep_.selcrit, f, rep_.filestamp) == Verdict::kSkipped)
        continue;
      if (!page_break_for(f)) return Printed::kFailed;
      if (abort_printing(ctx_)) return Printed::kAborted;
      if (!write_file(f)) return Printed::kFailed;
    }
    return Printed::kAll;
  }

 private:
  // Counts the file's lines and starts a new page when they do not fit on
  // this one; the file then comes first on the new page with all its lines.
  bool page_break_for(uint16_t f) {
    const Settings& s = ctx_.settings;
    const FileRec& file = ctx_.db.file(f);
    auto length = [](const Text& t) { return t ? std::optional<size_t>(t->size()) : std::nullopt; };
    plan_ = plan_file(s, ctx_.db.dirnames[file.subdir]->size(), length(file.comment),
                      length(file.category));
    lines_ += plan_.lines;
    if (lines_ <= s.prlines) return true;
    ++page_;
    bool ok;
    if (s.pagepause == 'Y') {
      if (output_.kind() == OutputKind::kPrinter) prnready(ctx_);
      ok = dirlist_header(out_, ctx_.today, " ", page_);
    } else {
      ok = dirlist_header(out_, ctx_.today, "\f ", page_);
    }
    lines_ = 2 + plan_.lines;
    return ok;
  }

  // The file line, its comment and category pieces and the line end, each
  // write tested.
  bool write_file(uint16_t f) {
    const FileRec& file = ctx_.db.file(f);
    bool with_texts = ctx_.settings.nocomments != 'Y';
    FileLineText text{file.name_sv(), file.ext_sv(), ctx_.db.disk(file.disk).name_sv(),
                      *ctx_.db.dirnames[file.subdir]};
    if (!write_file_line(out_, text, static_cast<uint32_t>(file.size), rep_.filestamp))
      return false;
    if (plan_.comment_own && !out_.write("\n   ")) return false;
    if (file.comment && with_texts && !piece("  ", *file.comment, "")) return false;
    if (plan_.category_own && !out_.write("\n   ")) return false;
    if (file.category && with_texts && !piece("  (", *file.category, ")")) return false;
    return out_.write("\n");
  }

  // A comment or category piece: two blanks and the text, in one write
  // unless the text holds a control byte.
  bool piece(std::string_view open, std::string_view text, std::string_view close) {
    piece_.clear();
    piece_.own(open);
    piece_.outside(text);
    piece_.own(close);
    return piece_.write(out_);
  }

  Context& ctx_;
  Reports& rep_;
  ListingOutput& output_;
  TextWriter& out_;
  unsigned page_ = 1;
  unsigned long lines_ = 2;
  FilePlan plan_;
  ListingLine piece_;
};

// The destination: the screen for F; for P the answer to the question.
std::optional<OutputKind> ask_output(Context& ctx, uint16_t print) {
  if (!print) return OutputKind::kScreen;
  ctx.con().write("Output to printer, screen or disk (P/S/D)? ");
  return output_kind(read_key(ctx.con(), Echo::kYes));
}

}  // namespace

void dirlist(Context& ctx, Reports& rep, uint16_t print) {
  if (print && sortfiles(ctx, rep.sortkeys) == Proceed::kStop) return;
  std::optional<OutputKind> kind = ask_output(ctx, print);
  if (!kind) {
    what(ctx);
    return;
  }
  ListingOutput output(*kind);
  if (!output.choose_name(ctx)) {
    what(ctx);
    return;
  }
  ctx.con().write("\n");
  if (!output.open(ctx)) {
    ctx.con().printf("%cUnable to open %s for output\n", kBell, output.name().c_str());
    return;
  }
  output.out().clear_error();
  if (getsel(ctx, rep.selcrit) == Proceed::kStop) {
    output.close();
    return;
  }
  ctx.breakflag = 0;
  if (output.kind() == OutputKind::kPrinter) prnready(ctx);
  end_listing(ctx, output, DirPrinter(ctx, rep, output).run());
}

}  // namespace disklore
