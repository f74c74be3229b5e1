#pragma once
// Where a listing goes, shared by the directory and the volume listing: the
// printer "PRN:", the screen "CON:" or a disk file, opened as a text stream
// (CR LF line ends, the form feed unchanged) and written through a writer
// that keeps the stream's error state. On the screen (the CON device), the
// names and texts from disks and the catalogue are shown as the console
// shows outside text; the printer and a file get their bytes exactly.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "database/context.h"
#include "lineio/text_writer.h"

namespace disklore {

enum class OutputKind { kPrinter, kScreen, kDisk };

// The destination key P, S or D, either case; none for any other.
std::optional<OutputKind> output_kind(int key);

class ListingOutput {
 public:
  explicit ListingOutput(OutputKind kind) : kind_(kind) {}

  // The output's name: "PRN:" or "CON:", or for a disk file the name read
  // after "\nEnter disk file name: " (50-byte buffer). False when the typed
  // name is empty.
  bool choose_name(Context& ctx);
  // Opens the output for writing; false when it cannot be opened, and for
  // a disk file that holds a catalogue (a database file), which is left as
  // it is.
  bool open(Context& ctx);
  // Closes the output; false when the close, or a write before it, failed.
  bool close();
  // Closes the output after a failed write and says so.
  void fail(Context& ctx);

  OutputKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  TextWriter& out() { return *writer_; }

 private:
  OutputKind kind_;
  std::string name_;
  Line typed_;  // the typed file name, held until the listing ends
  std::unique_ptr<Stream> stream_;
  std::unique_ptr<TextWriter> writer_;
};

// How the printing of a listing ended.
enum class Printed { kAll, kAborted, kFailed };

// The end of a listing, after its printing: a failed write closes the
// output and says so; otherwise the output is closed (a failing close says
// so too) and a listing on the screen waits for a key before the menu.
void end_listing(Context& ctx, ListingOutput& output, Printed printed);

// Asks "Abort printing (Y/N)? " when a break has come since the last line:
// true to stop. N takes the break back, and the listing goes on with the
// line that was due.
bool abort_printing(Context& ctx);

// "%cOutput error (full disk?)\n" with the bell.
void output_error(Context& ctx);

}  // namespace disklore
