#pragma once
// What the add-comments screen draws: the fixed texts, the key help and
// the values of the file shown. Rows and columns count from 1; the screen
// is 24 rows by 80 columns (on a larger one the top-left part of it).

#include <cstdint>
#include <string>

#include "database/context.h"

namespace disklore {

// Normal video, rows 15 and 16 erased, the key help on rows 17 to 23 and
// row 24 erased.
void pfhelp(Console& con);

// The screen cleared and the fixed texts of rows 1 to 13 drawn.
void draw_fixed_texts(Console& con);

// The values of file `file` in bold: its disk and subdirectory, its name,
// the copy buffer, its comment and category, the low-core warning, and the
// edit rows emptied with the cursor at row 12, column 14.
void show_file(Context& ctx, uint16_t file, const std::string& cbcomment,
               const std::string& cbcategory);
// What show_file writes but the emptied edit rows, bold left on.
std::string file_values(Context& ctx, uint16_t file, const std::string& cbcomment,
                        const std::string& cbcategory);

// The direction word after PF8, in normal video.
std::string direction_word(int direction);

// Whether the screen holds the editor's 80 by 24. When it does not, says
// so and waits: for the window to grow to it (true), or for a key, which
// is taken and gives up (false). A screen whose size cannot be told is
// taken as large enough.
[[nodiscard]] bool screen_fits(Console& con);

// After the window changed its size while the screen is up: returns once it
// holds 80 by 24, the small-screen message on the cleared screen in the
// meantime. The keys typed while it waits stay for the reads after it. The
// caller then draws its screen whole again.
void wait_until_it_fits(Console& con);

}  // namespace disklore
