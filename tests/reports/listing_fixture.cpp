#include "reports/listing_fixture.h"

namespace disklore::test {

namespace {

class CountingStream : public Stream {
 public:
  CountingStream(std::unique_ptr<Stream> inner, BreakAtWrite& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  size_t read(void* buffer, size_t n) override { return inner_->read(buffer, n); }
  size_t write(const void* buffer, size_t n) override {
    owner_.counted_write();
    return inner_->write(buffer, n);
  }
  size_t write_outside(const void* buffer, size_t n) override {
    owner_.counted_write();
    return inner_->write_outside(buffer, n);
  }
  bool flush() override { return inner_->flush(); }
  bool close() override { return inner_->close(); }

 private:
  std::unique_ptr<Stream> inner_;
  BreakAtWrite& owner_;
};

}  // namespace

std::unique_ptr<Stream> BreakAtWrite::open(std::string_view name, OpenMode mode) {
  std::unique_ptr<Stream> s = inner_.open(name, mode);
  if (!s) return s;
  return std::make_unique<CountingStream>(std::move(s), *this);
}

}  // namespace disklore::test
