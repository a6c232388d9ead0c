// Adopting a site: the tag files that keep it, written from the blocks its
// pages already have.
//
//   wexpan adopt site                 one tag file per kind into site/blocks/
//   wexpan adopt site --into blocks   into blocks/ instead
//   wexpan adopt --check site         writes nothing, prints what it would write
//
// Afterwards `wexpan update --check site/blocks` lists exactly the pages
// the summary counts as changing: none when the blocks of each kind agree.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "storage/file_system.h"

namespace wexpan {

struct AdoptRequest {
  std::string site;  // the site's folder, as typed
  std::string into;  // the folder for the tag files, as typed; empty: Site/blocks
  bool check = false;
  // The folder, absolute, that names in the summary and the messages are
  // given from; empty: the current folder, as the command line has it.
  std::string shownFrom;
};

// Adopts the site, with the summary (adopt_report.h) on `out` and failures
// on `err`, and returns the exit status: 0 when the tag files were written
// (also when pages were left out) or, with Check, printed; 1 when a tag
// file of the same name is in the folder already (nothing is written, and
// it is named), when the site holds no kind of block, or when a tag file
// cannot be written or is put there by another program meanwhile (it is
// named, never replaced, and those this call wrote are taken away again);
// 2 when the site is no folder. Files are read and written, and the folder
// made, through `fs`. The tag files written, by absolute path in the order
// of the summary, are added to `written` when it is given.
int AdoptSite(const AdoptRequest& request, FileSystem& fs, std::ostream& out, std::ostream& err,
              std::vector<std::string>* written = nullptr);

}  // namespace wexpan
