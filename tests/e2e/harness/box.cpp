#include "harness/box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "harness/steps.h"

namespace disklore::e2e {

bool make_box(Folder& f, std::string_view script) {
  if (f.dir.empty() ||
      !f.sh("mkdir box && sh '" DISKLORE_SOURCE_DIR "/tests/e2e/" + std::string(script) + "' box"))
    return false;
  map_box(f);
  return true;
}

void map_box(Folder& f) {
  f.write("DISKLORE.DRV", "A: box/* advance label=file\n");
}

Options box_session(const Folder& f) {
  return {.env = {{"DISKLORE_TODAY", "2026-12-22"}}, .dir = f.dir};
}

void read_box(Session& s, const std::vector<std::string>& disks, std::string_view title) {
  s.send_keys("A");
  for (const std::string& name : disks) {
    ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
    s.send_keys("<space>");
    ASSERT_TRUE(s.expect("Volume name: " + name)) << s.output();
  }
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  EXPECT_EQ(s.title(), title);
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
}

void save_and_quit(Session& s) {
  save(s);
  ASSERT_TRUE(s.expect("Written to disk")) << s.output();
  quit(s);
}

std::map<std::string, std::vector<std::string>> export_by_disk(const std::string& dir,
                                                               const std::string& report) {
  std::map<std::string, std::vector<std::string>> out;
  const std::string cmd =
      "cd '" + dir + "' && '" + DISKLORE_EXPORT_BINARY + "' --json " + report + " DISKLORE.DIR";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  const std::string key = report == "--disks" ? "{\"name\":\"" : "{\"disk\":\"";
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get())) {
    const std::string record(line);
    const size_t end = record.rfind(key, 0) == 0 ? record.find('"', key.size()) : 0;
    if (end == 0 || end == std::string::npos) {
      out["?"].push_back(record);
      continue;
    }
    out[record.substr(key.size(), end - key.size())].push_back(record.substr(end + 1));
  }
  return out;
}

}  // namespace disklore::e2e
