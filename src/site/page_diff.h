// One page's change as a diff that `patch -p0` applies, and the name the
// diff gives the page: what `--check --diff` prints and what the window's
// Show Changes shows, made in one place.
//
//   DiffNames names(fs, "");                 // a site's run
//   const std::string name = names.Name(job.files[k], job);
//   const std::string diff = PageDiff(job, k, name);
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "batch/run.h"
#include "storage/file_system.h"

namespace wexpan {

// The names a run's diffs give its pages.
class DiffNames {
 public:
  // `tagFile` is the one tag file of a run over one document (its pages
  // are named from its folder); empty for a site's run, whose pages are
  // named from the current folder, or from the innermost folder that holds
  // them all when some lie outside it.
  DiffNames(FileSystem& fs, std::string tagFile) : fs_(fs), tagFile_(std::move(tagFile)) {}

  // The name of `page`, one of `job`'s files, in its diff's header lines.
  std::string Name(const ListedFile& page, const RunJob& job);
  // Where a site's pages are named from when some lie outside the current
  // folder, as a name from there; nothing when they are named from it (or
  // no page has been named yet).
  std::optional<std::string> FolderOutside() const;

 private:
  FileSystem& fs_;
  std::string tagFile_;
  std::optional<std::string> diffFolder_;  // found once, with the first page
};

// The diff of page `listed` of `job` as its blocks would change it under
// the name `name`; empty when the page would not change. Throws when the
// page cannot be read or spliced.
std::string PageDiff(const RunJob& job, std::size_t listed, const std::string& name);

}  // namespace wexpan
