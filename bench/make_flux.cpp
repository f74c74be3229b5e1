// Writes a raw diskette image into every bit-cell and flux form the
// program reads, through the test encoder (tests/support/flux_encoder.h):
// OUT/disk.hfe, disk.86f, disk.mfm, disk.pri, disk.tc, disk.psi, disk.scp
// and OUT/kf/ (a KryoFlux dump, its stream files trackNN.S.raw).
// Usage: make_flux RAW OUT
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/flux_encoder.h"

namespace {

bool put(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_flux RAW OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (raw.empty()) {
    std::fprintf(stderr, "make_flux: no image at %s\n", argv[1]);
    return 1;
  }
  using namespace disklore::fluxtest;
  const Tracks t = encode(raw, format_for(raw.size()));
  const std::string out = argv[2];
  bool ok = put(out + "/disk.hfe", to_hfe(t, 1)) && put(out + "/disk.86f", to_86f(t)) &&
            put(out + "/disk.mfm", to_hxc_mfm(t)) && put(out + "/disk.pri", to_pri(t)) &&
            put(out + "/disk.tc", to_tc(t)) && put(out + "/disk.psi", to_psi(raw, t.format)) &&
            put(out + "/disk.scp", to_scp(t, {}));
  mkdir((out + "/kf").c_str(), 0755);
  for (const auto& [name, bytes] : to_kryoflux(t, {})) ok = ok && put(out + "/kf/" + name, bytes);
  return ok ? 0 : 1;
}
