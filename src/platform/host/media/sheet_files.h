#pragma once
// The files a sheet at a path names beside it (a CUE sheet's BINs, a
// CloneCD descriptor's image and subchannel file, an Alcohol descriptor's
// .mdf): the parts of one disc, which a list of images holding the sheet
// takes as that disc and not as images of their own.

#include <string>
#include <vector>

namespace disklore::media {

// The paths of the files the sheet at `path` names, found beside it as
// opening it finds them; none when the file is no sheet (looked at by its
// content, and only when it is a regular file small enough to be one).
std::vector<std::string> files_of_sheet(const std::string& path);

}  // namespace disklore::media
