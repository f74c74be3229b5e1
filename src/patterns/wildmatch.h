#pragma once
// Comparison of one name-like field with a user pattern. "*" matches the
// rest of the field, "?" one character or, at the end of the field, none;
// every other character only itself, byte for byte.

namespace disklore {

// 1 when `field` matches `pattern`, 0 otherwise; an absent pattern or an
// absent field (a file without a category, say) gives 0.
[[nodiscard]] int wildmatch(const char* pattern, const char* field);

}  // namespace disklore
