#pragma once
// Drive C: as a scratch folder, through the program's real file layer, with
// a look at the host files behind it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/folder_fixture.h"
#include "platform/host/drives/dos_files.h"
#include "platform/host/drives/folder_source.h"
#include "support/scripted_console.h"

namespace disklore::test {

struct FolderDrive {
  FolderDrive() {
    std::vector<std::unique_ptr<DiskSource>> sources;
    sources.push_back(std::make_unique<FolderSource>(folder.path(), std::nullopt));
    table.set('C', std::move(sources), false);
  }
  std::optional<std::string> host(const std::string& name) const {
    std::ifstream in(folder.at(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  ScratchFolder folder;
  DriveTable table;
  FakeBreak breaks;
  ScriptedConsole device_console{breaks};
  DosFiles files{table, device_console, PrinterSink{PrinterSink::Kind::kFile, "/dev/null"}};
};

}  // namespace disklore::test
