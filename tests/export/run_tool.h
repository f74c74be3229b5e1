#pragma once
// A command run as a user runs it, in a scratch folder: its standard
// output and error and its exit status.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace disklore::test {

struct Ran {
  int status = -1;  // the exit status; -1 when it did not exit
  int signal = 0;   // the signal that ended it, if one did
  std::string out, err;
};

// The most bytes a command may write into any one file, and whether going
// past that ends it (SIGXFSZ) or only makes the write fail.
struct SizeLimit {
  rlim_t bytes = 0;
  bool ends_it = false;
};

// The limit set for the command alone: a limit and a signal disposition
// are inherited by a new process, and the test program writes nothing
// while the command starts.
class LimitForChild {
 public:
  explicit LimitForChild(const SizeLimit* limit) : on_(limit != nullptr) {
    if (!on_) return;
    getrlimit(RLIMIT_FSIZE, &size_);
    getrlimit(RLIMIT_CORE, &core_);
    // Soft limits only, so that they can always be put back.
    rlimit small{limit->bytes, size_.rlim_max}, none{0, core_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    setrlimit(RLIMIT_CORE, &none);
    xfsz_ = ::signal(SIGXFSZ, limit->ends_it ? SIG_DFL : SIG_IGN);
  }
  ~LimitForChild() {
    if (!on_) return;
    ::signal(SIGXFSZ, xfsz_);
    setrlimit(RLIMIT_FSIZE, &size_);
    setrlimit(RLIMIT_CORE, &core_);
  }
  LimitForChild(const LimitForChild&) = delete;
  LimitForChild& operator=(const LimitForChild&) = delete;

 private:
  bool on_;
  rlimit size_{}, core_{};
  void (*xfsz_)(int) = SIG_DFL;
};

class Scratch {
 public:
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "disklore-export-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
  }
  ~Scratch() { std::filesystem::remove_all(dir_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  // Runs argv in the folder, its output to `stdout_to` when given (else
  // captured), under `limit` when given.
  Ran run(std::vector<std::string> argv, const std::string& stdout_to = "",
          const SizeLimit* limit = nullptr) const {
    const std::string out = path(".out"), err = path(".err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir_.c_str());
    posix_spawn_file_actions_addopen(&fa, 1, stdout_to.empty() ? out.c_str() : stdout_to.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    Ran r;
    pid_t pid;
    int spawned;
    {
      LimitForChild limited(limit);
      spawned = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    }
    if (spawned == 0) {
      int st = 0;
      if (waitpid(pid, &st, 0) == pid) {
        if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
        if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
      }
    }
    posix_spawn_file_actions_destroy(&fa);
    if (stdout_to.empty()) r.out = get(".out");
    r.err = get(".err");
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
  }

 private:
  std::string dir_;
};

}  // namespace disklore::test
