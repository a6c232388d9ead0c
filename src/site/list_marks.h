// What the form's list shows beside each of its rows once the pages are
// checked (page_states.h): a name's page's state, how many files a pattern
// brings in and what is wrong with them, how many a `!` line leaves out.
//
//   ListRowMarks(states, {"index.html", "news/*.html", "!news/draft.html", "gone.html"}, ...)
//   // "will change", "3 files, 1 broken", "leaves out 1 file", "missing"
#pragma once

#include <string>
#include <vector>

#include "site/page_states.h"
#include "storage/file_system.h"

namespace wexpan {

struct ListRowMark {
  // A name's page's state; the worst of a pattern's pages; LeftOut for a
  // `!` line that leaves pages out. UpToDate when nothing is known of it.
  PageState state = PageState::UpToDate;
  std::string text;  // empty when the row has nothing to show
  // The row stands for a page the run would not write as asked: broken,
  // missing, failed, locked or not writable.
  bool problem = false;
};

// One mark for each of `rows` (the stored names of the list that
// `states` checked, a run of one tag file, `tagFile`, empty for a document
// not saved yet). Patterns are matched again on `fs`, from the current
// folder as the check took it.
std::vector<ListRowMark> ListRowMarks(const SiteStates& states,
                                      const std::vector<std::string>& rows,
                                      const std::string& tagFile, FileSystem& fs);

}  // namespace wexpan
