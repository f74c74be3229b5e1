#pragma once
// The files a sheet names (a CUE sheet's BINs, a CloneCD image's IMG),
// found in the sheet's own folder and nowhere else: a name is taken by
// its base name alone (sheets carry the ripping machine's paths,
// C:\RIPS\GAME.BIN), then that name in the folder, else the one name
// there that matches it without regard to ASCII case.

#include <memory>
#include <string>
#include <string_view>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Where a sheet lies: its folder and its own name in it.
struct Beside {
  std::string folder;
  std::string own_name;
};

// The folder and name of the file at `path`.
Beside beside_of(const std::string& path);

// What follows the last '/' or '\' of `name`.
std::string_view base_name(std::string_view name);

// The file `name` beside the sheet, opened for reading; none when there is
// no such regular file, or more than one matches without regard to case.
std::unique_ptr<Medium> open_beside(const Beside& at, std::string_view name);

}  // namespace disklore::media
