#pragma once
// The labels of a swap list whose images answer with their own label where
// it tells them apart (the drive map's "label=auto"): each image its own,
// or the label made from its file name (make_file_labels) when it has none
// or an image earlier in the list gave the same label in this pass. An
// image's label is decided when it is asked for, as the image is in the
// drive; the labels given so far are remembered by position until the list
// starts a new pass. So a box read again in the same order gets the same
// labels, and its disks replace their entries one for one, while nothing
// is opened at start-up.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace disklore {

class AutoLabels {
 public:
  // `file_labels`: the label made from each image's file name, blank-filled
  // to 11 characters, in list order.
  explicit AutoLabels(std::vector<std::string> file_labels);

  // The label the image at `index` answers with, its own (blank-filled)
  // being `own`.
  std::string answer(size_t index, const std::optional<std::string>& own);
  // The image at `index` gave no label (it is no disk, or not there).
  void forget(size_t index);
  // The list begins again from its first image.
  void new_pass();

 private:
  std::vector<std::string> file_labels_;
  std::vector<std::optional<std::string>> given_;  // by position, this pass
};

}  // namespace disklore
