#include "find/find_images.h"

#include "export/export_fields.h"
#include "export/export_text.h"

namespace disklore {

namespace {

std::string_view trimmed(std::string_view n) {
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

// The names of the file records' fields, in their order.
std::vector<std::string_view> record_fields() {
  std::vector<std::string_view> names;
  std::string_view h = kFileRecordHeader;
  for (;;) {
    const size_t comma = h.find(',');
    names.push_back(h.substr(0, comma));
    if (comma == std::string_view::npos) return names;
    h.remove_prefix(comma + 1);
  }
}

// A field's value for an image; none for a field an image has not.
std::optional<std::string> image_field(std::string_view field, std::string_view disk,
                                       const ImageSums& image, bool json) {
  if (field == "disk") return std::string(disk);
  if (field == "name") return image.name;
  if (field == "path") return std::string();
  if (field == "size") return std::to_string(image.size);
  const std::pair<std::string_view, SumKind> kSums[] = {
      {"crc32", SumKind::kCrc32}, {"md5", SumKind::kMd5}, {"sha1", SumKind::kSha1}};
  for (const auto& [name, kind] : kSums)
    if (field == name) return sum_hex(image.sums, kind);
  if (json) return std::nullopt;
  return std::string();
}

void record(std::string& out, bool json, const std::string& catalogue, std::string_view disk,
            const ImageSums& image) {
  static const std::vector<std::string_view> fields = record_fields();
  if (json) {
    out += "{\"catalogue\":";
    append_json_host_string(out, catalogue);
  } else {
    append_csv_host_field(out, catalogue);
  }
  for (std::string_view f : fields) {
    const std::optional<std::string> v = image_field(f, disk, image, json);
    if (json) {
      out += ",\"";
      out += f;
      out += "\":";
      if (!v)
        out += "null";
      else if (f == "size")
        out += *v;
      else
        append_json_string(out, *v);
    } else {
      out += ',';
      if (f == "size")
        out += *v;
      else
        append_csv_field(out, *v);
    }
  }
  out += json ? "}\n" : "\r\n";
}

}  // namespace

std::string image_hits(const FindOptions& o, bool shown, ScreenCharset charset,
                       const std::string& catalogue, const Database& db,
                       const CatalogueSums& sums) {
  std::string out;
  for (uint16_t d = 0; d < db.nv; ++d) {
    const std::string_view disk = trimmed(db.disk(d).name_sv());
    for (const ImageSums& image : sums.images(d)) {
      if (!sums_match(o.sums, &image.sums, image.size)) continue;
      if (o.format != FindFormat::kListing) {
        record(out, o.format == FindFormat::kJson, catalogue, disk, image);
        continue;
      }
      auto text = [&](std::string_view t) {
        return shown ? screen_text(t, charset) : std::string(t);
      };
      out += shown ? screen_host_text(catalogue, charset) : catalogue;
      out += "  image " + text(image.name) + "  " + std::to_string(image.size) + " bytes  disk " +
             text(disk) + "\n";
    }
  }
  return out;
}

}  // namespace disklore
