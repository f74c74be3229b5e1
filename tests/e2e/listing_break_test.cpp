// Ctrl-C in the middle of a long listing, end to end. The listing goes to
// the printer, a command that passes it into a named pipe which the test
// reads: the test takes the first part of the listing, then nothing more
// until the Ctrl-C has been typed, so the program is held in the middle of
// its listing when the break comes, however fast the machine. What came
// out is compared line by line with the whole listing written to a disk
// file without a break.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 2800;
// What the test takes before it types the Ctrl-C.
constexpr size_t kHeld = 16 * 1024;
// The most the program can write beyond what the test has taken: the pipe
// into the printer command (64 KB), dd's block, the named pipe (64 KB, if it
// cannot be made smaller) and the test's last read.
constexpr size_t kInFlight = 64 * 1024 + 512 + 64 * 1024 + 4096;

// The 1.44 MB diskette ARCHIVE: kFiles empty files F0.TXT... in
// \ARCHIVES\LETTERS\OLD, a listing of about 220 KB.
bool make_archive(const Folder& f) {
  return f.sh(
      "mformat -C -f 1440 -v ARCHIVE -i archive.img ::;"
      "mmd -i archive.img ::/ARCHIVES ::/ARCHIVES/LETTERS ::/ARCHIVES/LETTERS/OLD; mkdir src;"
      "i=0; while [ $i -lt " +
      std::to_string(kFiles) +
      " ]; do : > src/F$i.TXT; i=$((i+1)); done;"
      "touch -d '1992-06-07 08:09:10' src/*; mcopy -m -i archive.img src/* "
      "::/ARCHIVES/LETTERS/OLD/");
}

// The far end of the printer: the named pipe, read by a thread of its own
// from before the listing starts to the end of the printer command. It
// takes the first kHeld bytes, then holds until let go.
class HeldPrinter {
 public:
  explicit HeldPrinter(const std::string& fifo) {
    fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ < 0) return;
    fcntl(fd_, F_SETPIPE_SZ, 4096);
    reader_ = std::thread([this] { read_all(); });
  }
  ~HeldPrinter() {
    stop_ = true;
    let_go();
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool opened() const { return fd_ >= 0; }

  // True once the first kHeld bytes have come; false at the deadline.
  bool wait_held() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [this] { return bytes_.size() >= kHeld || ended_; }) &&
           bytes_.size() >= kHeld;
  }
  void let_go() {
    std::lock_guard lock(mutex_);
    go_ = true;
    changed_.notify_all();
  }
  // Every byte of the listing, once the printer command has ended; false at
  // the deadline.
  bool wait_end(std::string* out) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 20s, [this] { return ended_; })) return false;
    *out = bytes_;
    return true;
  }

 private:
  void read_all() {
    const Clock::time_point deadline = Clock::now() + 60s;
    char buf[4096];
    while (!stop_ && Clock::now() < deadline) {
      {
        std::unique_lock lock(mutex_);
        if (bytes_.size() >= kHeld && !go_) {
          changed_.wait_until(lock, deadline, [this] { return go_; });
          continue;
        }
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      ssize_t n = read(fd_, buf, sizeof buf);
      std::lock_guard lock(mutex_);
      if (n > 0) bytes_.append(buf, static_cast<size_t>(n));
      // The end: the command has closed the pipe after the listing.
      if (n == 0) ended_ = true;
      changed_.notify_all();
      if (ended_) return;
    }
  }

  int fd_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string bytes_;
  bool go_ = false, ended_ = false;
  std::atomic<bool> stop_ = false;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));  // an incomplete last line
      break;
    }
    out.push_back(text.substr(at, end + 2 - at));
    at = end + 2;
  }
  return out;
}

// The first line of `got` that is not the same line of `want`: its number
// and both lines, or empty when `got` is `want` or, with `prefix`, the
// beginning of it.
std::string first_difference(const std::string& got, const std::string& want, bool prefix) {
  std::vector<std::string> g = lines_of(got), w = lines_of(want);
  for (size_t i = 0; i < g.size() || (!prefix && i < w.size()); ++i) {
    std::string gi = i < g.size() ? g[i] : "(nothing)", wi = i < w.size() ? w[i] : "(nothing)";
    if (gi != wi) return "line " + std::to_string(i + 1) + ": " + gi + " instead of " + wi;
  }
  return std::string();
}

class ListingBreak : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(f_.dir.empty());
    ASSERT_TRUE(make_archive(f_));
    ASSERT_EQ(mkfifo(f_.path("printer.fifo").c_str(), 0600), 0);
    f_.write("DISKLORE.DRV", "A: archive.img\nPRN: |exec dd bs=512 >printer.fifo\n");
    session_.emplace(
        Options{.env = {{"DISKLORE_TODAY", "2026-12-22"}, {"TZ", "UTC"}}, .dir = f_.dir});
    ASSERT_TRUE(start_to_menu(s())) << s().output();
    add_disk(s(), "ARCHIVE");
    // The whole listing, without a break, to a disk file.
    print_all(s(), "D", "full.txt");
    ASSERT_TRUE(s().expect(kMenuPrompt)) << s().output();
    full_ = f_.read("FULL.TXT");
    ASSERT_EQ(lines_of(full_).size(), kFiles + 2u * ((kFiles + 63) / 64));
    ASSERT_GT(full_.size(), kHeld + kInFlight) << "the listing must not fit in the pipes";
  }

  Session& s() { return *session_; }

  // P to the printer; the test takes its first part, types Ctrl-C and
  // lets the printer go on, then waits for the abort question.
  void break_in_the_middle(HeldPrinter& printer) {
    ASSERT_TRUE(printer.opened());
    print_all(s(), "P");
    ASSERT_TRUE(s().expect("Ready printer, hit any key... ")) << s().output();
    s().send_keys("<space>");
    ASSERT_TRUE(printer.wait_held()) << s().output();
    s().send_keys("<break>");
    printer.let_go();
    ASSERT_TRUE(s().expect("Abort printing (Y/N)? ")) << s().output();
  }

  Folder f_;
  std::optional<Session> session_;
  std::string full_;
};

TEST_F(ListingBreak, NGoesOnWithNothingLostOrRepeated) {
  std::string printed;
  {
    HeldPrinter printer(f_.path("printer.fifo"));
    break_in_the_middle(printer);
    s().send_keys("N");
    ASSERT_TRUE(s().expect(kMenuPrompt)) << s().output();
    EXPECT_EQ(s().before().find("Abort printing"), std::string::npos) << "asked once";
    EXPECT_EQ(s().before().find("Output error"), std::string::npos) << s().before();
    ASSERT_TRUE(printer.wait_end(&printed));
  }
  EXPECT_EQ(first_difference(printed, full_, false), "");
  EXPECT_EQ(printed.size(), full_.size());
  EXPECT_NE(statistics(s()).find("      2800  files"), std::string::npos);
  quit(s());
}

TEST_F(ListingBreak, YEndsTheListingAtAFileAndReturnsToTheMenu) {
  std::string printed;
  {
    HeldPrinter printer(f_.path("printer.fifo"));
    break_in_the_middle(printer);
    s().send_keys("Y");
    ASSERT_TRUE(s().expect(kMenuPrompt)) << s().output();
    EXPECT_EQ(s().before().find("Output error"), std::string::npos) << s().before();
    ASSERT_TRUE(printer.wait_end(&printed));
  }
  // Every line complete, the listing's own up to a file, then nothing.
  EXPECT_EQ(first_difference(printed, full_, true), "");
  EXPECT_GE(printed.size(), kHeld);
  ASSERT_LT(printed.size(), full_.size());
  EXPECT_TRUE(printed.ends_with("\r\n"));
  EXPECT_EQ(full_.substr(printed.size(), 1), "F") << "the next line is a file's";

  // The catalogue is all there, and the printer is the printer again.
  EXPECT_NE(statistics(s()).find("      2800  files"), std::string::npos);
  std::string again;
  {
    HeldPrinter printer(f_.path("printer.fifo"));
    ASSERT_TRUE(printer.opened());
    printer.let_go();
    print_all(s(), "P");
    ASSERT_TRUE(s().expect("Ready printer, hit any key... ")) << s().output();
    s().send_keys("<space>");
    ASSERT_TRUE(s().expect(kMenuPrompt)) << s().output();
    EXPECT_EQ(s().before().find("Abort printing"), std::string::npos) << "no break left over";
    ASSERT_TRUE(printer.wait_end(&again));
  }
  EXPECT_EQ(again.size(), full_.size());
  EXPECT_EQ(again, full_);
  quit(s());
}

}  // namespace
}  // namespace disklore::e2e
