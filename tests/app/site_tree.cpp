/*
 * Builds small fixture sites on disk and reads them back, so that a test can compare a whole tree
 * before and after a run. Files are written below a root with their folders made as needed. A
 * recursive walk records every ordinary file by its relative name with its bytes, inode and
 * modification time in nanoseconds. Tag-file text is assembled from quoted fields in the same
 * layout.
 */
#include "site_tree.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace wexpan::test {

namespace fs = std::filesystem;

namespace {

std::string Quoted(std::string text) {
  // The search resumes at the replacement, which holds no double quote, so each quote is replaced
  // once; a"b gives "a|||CODEQUOTE|||b" followed by CR LF.
  for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at)) {
    text.replace(at, 1, "|||CODEQUOTE|||");
  }
  return "\"" + text + "\"\r\n";
}

}  // namespace

std::string WriteBelow(const std::string& root, const std::string& name, const std::string& bytes) {
  const fs::path full = fs::path(root) / name;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

std::map<std::string, std::string> TreeBytes(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& [name, state] : TreeState(root)) tree[name] = state.bytes;
  return tree;
}

std::map<std::string, FileState> TreeState(const std::string& root) {
  std::map<std::string, FileState> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    // is_regular_file follows links, so a link to a file would pass without the is_symlink check.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) != 0) throw std::runtime_error("cannot lstat");
    // Seconds and nanoseconds fold into one count: 2 s and 5 ns give 2000000005.
    tree[fs::relative(entry.path(), root).string()] = {
        ReadBytes(entry.path().string()), st.st_ino,
        std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
  }
  return tree;
}

void CopyTree(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

std::string TagFileText(const std::string& tagStart, const std::string& tagEnd,
                        const std::string& between, const std::vector<std::string>& names,
                        const std::string& fifth) {
  std::string list;
  // A separator comes only before the second and later names: {"a","b"} gives a, CR LF, b.
  for (const std::string& name : names) list += (list.empty() ? "" : "\r\n") + name;
  std::string text = Quoted(tagStart) + Quoted(tagEnd) + Quoted(between) + Quoted(list);
  if (!fifth.empty()) text += Quoted(fifth);
  return text;
}

}  // namespace wexpan::test
