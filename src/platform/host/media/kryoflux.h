#pragma once
// A KryoFlux dump (kryoflux_stream.h): one stream file for each track and
// side, the whole set one diskette, presented as the raw image of its
// sectors (see cell_disk.h, flux_track.h). A dump comes as:
//
//   - a stream file: with the stream files beside it whose names share its
//     part before the track number (track00.0.raw to track79.1.raw),
//     whatever other files lie there too; alone, as the first track, when
//     it lies nowhere (read from memory)
//   - a folder whose files are all stream files
//   - a ZIP archive whose members are all stream files
//
// Each track's file is read when a read first touches the track.

#include <memory>
#include <string>
#include <vector>

#include "platform/host/media/beside.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a stream file.
bool is_kryoflux_stream(Medium& file);

// The diskette whose stream file `file` is, with the others of its dump
// beside it at `at`; none, with `why` set, when its first track holds no
// sector.
std::unique_ptr<Medium> open_kryoflux(std::unique_ptr<Medium> file, const Beside* at,
                                      std::string* why);

// Whether `file` is a ZIP archive whose members (leaving out folders) are
// all named as stream files, the first of them beginning as one.
bool is_kryoflux_zip(Medium& file);

// The diskette whose stream files the ZIP archive `file` holds.
std::unique_ptr<Medium> open_kryoflux_zip(std::unique_ptr<Medium> file, std::string* why);

// The names of the files in `folder` when they are all named as stream
// files (and there is one at least, and no folder among them), sorted;
// otherwise none.
std::vector<std::string> stream_files_in(const std::string& folder);

// Whether `folder` holds a dump: its files all stream files, the first of
// them beginning as one.
bool is_kryoflux_folder(const std::string& folder);

// The name a dump goes by in the window title and as a label made from a
// file name: for a stream file's `path`, its folder's name (every file of
// the dump is one diskette); any other path's own file name.
std::string dump_name(const std::string& path);

// What ties the stream file at `path` to the others of its dump (its
// folder and the part of its name before the track number); empty when
// its name is not a stream file's or it does not begin as one.
std::string stream_dump_of(const std::string& path);

}  // namespace disklore::media
