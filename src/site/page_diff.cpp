/*
 * Names pages for a diff and builds one page's diff. With a tag file, names come from
 * NameForPatch. Without one, names stay as listed unless some page climbs out with "../" or an
 * absolute name. Then names are made relative to the deepest folder shared by every page's path,
 * which is found once and kept.
 */
#include "site/page_diff.h"

#include <algorithm>
#include <filesystem>

#include "document/listed_names.h"
#include "html/fitted_text.h"
#include "storage/file_io.h"
#include "text/splice_diff.h"

namespace wexpan {

namespace {

// The innermost folder that holds every page of `job`, or "" when every
// page's name from the current folder stays inside it.
std::string DiffFolder(const RunJob& job) {
  // Only a name that leaves the current folder makes a common folder needed.
  const auto climbs = [](const ListedFile& file) {
    return file.name.starts_with("../") || file.name.starts_with('/');
  };
  if (std::none_of(job.files.begin(), job.files.end(), climbs)) return {};
  std::filesystem::path common;
  bool first = true;
  for (const ListedFile& file : job.files) {
    const std::filesystem::path folder =
        std::filesystem::path(file.path).lexically_normal().parent_path();
    if (first) {
      common = folder;
      first = false;
      continue;
    }
    std::filesystem::path shared;
    // Keeps the leading parts both paths share. For a/b/c and a/b/d the result is a/b.
    for (auto a = common.begin(), b = folder.begin();
         a != common.end() && b != folder.end() && *a == *b; ++a, ++b) {
      shared /= *a;
    }
    common = shared;
  }
  return common.string();
}

}  // namespace

std::string DiffNames::Name(const ListedFile& page, const RunJob& job) {
  if (!tagFile_.empty())
    return NameForPatch(fs_, page.name, page.path, tagFile_, CurrentFolder(fs_));
  // Worked out on the first call and reused for every later page of the same object.
  if (!diffFolder_) diffFolder_ = DiffFolder(job);
  if (diffFolder_->empty()) return page.name;
  return std::filesystem::path(page.path)
      .lexically_normal()
      .lexically_relative(*diffFolder_)
      .string();
}

std::optional<std::string> DiffNames::FolderOutside() const {
  if (!diffFolder_ || diffFolder_->empty()) return std::nullopt;
  const std::filesystem::path relative =
      std::filesystem::path(*diffFolder_).lexically_relative(CurrentFolder(fs_));
  // lexically_relative gives an empty path when no relative form exists, so the folder is then
  // shown as it stands.
  return relative.empty() ? *diffFolder_ : relative.string();
}

std::string PageDiff(const RunJob& job, std::size_t listed, const std::string& name) {
  const ListedFile& page = job.files.at(listed);
  std::string old;
  ReadTextFile(job.fs, page.path, old);
  return SpliceDiff(name, old, BlocksForPage(job.blocks, page.path, old), page.blocks);
}

}  // namespace wexpan
