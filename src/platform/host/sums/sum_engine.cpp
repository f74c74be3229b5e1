#include "platform/host/sums/sum_engine.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/host/sums/digests.h"

namespace disklore::sums {

namespace {

constexpr SumKind kKinds[3] = {SumKind::kCrc32, SumKind::kMd5, SumKind::kSha1};

struct Chunk {
  std::unique_ptr<uint8_t[]> data = std::make_unique_for_overwrite<uint8_t[]>(kChunkBytes);
  size_t length = 0;
};

// One digest of one run: the chunks it has still to take, in order.
struct Lane {
  size_t run = 0;
  SumKind kind = SumKind::kCrc32;
  std::unique_ptr<Digest> digest;
  std::deque<std::shared_ptr<Chunk>> queued;
  bool busy = false;     // a worker is feeding it
  bool ended = false;    // the run has no more chunks
  bool settled = false;  // finished, its checksum in the results
};

class Engine {
 public:
  Engine(size_t runs, unsigned threads, size_t most_chunks, const Crypto& crypto)
      : crypto_(crypto), results_(runs), whole_(runs, false), most_chunks_(most_chunks) {
    lanes_.resize(runs * 3);
    for (size_t r = 0; r < runs; ++r)
      for (size_t k = 0; k < 3; ++k) {
        Lane& l = lanes_[r * 3 + k];
        l.run = r;
        l.kind = kKinds[k];
      }
    for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
  }

  ~Engine() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    ready_cv_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // Reads run `r` whole into chunks for its three lanes.
  void feed(size_t r, Run* run) {
    for (size_t k = 0; k < 3; ++k)
      lanes_[r * 3 + k].digest = std::make_unique<Digest>(kKinds[k], crypto_);
    bool whole = false;
    if (run) {
      for (;;) {
        std::shared_ptr<Chunk> chunk = take_chunk();
        while (chunk->length < kChunkBytes) {
          const size_t n =
              run->read(chunk->data.get() + chunk->length, kChunkBytes - chunk->length);
          if (n == 0) break;
          chunk->length += n;
        }
        const bool last = chunk->length < kChunkBytes;
        if (chunk->length > 0) hand_out(r, chunk);
        if (last) break;
      }
      whole = run->whole();
    }
    std::lock_guard lock(mutex_);
    whole_[r] = whole;
    for (size_t k = 0; k < 3; ++k) {
      lanes_[r * 3 + k].ended = true;
      wake(r * 3 + k);
    }
  }

  // Waits for every lane to settle; the checksums of the runs read whole.
  std::vector<Sums> results() {
    std::unique_lock lock(mutex_);
    done_cv_.wait(lock, [this] { return settled_ == lanes_.size(); });
    for (size_t r = 0; r < results_.size(); ++r)
      if (!whole_[r]) results_[r] = Sums{};
    return results_;
  }

 private:
  // A chunk to fill, once fewer than the most are in flight.
  std::shared_ptr<Chunk> take_chunk() {
    Chunk* raw = nullptr;
    {
      std::unique_lock lock(pool_mutex_);
      space_cv_.wait(lock, [this] { return in_flight_ < most_chunks_; });
      ++in_flight_;
      if (!spare_.empty()) {
        raw = spare_.back().release();
        spare_.pop_back();
      }
    }
    if (!raw) raw = new Chunk;
    raw->length = 0;
    // The last lane done with the chunk gives it back for the next.
    return std::shared_ptr<Chunk>(raw, [this](Chunk* c) {
      {
        std::lock_guard back_lock(pool_mutex_);
        spare_.emplace_back(c);
        --in_flight_;
      }
      space_cv_.notify_one();
    });
  }

  void hand_out(size_t r, const std::shared_ptr<Chunk>& chunk) {
    std::lock_guard lock(mutex_);
    for (size_t k = 0; k < 3; ++k) {
      lanes_[r * 3 + k].queued.push_back(chunk);
      wake(r * 3 + k);
    }
  }

  // Puts lane `i` up for a worker when it has work and none is on it.
  // The mutex is held.
  void wake(size_t i) {
    Lane& l = lanes_[i];
    if (l.busy || l.settled || (l.queued.empty() && !l.ended)) return;
    l.busy = true;
    ready_.push_back(i);
    ready_cv_.notify_one();
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_cv_.wait(lock, [this] { return closing_ || !ready_.empty(); });
      if (ready_.empty()) return;
      const size_t i = ready_.front();
      ready_.pop_front();
      Lane& l = lanes_[i];
      while (!l.queued.empty()) {
        std::shared_ptr<Chunk> chunk = std::move(l.queued.front());
        l.queued.pop_front();
        lock.unlock();
        l.digest->update(chunk->data.get(), chunk->length);
        chunk.reset();
        lock.lock();
      }
      l.busy = false;
      if (l.ended) {
        l.digest->finish(&results_[l.run]);
        l.digest.reset();
        l.settled = true;
        lock.unlock();
        settle(1);
        lock.lock();
      }
    }
  }

  // `n` more lanes are settled; the last wakes results(). The mutex is not
  // held.
  void settle(size_t n) {
    if (settled_.fetch_add(n) + n != lanes_.size()) return;
    { std::lock_guard lock(mutex_); }
    done_cv_.notify_all();
  }

  const Crypto& crypto_;
  std::mutex mutex_;       // the lanes, the tasks ready and the results
  std::mutex pool_mutex_;  // the chunks: those in flight and those to use again
  std::condition_variable ready_cv_, space_cv_, done_cv_;
  std::vector<Lane> lanes_;
  std::deque<size_t> ready_;
  std::vector<Sums> results_;
  std::vector<bool> whole_;
  std::vector<std::unique_ptr<Chunk>> spare_;
  size_t in_flight_ = 0, most_chunks_;
  std::atomic<size_t> settled_ = 0;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

namespace {

// A host file's bytes, read with plain reads; whole once read() met its
// end without an error, which it leaves in *error as it goes.
class HostFileRun : public Run {
 public:
  HostFileRun(int fd, int* error) : fd_(fd), error_(error) {}
  ~HostFileRun() override { ::close(fd_); }
  HostFileRun(const HostFileRun&) = delete;
  HostFileRun& operator=(const HostFileRun&) = delete;
  size_t read(uint8_t* buffer, size_t n) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, n);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) *error_ = errno;
      return got <= 0 ? 0 : static_cast<size_t>(got);
    }
  }
  bool whole() const override { return *error_ == 0; }

 private:
  int fd_;
  int* error_;
};

}  // namespace

std::optional<Sums> checksum_host_file(const std::string& path, std::string* why,
                                       const char* crypto_soname) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *why = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st;
  const int status = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (status != 0) {
    ::close(fd);
    *why = path + ": " + std::strerror(status);
    return std::nullopt;
  }
  // The run owns the descriptor from here, whether or not it is read.
  int error = 0;
  auto run = std::make_shared<std::unique_ptr<Run>>(std::make_unique<HostFileRun>(fd, &error));
  const std::vector<Sums> got =
      checksum_runs({[run]() { return std::move(*run); }}, 1, why, crypto_soname);
  if (!why->empty()) return std::nullopt;
  if (!got[0].any()) {
    *why = path + ": " + std::strerror(error != 0 ? error : EIO);
    return std::nullopt;
  }
  return got[0];
}

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

std::vector<Sums> checksum_runs(const std::vector<OpenRun>& runs, unsigned threads,
                                std::string* why, const char* crypto_soname) {
  if (runs.empty()) return {};
  const Crypto& crypto = crypto_library(crypto_soname);
  if (!crypto_ready(why, crypto)) return std::vector<Sums>(runs.size());
  if (threads == 0) threads = usable_processors();
  // No more workers than digests to feed; the reading is this thread's.
  const size_t most_threads = runs.size() * 3;
  if (threads > most_threads) threads = static_cast<unsigned>(most_threads);
  Engine engine(runs.size(), threads, size_t{threads} * 4 + 8, crypto);
  for (size_t r = 0; r < runs.size(); ++r) {
    std::unique_ptr<Run> run = runs[r] ? runs[r]() : nullptr;
    engine.feed(r, run.get());
  }
  return engine.results();
}

}  // namespace disklore::sums
