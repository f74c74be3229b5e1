#include "support/flux_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <zlib.h>

namespace disklore::fluxtest {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint16_t crc16(uint16_t crc, uint8_t b) {
  crc ^= static_cast<uint16_t>(b << 8);
  for (int i = 0; i < 8; ++i)
    crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  return crc;
}

// Cells written one after another, the first in a byte's high bit.
class CellWriter {
 public:
  void put(bool one) {
    if (n_ % 8 == 0) bytes_.push_back(0);
    if (one) bytes_.back() = static_cast<uint8_t>(bytes_.back() | 0x80u >> (n_ % 8));
    ++n_;
  }
  // A byte in MFM: a clock cell before each data cell, set between two
  // data cells that are both clear.
  void mfm(uint8_t v) {
    for (int i = 7; i >= 0; --i) {
      const bool d = (v >> i) & 1;
      put(!prev_ && !d);
      put(d);
      prev_ = d;
    }
  }
  // Sixteen cells as they are (a sync byte with a clock cell left out).
  void cells16(uint16_t w) {
    for (int i = 15; i >= 0; --i) put((w >> i) & 1);
    prev_ = w & 1;
  }
  // A byte in FM with its clock byte (FFh but in marks).
  void fm(uint8_t v, uint8_t clock = 0xFF) {
    for (int i = 7; i >= 0; --i) {
      put((clock >> i) & 1);
      put((v >> i) & 1);
    }
  }
  size_t count() const { return n_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t n_ = 0;
  bool prev_ = false;
};

bool cell(const Track& t, size_t i) {
  return (t.cells[i >> 3] >> (7 - (i & 7))) & 1;
}

// A track's cells as an image that keeps single density at twice its rate
// keeps them: each FM cell two, the transition in the first.
Track doubled(const Track& t, Coding coding) {
  if (coding != Coding::kFm) return t;
  CellWriter w;
  for (size_t i = 0; i < t.count; ++i) {
    w.put(cell(t, i));
    w.put(false);
  }
  Track out;
  out.count = w.count();
  out.cells = std::move(w.bytes());
  return out;
}

Track mfm_track(const std::string& raw, const Format& f, uint32_t cylinder, uint32_t head,
                uint64_t first) {
  const size_t bytes = size_t{128} << f.size_code;
  const long track_bytes = f.track_cells / 16;
  const long fixed = 146 + long{f.sectors} * (62 + static_cast<long>(bytes));
  const long gap3 = std::clamp((track_bytes - fixed) / std::max<long>(f.sectors, 1), 1L, 84L);
  CellWriter w;
  Track t;
  auto run = [&](uint8_t v, long n) {
    for (long i = 0; i < n; ++i) w.mfm(v);
  };
  run(0x4E, 80);
  run(0x00, 12);
  for (int i = 0; i < 3; ++i) w.cells16(0x5224);
  w.mfm(0xFC);
  run(0x4E, 50);
  for (uint32_t s = 0; s < f.sectors; ++s) {
    const uint64_t index = first + s;
    run(0x00, 12);
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < 3; ++i) {
      w.cells16(0x4489);
      crc = crc16(crc, 0xA1);
    }
    const uint8_t id[5] = {0xFE, static_cast<uint8_t>(cylinder), static_cast<uint8_t>(head),
                           static_cast<uint8_t>(s + 1), f.size_code};
    for (uint8_t b : id) {
      w.mfm(b);
      crc = crc16(crc, b);
    }
    w.mfm(static_cast<uint8_t>(crc >> 8));
    w.mfm(static_cast<uint8_t>(crc));
    run(0x4E, 22);
    run(0x00, 12);
    crc = 0xFFFF;
    for (int i = 0; i < 3; ++i) {
      w.cells16(0x4489);
      crc = crc16(crc, 0xA1);
    }
    const bool del = std::find(f.deleted.begin(), f.deleted.end(), index) != f.deleted.end();
    const uint8_t mark = del ? 0xF8 : 0xFB;
    w.mfm(mark);
    crc = crc16(crc, mark);
    t.data_at.push_back(w.count());
    for (size_t k = 0; k < bytes; ++k) {
      const uint64_t at = index * bytes + k;
      const uint8_t b = at < raw.size() ? static_cast<uint8_t>(raw[at]) : 0;
      w.mfm(b);
      crc = crc16(crc, b);
    }
    w.mfm(static_cast<uint8_t>(crc >> 8));
    w.mfm(static_cast<uint8_t>(crc));
    run(0x4E, gap3);
  }
  while (w.count() < f.track_cells) w.mfm(0x4E);
  t.count = std::max<size_t>(f.track_cells, w.count() - w.count() % 16);
  t.count = std::min(t.count, w.count());
  t.cells = std::move(w.bytes());
  return t;
}

Track fm_track(const std::string& raw, const Format& f, uint32_t cylinder, uint32_t head,
               uint64_t first) {
  const size_t bytes = size_t{128} << f.size_code;
  const long track_bytes = f.track_cells / 16;
  const long fixed = 73 + long{f.sectors} * (33 + static_cast<long>(bytes));
  const long gap3 = std::clamp((track_bytes - fixed) / std::max<long>(f.sectors, 1), 1L, 27L);
  CellWriter w;
  Track t;
  auto run = [&](uint8_t v, long n) {
    for (long i = 0; i < n; ++i) w.fm(v);
  };
  run(0xFF, 40);
  run(0x00, 6);
  w.fm(0xFC, 0xD7);
  run(0xFF, 26);
  for (uint32_t s = 0; s < f.sectors; ++s) {
    const uint64_t index = first + s;
    run(0x00, 6);
    uint16_t crc = 0xFFFF;
    w.fm(0xFE, 0xC7);
    crc = crc16(crc, 0xFE);
    const uint8_t id[4] = {static_cast<uint8_t>(cylinder), static_cast<uint8_t>(head),
                           static_cast<uint8_t>(s + 1), f.size_code};
    for (uint8_t b : id) {
      w.fm(b);
      crc = crc16(crc, b);
    }
    w.fm(static_cast<uint8_t>(crc >> 8));
    w.fm(static_cast<uint8_t>(crc));
    run(0xFF, 11);
    run(0x00, 6);
    const bool del = std::find(f.deleted.begin(), f.deleted.end(), index) != f.deleted.end();
    const uint8_t mark = del ? 0xF8 : 0xFB;
    crc = crc16(0xFFFF, mark);
    w.fm(mark, 0xC7);
    t.data_at.push_back(w.count());
    for (size_t k = 0; k < bytes; ++k) {
      const uint64_t at = index * bytes + k;
      const uint8_t b = at < raw.size() ? static_cast<uint8_t>(raw[at]) : 0;
      w.fm(b);
      crc = crc16(crc, b);
    }
    w.fm(static_cast<uint8_t>(crc >> 8));
    w.fm(static_cast<uint8_t>(crc));
    run(0xFF, gap3);
  }
  while (w.count() < f.track_cells) w.fm(0xFF);
  t.count = std::min<size_t>(std::max<size_t>(f.track_cells, 0), w.count());
  if (w.count() > f.track_cells) t.count = w.count();
  t.cells = std::move(w.bytes());
  return t;
}

Track empty_track(const Format& f) {
  Track t;
  t.count = f.track_cells;
  t.cells.assign((t.count + 7) / 8, 0);
  return t;
}

void put_le(std::string& s, size_t at, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void put_be(std::string& s, size_t at, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) s[at + i] = static_cast<char>(v >> (8 * (width - 1 - i)));
}
void add_le(std::string& s, uint64_t v, int width) {
  s.resize(s.size() + width);
  put_le(s, s.size() - width, v, width);
}
void add_be(std::string& s, uint64_t v, int width) {
  s.resize(s.size() + width);
  put_be(s, s.size() - width, v, width);
}

uint8_t reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

std::string cell_bytes(const Track& t) {
  return std::string(t.cells.begin(), t.cells.begin() + static_cast<long>((t.count + 7) / 8));
}

// The bit rate an image names, in kbit/s: half its cells a second.
uint32_t kbits(const Format& f, bool doubled_fm) {
  const double cells_per_s = 1e9 / f.cell_ns * (doubled_fm && f.coding == Coding::kFm ? 2 : 1);
  return static_cast<uint32_t>(std::lround(cells_per_s / 2000));
}

// One side's bytes of an HFE version 3 track: the index, a bit rate and
// padding first; cells eight a byte, a few left out of a byte early in
// the first gap and for the last cells.
std::vector<uint8_t> hfe3_side(const Track& t, uint32_t rate) {
  std::vector<uint8_t> out = {0xF1, 0xF2, static_cast<uint8_t>(rate), 0xF0};
  size_t i = 0;
  auto byte_from = [&](size_t from, unsigned n) {
    uint8_t b = 0;
    for (unsigned k = 0; k < n; ++k) b = static_cast<uint8_t>(b << 1 | cell(t, from + k));
    return b;
  };
  while (i < t.count) {
    const size_t left = t.count - i;
    if (out.size() == 16 || left < 8) {
      const unsigned n = static_cast<unsigned>(std::min<size_t>(left, 5));
      out.push_back(0xF3);
      out.push_back(static_cast<uint8_t>(8 - n));
      out.push_back(static_cast<uint8_t>(0xA0 | byte_from(i, n)));  // junk before the cells
      i += n;
      continue;
    }
    out.push_back(byte_from(i, 8));
    i += 8;
  }
  return out;
}

uint32_t pce_crc(const std::string& s, size_t from) {
  uint32_t crc = 0;
  for (size_t i = from; i < s.size(); ++i) {
    crc ^= uint32_t{static_cast<uint8_t>(s[i])} << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x1EDC6F41u : crc << 1;
  }
  return crc;
}

void pce_chunk(std::string& out, const char* name, const std::string& data) {
  const size_t from = out.size();
  out.append(name, 4);
  add_be(out, data.size(), 4);
  out += data;
  add_be(out, pce_crc(out, from), 4);
}

// A small, fast generator of the jitter: xorshift, uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(uint32_t seed) : x_(seed * 2654435761u + 1) {}
  double next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return x_ / 2147483648.0 - 1;
  }

 private:
  uint32_t x_;
};

// The times of a track's transitions over the revolutions, in ns.
std::vector<double> transition_times(const Track& t, const Format& f, const FluxOptions& o,
                                     Noise& noise, std::vector<double>& index_at) {
  std::vector<double> out;
  index_at.clear();
  const double n = static_cast<double>(t.count);
  for (int r = 0; r < o.revolutions; ++r) {
    const double start = r * n;
    index_at.push_back(start);
    std::vector<size_t> spoil;
    if (r == o.spoilt)
      for (size_t d : t.data_at) spoil.push_back(d + 41);
    size_t next_spoil = 0;
    for (size_t i = 0; i < t.count; ++i) {
      bool one = cell(t, i);
      if (next_spoil < spoil.size() && spoil[next_spoil] == i) {
        one = !one;
        ++next_spoil;
      }
      if (!one) continue;
      const double within = static_cast<double>(i) + 0.5 + o.jitter * noise.next();
      // The drive's speed swings slowly, twice a revolution: the time
      // gained by this point of it, in cells.
      const double slow = o.wobble * n / (4 * kPi) * (1 - std::cos(4 * kPi * within / n));
      const double at = start + within + slow;
      out.push_back(at * f.cell_ns);
    }
  }
  index_at.push_back(o.revolutions * n);
  for (double& x : index_at) x *= f.cell_ns;
  return out;
}

}  // namespace

Format format_for(size_t bytes) {
  Format f;
  switch (bytes) {
    case 163840:
      f.heads = 1;
      f.sectors = 8;
      break;
    case 184320:
      f.heads = 1;
      f.sectors = 9;
      break;
    case 327680:
      f.sectors = 8;
      break;
    case 368640:
      break;
    case 737280:
      f.cylinders = 80;
      break;
    case 1228800:
      f.cylinders = 80;
      f.sectors = 15;
      f.track_cells = 166666;
      f.cell_ns = 1000;
      f.rpm = 360;
      break;
    case 1474560:
      f.cylinders = 80;
      f.sectors = 18;
      f.track_cells = 200000;
      f.cell_ns = 1000;
      break;
    default:
      break;
  }
  return f;
}

Tracks encode(const std::string& raw, const Format& f) {
  Tracks out;
  out.format = f;
  out.heads = f.heads;
  out.cylinders = f.double_step ? f.cylinders * 2 : f.cylinders;
  for (uint32_t c = 0; c < f.cylinders; ++c) {
    for (uint32_t h = 0; h < f.heads; ++h) {
      const uint64_t first = (uint64_t{c} * f.heads + h) * f.sectors;
      out.tracks.push_back(f.coding == Coding::kFm ? fm_track(raw, f, c, h, first)
                                                   : mfm_track(raw, f, c, h, first));
    }
    if (f.double_step)
      for (uint32_t h = 0; h < f.heads; ++h)
        out.tracks.push_back(f.copies_between ? out.tracks[out.tracks.size() - f.heads]
                                              : empty_track(f));
  }
  return out;
}

std::string to_hfe(const Tracks& t, int version) {
  const Format& f = t.format;
  std::string out(1024, '\xFF');
  out.replace(0, 8, version == 3 ? "HXCHFEV3" : "HXCPICFE");
  out[8] = 0;
  out[9] = static_cast<char>(t.cylinders);
  out[10] = static_cast<char>(t.heads);
  out[11] = f.coding == Coding::kFm ? 2 : 0;
  put_le(out, 12, kbits(f, true), 2);
  put_le(out, 14, f.rpm, 2);
  out[16] = 7;
  out[17] = 1;
  put_le(out, 18, 1, 2);
  const uint32_t rate =
      static_cast<uint32_t>(std::lround(f.cell_ns / (f.coding == Coding::kFm ? 2 : 1) / 1000 * 36));
  for (uint32_t c = 0; c < t.cylinders; ++c) {
    std::vector<uint8_t> side[2];
    size_t most = 0;
    for (uint32_t h = 0; h < t.heads; ++h) {
      const Track d = doubled(t.at(c, h), f.coding);
      if (version == 3)
        side[h] = hfe3_side(d, rate);
      else
        side[h].assign(d.cells.begin(), d.cells.begin() + static_cast<long>((d.count + 7) / 8));
      most = std::max(most, side[h].size());
    }
    for (auto& s : side) s.resize(most, version == 3 ? 0xF0 : 0x00);
    const size_t blocks = (most + 255) / 256;
    const size_t at = out.size();
    put_le(out, 512 + c * 4, at / 512, 2);
    put_le(out, 512 + c * 4 + 2, most * 2, 2);
    out.resize(at + blocks * 512, '\0');
    for (uint32_t h = 0; h < 2; ++h)
      for (size_t k = 0; k < most; ++k)
        out[at + (k / 256) * 512 + h * 256 + k % 256] = static_cast<char>(reversed(side[h][k]));
  }
  return out;
}

std::string to_hxc_mfm(const Tracks& t) {
  const Format& f = t.format;
  std::string out(19, '\0');
  out.replace(0, 7, std::string("HXCMFM\0", 7));
  put_le(out, 7, t.cylinders, 2);
  out[9] = static_cast<char>(t.heads);
  put_le(out, 10, f.rpm, 2);
  put_le(out, 12, kbits(f, true), 2);
  out[14] = 7;
  put_le(out, 15, 19, 4);
  const size_t list = out.size();
  out.resize(list + size_t{t.cylinders} * t.heads * 11, '\0');
  for (uint32_t c = 0; c < t.cylinders; ++c)
    for (uint32_t h = 0; h < t.heads; ++h) {
      const std::string bytes = cell_bytes(doubled(t.at(c, h), f.coding));
      const size_t e = list + (size_t{c} * t.heads + h) * 11;
      put_le(out, e, c, 2);
      out[e + 2] = static_cast<char>(h);
      put_le(out, e + 3, bytes.size(), 4);
      put_le(out, e + 7, out.size(), 4);
      out += bytes;
    }
  return out;
}

std::string to_86f(const Tracks& t) {
  std::string out(8 + 2048, '\0');
  out.replace(0, 4, "86BF");
  out[4] = 0x0C;
  out[5] = 2;
  put_le(out, 6, (t.heads == 2 ? 0x08 : 0) | 0x80 | 0x1000, 2);
  for (uint32_t c = 0; c < t.cylinders; ++c)
    for (uint32_t h = 0; h < t.heads; ++h) {
      const Track& tr = t.at(c, h);
      put_le(out, 8 + (size_t{c} * t.heads + h) * 4, out.size(), 4);
      add_le(out, t.format.coding == Coding::kFm ? 0x0002 : 0x000A, 2);
      add_le(out, tr.count, 4);
      add_le(out, 0, 4);
      out += cell_bytes(tr);
    }
  return out;
}

std::string to_pri(const Tracks& t) {
  std::string out;
  pce_chunk(out, "PRI ", std::string(4, '\0'));
  for (uint32_t c = 0; c < t.cylinders; ++c)
    for (uint32_t h = 0; h < t.heads; ++h) {
      const Track& tr = t.at(c, h);
      std::string head;
      add_be(head, c, 4);
      add_be(head, h, 4);
      add_be(head, tr.count, 4);
      add_be(head, static_cast<uint32_t>(std::lround(1e9 / t.format.cell_ns)), 4);
      pce_chunk(out, "TRAK", head);
      pce_chunk(out, "DATA", cell_bytes(tr));
    }
  pce_chunk(out, "END ", "");
  return out;
}

std::string to_tc(const Tracks& t) {
  std::string out(0x4000, '\0');
  out[0] = 0x5A;
  out[1] = static_cast<char>(0xA5);
  out.replace(2, 15, "encoded in test");
  out[0x100] = static_cast<char>(0xFF);
  out[0x101] = 0;
  out[0x102] = static_cast<char>(t.cylinders - 1);
  out[0x103] = static_cast<char>(t.heads);
  out[0x104] = 1;
  for (uint32_t c = 0; c < t.cylinders; ++c)
    for (uint32_t h = 0; h < t.heads; ++h) {
      const std::string bytes = cell_bytes(doubled(t.at(c, h), t.format.coding));
      const size_t i = size_t{c} * 2 + h;
      put_le(out, 0x105 + 2 * i, 5, 2);
      put_be(out, 0x305 + 2 * i, out.size() / 256, 2);
      put_le(out, 0x505 + 2 * i, bytes.size(), 2);
      put_le(out, 0x705 + 2 * i, 0x0708, 2);
      out += bytes;
      out.resize((out.size() + 255) / 256 * 256, '\0');
    }
  return out;
}

std::string to_psi(const std::string& raw, const Format& f) {
  std::string out;
  pce_chunk(out, "PSI ", std::string("\0\0\x02\0", 4));
  const size_t bytes = size_t{128} << f.size_code;
  for (uint32_t c = 0; c < f.cylinders; ++c)
    for (uint32_t h = 0; h < f.heads; ++h)
      for (uint32_t s = 0; s < f.sectors; ++s) {
        const uint64_t index = (uint64_t{c} * f.heads + h) * f.sectors + s;
        std::string head;
        add_be(head, c, 2);
        head += static_cast<char>(h);
        head += static_cast<char>(s + 1);
        add_be(head, bytes, 2);
        head += '\0';
        head += '\0';
        pce_chunk(out, "SECT", head);
        std::string data(bytes, '\0');
        for (size_t k = 0; k < bytes && index * bytes + k < raw.size(); ++k)
          data[k] = raw[index * bytes + k];
        pce_chunk(out, "DATA", data);
      }
  pce_chunk(out, "END ", "");
  return out;
}

std::string to_scp(const Tracks& t, const FluxOptions& o) {
  Noise rng(o.seed);
  std::string out(16 + 168 * 4, '\0');
  out.replace(0, 3, "SCP");
  out[3] = 0x19;
  out[4] = static_cast<char>(0x80);
  out[5] = static_cast<char>(o.revolutions);
  out[6] = 0;
  out[7] = static_cast<char>(t.cylinders * 2 - 1);
  out[8] = 0x01;  // the tracks begin at the index
  out[9] = 0;
  out[10] = t.heads == 2 ? 0 : 1;
  out[11] = 0;
  for (uint32_t c = 0; c < t.cylinders; ++c)
    for (uint32_t h = 0; h < t.heads; ++h) {
      std::vector<double> index;
      const std::vector<double> times = transition_times(t.at(c, h), t.format, o, rng, index);
      const uint32_t number = c * 2 + h;
      const size_t at = out.size();
      put_le(out, 16 + number * 4, at, 4);
      out += "TRK";
      out += static_cast<char>(number);
      const size_t table = out.size();
      out.resize(table + size_t(o.revolutions) * 12, '\0');
      size_t k = 0;
      long long last = 0;
      for (int r = 0; r < o.revolutions; ++r) {
        const size_t from = out.size();
        const long long begin = last;
        uint32_t words = 0;
        for (; k < times.size() && times[k] < index[r + 1]; ++k) {
          const long long now = std::llround(times[k] / 25);
          long long d = now - last;
          last = now;
          for (; d > 0xFFFF; d -= 0x10000, ++words) add_be(out, 0, 2);
          add_be(out, static_cast<uint64_t>(d), 2);
          ++words;
        }
        put_le(out, table + r * 12, static_cast<uint64_t>(last - begin), 4);
        put_le(out, table + r * 12 + 4, words, 4);
        put_le(out, table + r * 12 + 8, from - at, 4);
      }
    }
  uint32_t sum = 0;
  for (size_t i = 16; i < out.size(); ++i) sum += static_cast<uint8_t>(out[i]);
  put_le(out, 12, sum, 4);
  return out;
}

std::string to_mfi(const Tracks& t, const FluxOptions& o) {
  FluxOptions one = o;
  one.revolutions = 1;
  Noise rng(o.seed);
  std::string out(32 + size_t{t.cylinders} * t.heads * 16, '\0');
  out.replace(0, 16, std::string("MAMEFLOPPYIMAGE\0", 16));
  put_le(out, 16, t.cylinders, 4);
  put_le(out, 20, t.heads, 4);
  put_le(out, 24, 0x20203525, 4);  // a 5.25" drive
  put_le(out, 28, 0, 4);
  for (uint32_t c = 0; c < t.cylinders; ++c)
    for (uint32_t h = 0; h < t.heads; ++h) {
      std::vector<double> index;
      const std::vector<double> times = transition_times(t.at(c, h), t.format, one, rng, index);
      // Times in a revolution's 200,000,000th: each transition's distance
      // from the one before, then the rest of the revolution, which holds
      // none.
      const double unit = 200e6 / index.back();
      std::string cells;
      long long last = 0;
      for (const double x : times) {
        const long long now = std::llround(x * unit);
        add_le(cells, static_cast<uint64_t>(now - last), 4);
        last = now;
      }
      add_le(cells, (uint64_t{3} << 28) | static_cast<uint64_t>(200000000 - last), 4);
      uLongf packed = compressBound(cells.size());
      std::string z(packed, '\0');
      compress2(reinterpret_cast<Bytef*>(z.data()), &packed,
                reinterpret_cast<const Bytef*>(cells.data()), cells.size(), 6);
      z.resize(packed);
      const size_t e = 32 + (size_t{c} * t.heads + h) * 16;
      put_le(out, e, out.size(), 4);
      put_le(out, e + 4, z.size(), 4);
      put_le(out, e + 8, cells.size(), 4);
      out += z;
    }
  return out;
}

std::vector<std::pair<std::string, std::string>> to_kryoflux(const Tracks& t,
                                                             const FluxOptions& o) {
  constexpr double kTicksPerNs = 24027428.5714285 / 1e9;
  Noise rng(o.seed);
  std::vector<std::pair<std::string, std::string>> files;
  for (uint32_t c = 0; c < t.cylinders; ++c)
    for (uint32_t h = 0; h < t.heads; ++h) {
      std::vector<double> index;
      const std::vector<double> times = transition_times(t.at(c, h), t.format, o, rng, index);
      std::string s;
      uint32_t isb = 0;  // the stream's bytes but those out of band
      auto oob = [&](uint8_t type, const std::string& body) {
        s += '\x0D';
        s += static_cast<char>(type);
        add_le(s, body.size(), 2);
        s += body;
      };
      oob(4, std::string("name=test encoder, version=1") + '\0');
      size_t k = 0;
      long long last = 0;
      for (int r = 0; r < o.revolutions; ++r) {
        std::string at;
        add_le(at, isb, 4);
        add_le(at, 0, 4);
        add_le(at, static_cast<uint64_t>(std::llround(index[r] * kTicksPerNs)), 4);
        oob(2, at);
        for (; k < times.size() && times[k] < index[r + 1]; ++k) {
          const long long now = std::llround(times[k] * kTicksPerNs);
          long long d = now - last;
          last = now;
          const size_t before = s.size();
          for (; d > 0xFFFF; d -= 0x10000) s += '\x0B';
          if (d >= 0x0E && d <= 0xFF) {
            s += static_cast<char>(d);
          } else if (d <= 0x7FF) {
            s += static_cast<char>(d >> 8);
            s += static_cast<char>(d & 0xFF);
          } else {
            s += '\x0C';
            s += static_cast<char>(d >> 8);
            s += static_cast<char>(d & 0xFF);
          }
          if (k % 1000 == 0) s += '\x08';  // padding, as a reader's buffer gives
          isb += static_cast<uint32_t>(s.size() - before);
        }
      }
      // The index that ends the last revolution, as a reader's capture
      // runs from index to index.
      std::string last_index;
      add_le(last_index, isb, 4);
      add_le(last_index, 0, 4);
      add_le(last_index, static_cast<uint64_t>(std::llround(index.back() * kTicksPerNs)), 4);
      oob(2, last_index);
      std::string end;
      add_le(end, isb, 4);
      add_le(end, 0, 4);
      oob(3, end);
      s += std::string("\x0D\x0D\x0D\x0D", 4);
      char name[32];
      std::snprintf(name, sizeof name, "track%02u.%u.raw", c, h);
      files.emplace_back(name, std::move(s));
    }
  return files;
}

}  // namespace disklore::fluxtest
