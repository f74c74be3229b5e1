#pragma once
// Streams onto host files, the console and the printer, and the text-mode
// layer that DOS puts between a program and a file opened as text: LF
// written as CR LF; on reading CR LF given as LF and Ctrl-Z ending the text.

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/files.h"

namespace disklore {

inline bool is_text_mode(OpenMode m) {
  return m == OpenMode::kReadText || m == OpenMode::kWriteText || m == OpenMode::kAppendText;
}
inline bool is_read_mode(OpenMode m) {
  return m == OpenMode::kReadBinary || m == OpenMode::kReadText;
}

// A host file opened for `mode`, raw bytes (no text layer). Only regular
// files open; a directory, a pipe or a device does not (a pipe is never
// waited on). A file opened to be written from its start (kWriteBinary,
// kWriteText) is never written through a symbolic link: the link is
// replaced by a new, empty file, and what it led to stays as it was. None
// when it cannot be opened.
std::unique_ptr<Stream> open_host_file(const std::string& path, OpenMode mode);

// A new host file for binary writing, made exclusively: none, with *taken
// set, when anything already holds the path (a file, a directory, a link,
// dangling or not); a link is never followed, so nothing outside the
// folder is written through one.
std::unique_ptr<Stream> create_host_file(const std::string& path, bool* taken);

// NUL: everything written is taken and dropped; reading finds the end.
std::unique_ptr<Stream> null_stream();

// The text layer over a raw stream.
std::unique_ptr<Stream> text_reader(std::unique_ptr<Stream> raw);
std::unique_ptr<Stream> text_writer(std::unique_ptr<Stream> raw);

// CON for writing: the program's bytes go to Console::write_device, text
// from outside to Console::show (the terminal already shows LF as CR LF).
std::unique_ptr<Stream> console_stream(Console& console);

// A stream for writing that looks at the keyboard on every write
// (Console::check_break), as DOS looks for Ctrl-C during device and file
// I/O: a Ctrl-C typed while a listing goes to the printer or a disk file is
// seen then. None when `raw` is none.
std::unique_ptr<Stream> break_checked(std::unique_ptr<Stream> raw, Console& console);

// A stream into the standard input of `/bin/sh -c command`, which runs in a
// process group of its own, with its output and errors discarded and the
// signals the program ignores (SIGPIPE, SIGXFSZ) back at their defaults.
// Closing waits for it; close() is false when the command could not take
// everything or ended with a non-zero status. None when it cannot be
// started.
std::unique_ptr<Stream> command_stream(const std::string& command);

}  // namespace disklore
