#include "harness/folder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace disklore::e2e {

namespace fs = std::filesystem;

Folder::Folder() {
  std::string tmpl = (fs::temp_directory_path() / "disklore-folder-XXXXXX").string();
  if (mkdtemp(tmpl.data())) dir = tmpl;
}

Folder::~Folder() {
  std::error_code ec;
  if (!dir.empty()) fs::remove_all(dir, ec);
}

bool Folder::sh(const std::string& script) const {
  std::string cmd = "cd '" + dir + "' && (export MTOOLS_SKIP_CHECK=1 TZ=UTC; set -e; " + script +
                    ") >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

void Folder::write(const std::string& name, const std::string& text) const {
  std::ofstream(path(name), std::ios::binary) << text;
}

std::string Folder::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Folder::exists(const std::string& name) const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path(name), ec));
}

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

bool make_cat(const Folder& f) {
  return f.sh(
      "mformat -C -f 360 -v CAT -i cat.img ::;"
      "printf abc > readme.txt; touch -d '1989-03-14 09:10:00' readme.txt;"
      "printf 0123456789 > letter.doc; touch -d '1990-01-15 23:59:58' letter.doc;"
      "mcopy -m -i cat.img readme.txt ::/README.TXT;"
      "mmd -i cat.img ::/DOCS;"
      "mcopy -m -i cat.img letter.doc ::/DOCS/LETTER.DOC");
}

bool make_many(const Folder& f) {
  return f.sh(
      "mformat -C -f 1440 -v MANY -i many.img ::; mmd -i many.img ::/D; mkdir src;"
      "i=0; while [ $i -lt 1500 ]; do printf x > src/F$i.TXT; i=$((i+1)); done;"
      "touch -d '1991-02-03 04:05:06' src/*; mcopy -m -i many.img src/* ::/D/");
}

}  // namespace disklore::e2e
