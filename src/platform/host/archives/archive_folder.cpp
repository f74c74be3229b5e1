#include "platform/host/archives/archive_folder.h"

#include <strings.h>

#include <algorithm>
#include <unordered_map>

#include "platform/host/archives/diz_text.h"
#include "platform/host/disks/short_names.h"

namespace disklore::archives {

namespace {

constexpr uint64_t kDizBytes = uint64_t{64} << 10;

// What a folder's items are called while the tree is built.
struct Building {
  Folder* folder = nullptr;
  std::unordered_map<std::string, size_t> by_name;  // name_key -> item
};

// The names along a member's path, each with the key that tells it apart
// in its folder: its code page 437 name and, where that came from another
// name the archive stores (two UTF-8 names may both be "??????"), that
// stored name.
struct PathNames {
  std::vector<std::string> names, keys;
};

PathNames path_names(const Member& m) {
  PathNames p{member_names(m.path), {}};
  const std::vector<std::string> stored = member_names(m.stored_path);
  p.keys = p.names;
  if (stored.size() == p.names.size())
    for (size_t i = 0; i < stored.size(); ++i)
      if (stored[i] != p.names[i]) p.keys[i] += '\0' + stored[i];
  return p;
}

// The file `it` as member `index`, `m`, gives it.
void file_entry(const Member& m, int index, Item* it) {
  it->entry.size = static_cast<uint32_t>(std::min<uint64_t>(m.size, 0xFFFFFFFF));
  it->entry.date = m.date;
  it->entry.time = m.time;
  it->member = index;
}

struct Builder {
  ArchiveTree& tree;
  const ReadOptions& options;
  std::unordered_map<Folder*, Building> folders;

  Building& of(Folder* f) {
    Building& b = folders[f];
    b.folder = f;
    return b;
  }

  // The folder `name` (told apart by `key`) in `in`, made when it is not
  // there; null when a file holds the name.
  Folder* folder_in(Folder* in, const std::string& name, const std::string& key) {
    Building& b = of(in);
    auto it = b.by_name.find(key);
    if (it != b.by_name.end()) return in->items[it->second].folder.get();
    Item item;
    item.entry.name = name;
    item.entry.attr = attr::kDirectory;
    item.entry.date = options.date;
    item.entry.time = options.time;
    item.folder = std::make_unique<Folder>();
    b.by_name.emplace(key, in->items.size());
    in->items.push_back(std::move(item));
    return in->items.back().folder.get();
  }

  void add(int index) {
    const Member& m = tree.members[static_cast<size_t>(index)];
    const PathNames p = path_names(m);
    const std::vector<std::string>& names = p.names;
    Folder* at = &tree.root;
    for (size_t i = 0; at && i + 1 < names.size(); ++i) at = folder_in(at, names[i], p.keys[i]);
    if (!at) return;
    if (m.is_dir) {
      Folder* f = folder_in(at, names.back(), p.keys.back());
      if (!f) return;
      Item& it = at->items[of(at).by_name[p.keys.back()]];
      it.entry.date = m.date;
      it.entry.time = m.time;
      return;
    }
    Building& b = of(at);
    if (auto it = b.by_name.find(p.keys.back()); it != b.by_name.end()) {
      // A path stored again (a file appended to a tarball) is the later
      // copy, the one unpacking leaves; a folder keeps its name.
      Item& same = at->items[it->second];
      if (!same.folder) file_entry(m, index, &same);
      return;
    }
    Item item;
    item.entry.name = names.back();
    item.entry.attr = attr::kArchive;
    file_entry(m, index, &item);
    b.by_name.emplace(p.keys.back(), at->items.size());
    at->items.push_back(std::move(item));
  }
};

// Gives every item of `f` and below its 8.3 name, the member's own name
// kept as the long name when it differs. The names are code page 437;
// two that came out the same take their tails in the archive's order.
void give_short_names(Folder& f) {
  std::vector<size_t> order(f.items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return f.items[a].entry.name < f.items[b].entry.name;
  });
  std::vector<std::string> hosts;
  hosts.reserve(order.size());
  for (size_t i : order) hosts.push_back(f.items[i].entry.name);
  std::vector<std::string> shorts = make_short_names(hosts, NameBytes::kCp437);
  for (size_t k = 0; k < order.size(); ++k) {
    DirEntry& e = f.items[order[k]].entry;
    if (shorts[k] != e.name) e.long_name = e.name;
    e.name = std::move(shorts[k]);
  }
  for (Item& it : f.items)
    if (it.folder) give_short_names(*it.folder);
}

struct Reading {
  const ReadOptions& options;
  uint64_t nested_bytes = 0;  // decompressed for archives inside so far
  int reopened = 0;           // members looked at by reading their archive again
};

// A member of a library-read archive whose first bytes were not taken while
// it was listed (past the first 256 MB of data) is looked at by reading the
// archive again up to it: a few of those, not one for each of thousands of
// members of a large tarball.
constexpr int kMostReopenings = 32;

std::unique_ptr<ArchiveTree> read_level(media::Medium& file, Format format,
                                        const ReadOptions& options, int level, Reading& r,
                                        std::string* why);

// Whether the stored member `m` of `file`, a program, carries an archive
// at its end: a look at its bytes where they lie, none copied.
bool stored_program_carries(media::Medium& file, const Member& m, Unpacker* unpacker) {
  std::shared_ptr<media::Medium> whole(&file, [](media::Medium*) {});
  const std::unique_ptr<media::Medium> slice =
      media::make_slice(std::move(whole), m.offset, std::min(m.size, m.packed));
  return recognise(*slice, unpacker).has_value();
}

// The bytes of member `m` of `tree` when it may be an archive, learnt from
// its first bytes alone (and, for a program, from its end, where a
// self-extractor's archive lies): none for a member that is none, or that
// cannot be had; `*cut` set for one that is an archive too large to read.
std::optional<std::string> nested_bytes(media::Medium& file, ArchiveTree& tree, const Member& m,
                                        Reading& r, bool* cut) {
  *cut = false;
  if (m.size < kLeastArchiveBytes || m.packing == Packing::kNone) return std::nullopt;
  const uint64_t want = archive_head_bytes();
  if (m.packing == Packing::kLibrary && m.head.size() < std::min<uint64_t>(m.size, want) &&
      ++r.reopened > kMostReopenings)
    return std::nullopt;
  // The first few bytes tell almost every member; only one that may still
  // be a tar is unpacked again as far as a tar's signature.
  std::optional<std::string> head =
      member_bytes(tree.format, file, m, kFirstLookBytes, r.options.unpacker);
  if (head && head->size() == kFirstLookBytes && !may_be_archive(*head, false) &&
      head->compare(0, 2, "MZ") != 0 && may_look_further(*head))
    head = member_bytes(tree.format, file, m, want, r.options.unpacker);
  if (!head) return std::nullopt;
  const bool archive = may_be_archive(*head, false);
  const bool program = !archive && head->compare(0, 2, "MZ") == 0;
  if (!archive && !program) return std::nullopt;
  // A stored program shows its end where it lies; a packed one only once
  // unpacked, as far as any archive inside may be.
  if (program && m.packing == Packing::kStored &&
      !stored_program_carries(file, m, r.options.unpacker))
    return std::nullopt;
  if (m.size > kMostNestedBytes || r.nested_bytes + m.size > kMostNestedTotal) {
    *cut = archive;
    return std::nullopt;
  }
  std::optional<std::string> bytes = member_bytes(tree.format, file, m, m.size, r.options.unpacker);
  if (!bytes || bytes->size() != m.size) {
    *cut = archive;
    return std::nullopt;
  }
  r.nested_bytes += m.size;
  return bytes;
}

// Reads the archives among the files of `f`, members of `tree`.
void read_nested(media::Medium& file, ArchiveTree& tree, Folder& f, int level, Reading& r) {
  for (Item& it : f.items) {
    if (it.folder) {
      read_nested(file, tree, *it.folder, level, r);
      continue;
    }
    const Member& m = tree.members[static_cast<size_t>(it.member)];
    bool cut = false;
    std::optional<std::string> bytes = nested_bytes(file, tree, m, r, &cut);
    tree.cut = tree.cut || cut;
    if (!bytes) continue;
    std::unique_ptr<media::Medium> inner = media::make_memory_medium(std::move(*bytes));
    ReadOptions o = r.options;
    o.date = m.date;
    o.time = m.time;
    std::string why;
    // A compressed file that holds no archive (a lone gzip) is no damage.
    const std::optional<Format> format = recognise(*inner, r.options.unpacker);
    if (!format) continue;
    it.nested = read_level(*inner, *format, o, level + 1, r, &why);
    if (!it.nested) {
      tree.cut = true;
      continue;
    }
    it.entry.comment = it.nested->comment;
    tree.cut = tree.cut || it.nested->cut;
    tree.items += it.nested->items;
  }
}

void read_diz(media::Medium& file, ArchiveTree& tree, const ReadOptions& options) {
  for (const Item& it : tree.root.items) {
    if (it.folder || strcasecmp(it.entry.name.c_str(), "FILE_ID.DIZ") != 0) continue;
    const Member& m = tree.members[static_cast<size_t>(it.member)];
    if (std::optional<std::string> text =
            member_bytes(tree.format, file, m, kDizBytes, options.unpacker))
      tree.comment = diz_comment(*text);
    return;
  }
}

std::unique_ptr<ArchiveTree> read_level(media::Medium& file, Format format,
                                        const ReadOptions& options, int level, Reading& r,
                                        std::string* why) {
  auto tree = std::make_unique<ArchiveTree>();
  tree->format = format;
  tree->date = options.date;
  tree->time = options.time;
  std::optional<Members> members = list_members(format, file, why, options.unpacker);
  if (!members) return nullptr;
  tree->members = std::move(*members);
  tree->items = tree->members.size();
  for (const Member& m : tree->members)
    if (!sound_member_path(m.path)) {
      *why = "a member whose name cannot be a file's";
      return nullptr;
    }
  Builder b{*tree, options, {}};
  for (size_t i = 0; i < tree->members.size(); ++i) b.add(static_cast<int>(i));
  b.folders.clear();
  give_short_names(tree->root);
  if (options.descriptions) read_diz(file, *tree, options);
  if (level < kMostLevels) read_nested(file, *tree, tree->root, level, r);
  return tree;
}

const Item* child(const Folder& f, const std::string& name) {
  for (const Item& it : f.items)
    if (it.entry.name == name) return &it;
  return nullptr;
}

}  // namespace

std::unique_ptr<ArchiveTree> read_archive(media::Medium& file, Format format,
                                          const ReadOptions& options, std::string* why) {
  Reading r{options};
  std::string reason;
  std::unique_ptr<ArchiveTree> tree = read_level(file, format, options, 1, r, &reason);
  if (!tree && why) *why = reason;
  return tree;
}

const Folder* find_folder(const ArchiveTree& tree, const std::vector<std::string>& names,
                          const ArchiveTree** inside) {
  const Folder* f = &tree.root;
  *inside = &tree;
  for (const std::string& n : names) {
    // A name that is both a file and a directory is an archive inside.
    const Item* it = child(*f, n);
    if (!it) return nullptr;
    if (it->folder) {
      f = it->folder.get();
    } else if (it->nested) {
      *inside = it->nested.get();
      f = &it->nested->root;
    } else {
      return nullptr;
    }
  }
  return f;
}

const Item* find_item(const ArchiveTree& tree, const std::vector<std::string>& names,
                      std::vector<const Item*>* archives_on_the_way) {
  if (names.empty()) return nullptr;
  const std::vector<std::string> up(names.begin(), names.end() - 1);
  // The folders on the way, and each archive entered by them.
  const Folder* f = &tree.root;
  for (const std::string& n : up) {
    const Item* it = child(*f, n);
    if (!it) return nullptr;
    if (it->folder) {
      f = it->folder.get();
    } else if (it->nested) {
      archives_on_the_way->push_back(it);
      f = &it->nested->root;
    } else {
      return nullptr;
    }
  }
  const Item* it = child(*f, names.back());
  return it && !it->folder ? it : nullptr;
}

}  // namespace disklore::archives
