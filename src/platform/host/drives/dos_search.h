#pragma once
// The two tests of DOS find first/next: the search pattern against a name,
// and the search attribute against an entry's attribute.

#include <cstdint>
#include <string>
#include <string_view>

namespace disklore {

// A name or pattern in the 11-character form of an FCB: 8 characters of
// name and 3 of extension, blank-filled, upper case. In a pattern "*" fills
// the rest of its field with "?" and whatever follows it in that field is
// ignored; characters past 8 (or 3) are ignored. "." and ".." keep their
// dots in the name field.
std::string fcb_form(std::string_view name);

// DOS pattern match on the FCB forms: "?" takes any character, a blank
// included (so "*.*" takes every name, "*" only names without extension,
// "A?.T" takes A.T and AB.T but not ABC.T); other characters must be equal
// whatever their case.
bool dos_match(std::string_view pattern, std::string_view name);

// The same with the pattern already in FCB form (fcb_form), for a search
// that tests many names against one pattern.
bool dos_match_fcb(std::string_view pattern11, std::string_view name);

// The DOS search attribute rule: an entry is found when its hidden, system
// and directory bits are all among the requested ones; read-only and
// archive never keep an entry out.
inline bool attribute_admits(uint8_t requested, uint8_t entry) {
  return (entry & 0x16 & ~requested) == 0;
}

}  // namespace disklore
