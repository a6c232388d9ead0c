// How a run finds each listed page and opens it for reading: in its folder,
// which is opened and walked once for all the pages in it, not walked part
// by part again for every page.
//
//   PageFinder finder(fs);
//   FoundPage page;
//   if (finder.Find(outcome, page)) ...  // page.fd open, page.folder held
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/run.h"
#include "storage/file_system.h"
#include "storage/page_location.h"
#include "storage/unique_fd.h"

namespace wexpan {

// A listed page found, and opened for reading when it could be.
struct FoundPage {
  PageLocation where;
  // The page's folder, held open, when the page was opened in it: its
  // rewrite can then go on through `fd` (OpenedPage).
  std::shared_ptr<const HeldFolder> folder;
  UniqueFd fd;
  int openError = 0;  // why `fd` is not open; ELOOP: the name kept leading elsewhere
};

class PageFinder {
 public:
  explicit PageFinder(FileSystem& fs) : fs_(fs) {}

  // Finds the page `outcome.Path` where its links lead and opens it; false,
  // with `outcome` final (Missing), when it is not an existing ordinary
  // file. A name that cannot even be tested counts as missing. A page found
  // through a link another user owns (where.foreignLink) is found, not
  // opened for writing later.
  //
  // A folder is walked when its first page is found: its links are
  // checked then, and its pages are opened in the folder it came to, by
  // descriptor, whatever its name leads to later in the run. A folder that
  // cannot be held so has each of its pages walked as it is opened.
  bool Find(FileOutcome& outcome, FoundPage& page);

 private:
  // A folder opened, and shown to be where its name led (the owners of the
  // links on the way kept for the pages' check).
  struct WalkedFolder {
    std::string path;
    std::shared_ptr<const HeldFolder> held;
    std::vector<uid_t> linkOwners;
  };

  bool FindOnce(FileOutcome& outcome, FoundPage& page);
  // The folder `path` walked and held, or null when it cannot be.
  const WalkedFolder* Hold(const std::string& path);

  // Pages of one folder mostly follow one another in a listing; a few
  // folders held are enough, and each holds a descriptor.
  static constexpr std::size_t kHeldFolders = 8;

  FileSystem& fs_;
  std::vector<WalkedFolder> folders_;  // the oldest first
};

}  // namespace wexpan
