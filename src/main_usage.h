#pragma once
// The two arguments the program answers, --help and --version, looked at
// before anything touches the terminal. Every other argument is ignored.

#include <optional>

namespace disklore {

// The exit status after answering --help or --version (whichever comes
// first), written to the standard output; none when neither was given.
std::optional<int> answer_usage(int argc, char** argv);

}  // namespace disklore
