#pragma once
// Helpers for the media tests: fixture files as bytes, numbers patched into
// them in either byte order, and a decoded medium read back in pieces and
// compared with the raw image the converting tool was given.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::mediatest {

// The bytes of fixture `name` (read once, then kept).
const std::string& fixture_bytes(std::string_view name);

// The bytes of `name` among the diskette dumps kept in the source tree
// (tests/fixtures/flux/), read once, then kept.
const std::string& flux_bytes(std::string_view name);

// The CD image at `path`, opened as a drive opens it, reads as `iso`:
// whole, and in reads that straddle its sectors.
void expect_opens_as_iso(const std::string& path, const std::string& iso);

// The image at `path` is refused, for the reason `why`.
void expect_refused(const std::string& path, const std::string& why);

// Fixture `name` opened as a file medium.
std::unique_ptr<media::Medium> fixture_medium(std::string_view name);

// Little- and big-endian numbers of `width` bytes in patched bytes.
void put_le(std::string& bytes, uint64_t offset, uint64_t value, int width);
void put_be(std::string& bytes, uint64_t offset, uint64_t value, int width);
uint64_t get_le(const std::string& bytes, uint64_t offset, int width);
uint64_t get_be(const std::string& bytes, uint64_t offset, int width);

// How a medium read in pieces of `piece` bytes compares with `raw`, taken
// as zeros past its end (a tool rounds a disk up to its geometry): the
// pieces that read and match, that could not be read, and that read but
// differ (made-up bytes, which no damage may cause).
struct Comparison {
  uint64_t same = 0;
  uint64_t unreadable = 0;
  uint64_t different = 0;
  bool operator==(const Comparison&) const = default;
};
Comparison compare(media::Medium& m, std::string_view raw, size_t piece);

// How many pieces of `piece` bytes cover `bytes`.
uint64_t pieces(uint64_t bytes, uint64_t piece);

// Checks that `disk` reads as `raw`, and as `back` (the converting tool's
// own conversion back to raw), in pieces of a `unit` (a grain, a
// cluster), in sector-sized reads that straddle units, and backwards one
// unit after the other over their seams.
void expect_reads_as_raw(media::Medium& disk, const std::string& raw, const std::string& back,
                         uint64_t unit);

// Checks that a diskette image `disk` reads as `raw`: whole, sector by
// sector, in reads that start and end inside sectors, to its last byte and
// no further; nothing is written into it (`no_write` says why).
void expect_diskette_reads_as(media::Medium& disk, const std::string& raw, const char* no_write);

// Whether the `n` bytes at `offset` read and are all `fill`.
bool reads_as(media::Medium& m, uint64_t offset, size_t n, uint8_t fill);

// Every byte of `m`, read in steps of `step`; a read that fails ends the
// bytes with a mark that names where.
std::string all_bytes(media::Medium& m, size_t step = 65536);

// All of `m` in one read, which must succeed.
std::string read_whole(media::Medium& m);

// Which sectors of `m` read, each one that does checked against `raw`.
std::vector<bool> readable(media::Medium& m, const std::string& raw, size_t sector = 512);

// How many of `v` are true.
size_t count(const std::vector<bool>& v);

}  // namespace disklore::mediatest
