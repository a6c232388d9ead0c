// What a run of some tag files would do to each page, found before it runs:
// the same plan and check as `wexpan update --check`, page by page, with
// what the check cannot tell (a page another program holds locked, one this
// user may not write) looked at for the pages that would change.
//
//   const SiteStates states = CheckPages(docs, tagFiles, true, fs, progress);
//   for (const PageStatus& page : states.pages)
//     std::cout << page.name << ": " << PageStateWord(page.state) << '\n';
//   // "index.html: will change", "news/old.html: broken", ...
//   PageChange(states, states.pages[0]);   // its diff, as --diff prints it
//
// Nothing is written and no notice is shown: the window calls it on its
// run's thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "batch/run.h"
#include "document/tag_document.h"
#include "site/run_plan.h"
#include "storage/file_system.h"

namespace wexpan {

// A page's state, from the worst for a block to the best (BlockStatus::state
// takes the first its pages have).
enum class PageState {
  Broken,       // a start tag without its end tag (PageStatus::line)
  Missing,      // listed, but no such file
  Failed,       // could not be read, or the run would refuse it (PageStatus::detail)
  Locked,       // would change, but another program holds its lock now
  NotWritable,  // would change, but this user may not write it
  WillChange,
  NoBlock,  // read, and none of its blocks' start tags is in it
  UpToDate,
  LeftOut,     // a `!` line of a list left it out
  NotChecked,  // the check was stopped before it
};
inline constexpr std::size_t kPageStates = 10;

// The state in a few plain words: "broken", "missing", "failed",
// "locked", "not writable", "will change", "no block", "up to date",
// "left out", "not checked".
const char* PageStateWord(PageState state);

struct PageStatus {
  std::string name;  // as the run names it
  std::string path;  // as the run opens it
  PageState state = PageState::NotChecked;
  // The tag files (places in the check's tagFiles) whose blocks it gets;
  // for a page left out, the tag file that left it out.
  std::vector<std::size_t> tagFiles;
  // Of those, the ones whose block alone would change the page (for the
  // states WillChange, Locked and NotWritable).
  std::vector<std::size_t> changedBy;
  std::size_t line = 0;  // Broken: the line of the start tag, 0 when unknown
  std::string detail;    // what the run's report would say of it, if anything
  // Its place among the plan's pages; none for a page left out.
  std::optional<std::size_t> listed;
};

struct BlockStatus {
  std::string tagFile;
  std::size_t pages = 0;                          // the pages that get its block
  std::array<std::size_t, kPageStates> counts{};  // of its pages, by PageState
  // The worst state of its pages; UpToDate for a block without pages.
  PageState state = PageState::UpToDate;
  std::size_t Count(PageState s) const { return counts[static_cast<std::size_t>(s)]; }
};

struct SiteStates {
  RunPlan plan;  // the check's plan; PageChange makes a page's diff from it
  bool site = false;
  std::vector<PageStatus> pages;    // in the run's order, then those left out
  std::vector<BlockStatus> blocks;  // one for each tag file, in their order
  RunSummary summary;
  // The pages that would change, and the blocks that would change one.
  std::size_t PagesChanging() const;
  std::size_t BlocksChanging() const;
};

// Checks the pages of `docs` (loaded from `tagFiles`) as `wexpan update
// --check` does: a site's run when `site`, else the run of one document.
// `progress` hears of each page as the check reads it and may stop it
// (the pages not reached are NotChecked). A plan that is refused leaves
// `pages` empty; plan.said says why.
SiteStates CheckPages(std::span<const TagDocument> docs, std::span<const std::string> tagFiles,
                      bool site, FileSystem& fs, RunObserver& progress);

// The diff of `page` of `states`, named as `--diff` names it; empty when it
// would not change (left out, up to date, or anything but WillChange,
// Locked or NotWritable). Throws when the page cannot be read or spliced.
std::string PageChange(const SiteStates& states, const PageStatus& page);

}  // namespace wexpan
