// The text a kind's tag file gives its blocks, and what an update with it
// would change.
//
// The text is the master's when the kind names one that exists (a library
// start tag names "/Library/NAME.lbi" from the site's folder; a comment
// pair NAME is looked for as Library/NAME.lbi), else the text most blocks
// hold. Links are fitted when that leaves fewer pages to change than
// writing the text as it stands, or as many when the copies are fewer
// texts once fitted: a menu whose copies differ only by the depth of their
// links is one text once fitted, also where a master no page holds yet
// replaces it.
//
//   pages a.html and docs/b.html with <a href="x.html"> and <a href="../x.html">,
//   tag folder /s/blocks:
//   // text <a href="../x.html">, fitLinks, textsBefore 2, textsAfter 1, changing {}
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "adopt/site_blocks.h"
#include "storage/file_system.h"

namespace wexpan {

struct KindText {
  std::string text;        // the text between, as written from the home folder; empty with a master
  std::string textFrom;    // the master as the tag file names it, from the tag folder; or empty
  std::string masterPath;  // the master's absolute path; or empty
  bool fitLinks = false;
  std::size_t textsBefore = 0;  // distinct texts of the kind's blocks, as they stand
  // The same, once each is written as from the home folder (read from the
  // folder of the first page that holds it).
  std::size_t textsAfter = 0;
  // The pages (indices into the site's pages) where an update with this
  // text would change a block of the kind: the run's own fitting and
  // charset conversion decide.
  std::vector<std::size_t> changing;
  // The master the kind names, not taken since its text may not be the
  // kind's (it holds a tag of another kind); or empty.
  std::string masterRefused;
  // No text may be the kind's: every copy holds a tag of another kind.
  bool noText = false;
};

// Whether `text` may not stand between the kind's tags: an update would
// refuse it, or write blocks into blocks.
using TextRefused = std::function<bool(std::string_view text)>;

// The choice for `kind`, whose tag file goes into `tagFolder`, in the site
// at `siteFolder` (both absolute and lexically normal). Reads the master
// through `fs`; a master that cannot be read, or whose bytes are not
// valid in the charset it declares, counts as none; so does one whose text
// `refused` refuses, and such texts of the pages are not chosen. Never
// throws for a text the HTML reader gives up on: its links are then not
// fitted.
KindText ChooseKindText(const KindBlocks& kind, const std::vector<SitePage>& pages,
                        const std::string& siteFolder, const std::string& tagFolder,
                        const TextRefused& refused, FileSystem& fs);

}  // namespace wexpan
