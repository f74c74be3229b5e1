// Saves through the program's real file layer on a folder drive, attacked
// as a hostile folder would attack them: links planted under the names a
// save uses, a file of the user's under a temporary name, and a file size
// limit that stops a write part-way.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "integration/folder_drive.h"
#include "storage/config_file.h"
#include "storage/getkat.h"
#include "storage/putkat.h"
#include "storage/write_database.h"
#include "support/memory_files.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

const std::string kPrompt = "\nName of output file (default DISKLORE.DIR): ";

// The bytes the save of `build` writes, made through the memory files.
std::string database_bytes(void (*build)(Context&)) {
  TestPlatform t;
  t.make_tables();
  build(t.ctx);
  MemoryFiles files;
  auto out = files.open("X", OpenMode::kWriteBinary);
  EXPECT_TRUE(write_database(t.ctx.db, *out));
  return *files.get("X");
}

std::string default_config_bytes() {
  MemoryFiles files;
  auto out = files.open("X", OpenMode::kWriteBinary);
  EXPECT_TRUE(write_config(Settings{}, *out));
  return *files.get("X");
}

std::string read_host(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string link_target(const std::string& path) {
  std::error_code ec;
  return std::filesystem::read_symlink(path, ec).string();
}

// What a hostile folder holds under the first temporary name, DISKLORE.$$$.
enum class Planted { kLinkToVictim, kDanglingLink, kUsersFile, kUsersLowerCase, kDirectory };

struct PlantCase {
  const char* what;
  Planted planted;
};

constexpr PlantCase kPlants[] = {
    {"a link to a file outside the folder", Planted::kLinkToVictim},
    {"a link to nothing outside the folder", Planted::kDanglingLink},
    {"a file of the user's", Planted::kUsersFile},
    {"a file of the user's in lower case", Planted::kUsersLowerCase},
    {"a directory", Planted::kDirectory},
};

// A folder drive with DISKLORE.$$$ planted, a victim file outside it and
// the spot where a dangling link points.
struct HostileFolder {
  explicit HostileFolder(Planted p) : planted(p) {
    outside.file("victim", "victim's own bytes");
    switch (p) {
      case Planted::kLinkToVictim:
        EXPECT_EQ(symlink(outside.at("victim").c_str(), drive.folder.at(name).c_str()), 0);
        break;
      case Planted::kDanglingLink:
        EXPECT_EQ(symlink(outside.at("made").c_str(), drive.folder.at(name).c_str()), 0);
        break;
      case Planted::kUsersFile:
        drive.folder.file(name, "mine");
        break;
      case Planted::kUsersLowerCase:
        name = "disklore.$$$";
        drive.folder.file(name, "mine");
        break;
      case Planted::kDirectory:
        drive.folder.dir(name);
        drive.folder.file(name + "/inside", "inside");
        break;
    }
  }
  // Everything planted is as it was, and nothing outside was written.
  void expect_untouched(const std::string& what) const {
    EXPECT_EQ(read_host(outside.at("victim")), "victim's own bytes") << what;
    EXPECT_FALSE(std::filesystem::exists(outside.at("made"))) << what;
    const std::string at = drive.folder.at(name);
    switch (planted) {
      case Planted::kLinkToVictim:
        EXPECT_TRUE(is_link(at)) << what;
        EXPECT_EQ(link_target(at), outside.at("victim")) << what;
        break;
      case Planted::kDanglingLink:
        EXPECT_TRUE(is_link(at)) << what;
        EXPECT_EQ(link_target(at), outside.at("made")) << what;
        break;
      case Planted::kUsersFile:
      case Planted::kUsersLowerCase:
        EXPECT_EQ(drive.host(name), "mine") << what;
        break;
      case Planted::kDirectory:
        EXPECT_EQ(drive.host(name + "/inside"), "inside") << what;
        break;
    }
  }
  Planted planted;
  std::string name = "DISKLORE.$$$";
  FolderDrive drive;
  ScratchFolder outside;
};

TEST(SafeSaveOnAFolderDrive, ADatabaseSaveNeverGoesThroughWhatHoldsTheTemporaryName) {
  const std::string fresh = database_bytes(build_small);
  for (const PlantCase& c : kPlants) {
    HostileFolder h(c.planted);
    h.drive.folder.file("DISKLORE.DIR", "old");
    TestPlatform t("<ret>", nullptr, &h.drive.files);
    t.make_tables();
    build_small(t.ctx);
    t.ctx.db.modified = true;
    putkat(t.ctx);
    EXPECT_EQ(t.out(), kPrompt + "\nOld file renamed DISKLORE.BAK\nWritten to disk\n") << c.what;
    EXPECT_FALSE(t.ctx.db.modified) << c.what;
    EXPECT_EQ(h.drive.host("DISKLORE.DIR"), fresh) << c.what;
    EXPECT_EQ(h.drive.host("DISKLORE.BAK"), "old") << c.what;
    EXPECT_EQ(h.drive.names(), sorted({h.name, "DISKLORE.BAK", "DISKLORE.DIR"}))
        << c.what << ": the save's own temporary file is gone";
    h.expect_untouched(c.what);
  }
}

TEST(SafeSaveOnAFolderDrive, AConfigurationSaveNeverGoesThroughWhatHoldsTheTemporaryName) {
  for (const PlantCase& c : kPlants) {
    HostileFolder h(c.planted);
    h.drive.folder.file("DISKLORE.CNF", "old");
    TestPlatform t("", nullptr, &h.drive.files);
    putconf(t.ctx, "DISKLORE.CNF");
    EXPECT_EQ(t.out(), "") << c.what;
    EXPECT_EQ(h.drive.host("DISKLORE.CNF"), default_config_bytes()) << c.what;
    EXPECT_EQ(h.drive.names(), sorted({h.name, "DISKLORE.CNF"})) << c.what;
    h.expect_untouched(c.what);
  }
}

// DISKLORE.CNF a link to a file elsewhere: the save replaces the link by
// the new file and leaves the file it pointed at alone.
TEST(SafeSaveOnAFolderDrive, AConfigurationFileThatIsALinkIsNotWrittenThrough) {
  FolderDrive drive;
  ScratchFolder outside;
  outside.file("victim", "victim's own bytes");
  ASSERT_EQ(symlink(outside.at("victim").c_str(), drive.folder.at("DISKLORE.CNF").c_str()), 0);
  TestPlatform t("", nullptr, &drive.files);
  putconf(t.ctx, "DISKLORE.CNF");
  EXPECT_EQ(t.out(), "");
  EXPECT_FALSE(is_link(drive.folder.at("DISKLORE.CNF")));
  EXPECT_EQ(drive.host("DISKLORE.CNF"), default_config_bytes());
  EXPECT_EQ(read_host(outside.at("victim")), "victim's own bytes");
  EXPECT_EQ(drive.names(), std::vector<std::string>{"DISKLORE.CNF"});
}

// DISKLORE.DIR a link to a catalogue elsewhere: W never writes through it.
// With backups the link itself becomes the .BAK; without, the link is
// replaced by the new file. The file it led to stays as it was.
TEST(SafeSaveOnAFolderDrive, ADatabaseFileThatIsALinkIsNotWrittenThrough) {
  const std::string fresh = database_bytes(build_small);
  for (const char makebak : {'Y', 'N'}) {
    FolderDrive drive;
    ScratchFolder outside;
    outside.file("victim", "victim's own bytes");
    ASSERT_EQ(symlink(outside.at("victim").c_str(), drive.folder.at("DISKLORE.DIR").c_str()), 0);
    TestPlatform t(makebak == 'Y' ? "<ret>" : "<ret>y", nullptr, &drive.files);
    t.make_tables();
    build_small(t.ctx);
    t.ctx.settings.makebak = makebak;
    putkat(t.ctx);
    EXPECT_FALSE(is_link(drive.folder.at("DISKLORE.DIR"))) << makebak;
    EXPECT_EQ(drive.host("DISKLORE.DIR"), fresh) << makebak;
    EXPECT_EQ(read_host(outside.at("victim")), "victim's own bytes") << makebak;
    if (makebak == 'Y') {
      EXPECT_EQ(link_target(drive.folder.at("DISKLORE.BAK")), outside.at("victim"));
      EXPECT_EQ(drive.names(), sorted({"DISKLORE.BAK", "DISKLORE.DIR"}));
    } else {
      EXPECT_EQ(drive.names(), std::vector<std::string>{"DISKLORE.DIR"});
    }
  }
}

std::string save_catalogue(FolderDrive& drive, bool* modified) {
  TestPlatform t("<ret>", nullptr, &drive.files);
  t.make_tables();
  build_catalogue(t.ctx, 54);
  t.ctx.db.modified = true;
  putkat(t.ctx);
  *modified = t.ctx.db.modified;
  return t.out();
}

std::string save_config(FolderDrive& drive, bool* modified) {
  TestPlatform t("", nullptr, &drive.files);
  putconf(t.ctx, "DISKLORE.CNF");
  *modified = true;
  return t.out();
}

// Runs `save` in a child under the limit with SIGXFSZ ignored; what it
// printed and whether `modified` stayed set, or how the child ended.
std::string run_limited(rlim_t limit, const std::function<std::string(bool*)>& save) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(2);
    bool modified = false;
    std::string out = save(&modified);
    out += modified ? "[modified]" : "[saved]";
    ssize_t w = write(pipefd[1], out.data(), out.size());
    _exit(w == static_cast<ssize_t>(out.size()) ? 0 : 3);
  }
  close(pipefd[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed with " + std::to_string(WEXITSTATUS(status));
  return out;
}

// A write past the file size limit (ulimit -f) fails with EFBIG once the
// signal it raises is ignored, as the program ignores it: a write error
// like a full disk, the old file kept and the temporary file removed. Run
// in a child process, which alone takes the limit.
TEST(SafeSaveOnAFolderDrive, AWritePastTheFileSizeLimitIsAWriteError) {
  struct Case {
    const char* what;
    const char* file;
    rlim_t limit;
    std::string (*save)(FolderDrive&, bool*);
    std::string printed;
  };
  const Case cases[] = {
      {"a database of 54 files under a 1 KB limit", "DISKLORE.DIR", 1024, save_catalogue,
       kPrompt + "\n\aError writing file\n[modified]"},
      {"the configuration under a 40-byte limit", "DISKLORE.CNF", 40, save_config,
       "\aError writing configuration file\n[modified]"},
  };
  for (const Case& c : cases) {
    FolderDrive drive;
    drive.folder.file(c.file, "old");
    std::string printed =
        run_limited(c.limit, [&](bool* modified) { return c.save(drive, modified); });
    EXPECT_EQ(printed, c.printed) << c.what;
    EXPECT_EQ(drive.host(c.file), "old") << c.what;
    EXPECT_EQ(drive.names(), std::vector<std::string>{c.file}) << c.what;
  }
}

}  // namespace
}  // namespace disklore::test
