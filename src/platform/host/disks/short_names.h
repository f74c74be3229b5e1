#pragma once
// The 8.3 names under which a host folder's entries appear on a folder
// drive, made the way Windows makes short names:
//
// - A name that already is a valid 8.3 name once upper-cased (one dot at
//   most, not first or last; 1 to 8 characters before it, at most 3 after;
//   only characters DOS allows) is its own short name: readme.txt is
//   README.TXT.
// - Any other name is shortened: leading dots and all blanks dropped, the
//   dots of the base dropped, + , ; = [ ] and every other character DOS does
//   not allow (control characters, " * / : < > ? \ |, each non-ASCII
//   character) become "_", the extension is what follows the last dot cut to
//   3 characters, and the base is cut so that a tail ~N fits in 8 (LONGFI~1).
//   N is the smallest number that gives a name not yet taken.
// - Names are given in the order of the listing (host names sorted bytewise):
//   names that fit take their own form first, in that order (of README and
//   readme the first keeps README, the second becomes README~1); then the
//   shortened names take their tails in that order.
//
// So the same folder always gives the same names, and every short name
// stands for exactly one host name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disklore {

// The host name upper-cased when it is a valid 8.3 name as it stands.
std::optional<std::string> exact_short_name(std::string_view host_name);

// How the bytes of a name stand for its characters: a host's names are
// UTF-8 (one "_" for each non-ASCII character, however many bytes it
// takes); an archive's members are code page 437 (one byte, one
// character).
enum class NameBytes : uint8_t { kUtf8, kCp437 };

// The short name of every host name of one directory, in the same order.
// `host_names` must be sorted bytewise; a name given twice is no 8.3 name
// either time (two members whose names came out the same in code page
// 437), and each gets a tail of its own.
std::vector<std::string> make_short_names(const std::vector<std::string>& host_names,
                                          NameBytes bytes = NameBytes::kUtf8);

// The labels of a swap list whose images answer with labels made from
// their file names (the drive map's "label=file"), one for each name of
// `file_names`, in list order, by the rule of short names adapted to
// labels of up to 11 characters:
//
// - The extension (what follows the last dot) is dropped: rescue.iso
//   gives RESCUE.
// - A name whose rest is a valid label once upper-cased (1 to 11
//   characters DOS allows, no dot, no leading dot) keeps that form:
//   disk-2019.img is DISK-2019.
// - Any other is shortened as a short name's base is (leading dots,
//   blanks and dots dropped, refused characters and each non-ASCII
//   character as "_") and cut so that a tail ~N fits in 11:
//   "Rescue Disk 2019.iso" is RESCUEDIS~1.
// - Names that keep their form take it first, in list order (of a.img and
//   a.iso the first is A, the second A~1); then the shortened ones take
//   the smallest tail not yet taken, in list order.
//
// So the labels of a list are all different, and the same on every run
// for the same names in the same order.
std::vector<std::string> make_file_labels(const std::vector<std::string>& file_names);

// True for a character DOS allows in a short name (upper case, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~).
bool short_name_char(char c);

}  // namespace disklore
