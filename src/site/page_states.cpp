/*
 * Plans a check-only run of the tag files, runs it through a Gatherer that keeps every outcome
 * while passing progress on, and turns each outcome into a PageState for the page at its `listed`
 * place. Pages that would change are then probed for locks and write permission, and reread to
 * find which of their blocks alone change them. Left-out pages are added last, and every page's
 * state is tallied into its blocks' counts and worst state. PageChange makes a diff later from the
 * plan kept in SiteStates.
 */
#include "site/page_states.h"

#include <algorithm>
#include <cerrno>

#include "html/fitted_text.h"
#include "site/page_diff.h"
#include "site/run_report.h"
#include "storage/file_io.h"
#include "storage/page_location.h"
#include "text/splice_diff.h"

namespace wexpan {

namespace {

// Gathers the check's outcomes and passes progress on.
class Gatherer : public RunObserver {
 public:
  explicit Gatherer(RunObserver& progress) : progress_(progress) {}
  void FileStarting(std::size_t index, std::size_t total, const std::string& name) override {
    progress_.FileStarting(index, total, name);
  }
  void FileDone(const FileOutcome& outcome) override {
    // Outcomes are kept in the order the run reports them; each carries its own `listed` place,
    // which CheckPages uses to find its page.
    outcomes.push_back(outcome);
    progress_.FileDone(outcome);
  }
  bool CancelRequested() override { return progress_.CancelRequested(); }

  std::vector<FileOutcome> outcomes;

 private:
  RunObserver& progress_;
};

// What a check cannot tell of a page that would change: whether the run
// could write it now. A page that cannot be looked at is left to the run.
PageState WritableState(FileSystem& fs, const std::string& path) {
  try {
    const PageLocation where = LocatePage(fs, path);
    // A page that is not found is left for the run to report.
    if (!where.exists) return PageState::WillChange;
    // The run leaves alone a page nobody may write, even as root.
    if ((where.facts.permissions & 0222) == 0) return PageState::NotWritable;
    UniqueFd folder;
    // When the folder cannot be opened this test is skipped; a nonzero answer from MayWriteIn
    // means no write there.
    if (fs.OpenFolder(where.folder, folder) == 0 && fs.MayWriteIn(folder.get(), where.base) != 0) {
      return PageState::NotWritable;
    }
    UniqueFd page;
    // Only EWOULDBLOCK counts as Locked; a page that cannot be opened, or any other answer, falls
    // through to WillChange.
    if (fs.OpenToLock(where.path, page) == 0 && fs.Lock(page.get(), false) == EWOULDBLOCK) {
      return PageState::Locked;
    }
  } catch (const std::exception&) {
  }
  return PageState::WillChange;
}

PageState StateOf(const FileOutcome& outcome, FileSystem& fs) {
  switch (outcome.status) {
    case FileStatus::UpToDate:
      // A page read with no block's start tag in it has nothing to bring up to date.
      return outcome.blocks > 0 ? PageState::UpToDate : PageState::NoBlock;
    case FileStatus::WouldChange:
    case FileStatus::Written:
      return WritableState(fs, outcome.path);
    case FileStatus::Missing:
      return PageState::Missing;
    case FileStatus::MissingTagEnd:
      return PageState::Broken;
    case FileStatus::Refused:
    case FileStatus::Failed:
      return PageState::Failed;
    case FileStatus::Cancelled:
      // Cancelled, like any status not named here, leaves the page NotChecked.
      break;
  }
  return PageState::NotChecked;
}

std::string Detail(const FileOutcome& outcome) {
  std::string detail;
  // Report lines are joined by newlines with none after the last, so an outcome without lines
  // gives an empty detail.
  for (const ReportLine& line : OutcomeLines(outcome)) {
    if (!detail.empty()) detail += '\n';
    detail += line.text;
  }
  return detail;
}

bool Changes(PageState state) {
  return state == PageState::WillChange || state == PageState::Locked ||
         state == PageState::NotWritable;
}

// The blocks of `page` (places in the job's blocks) whose splice alone
// changes it; all of them when the page cannot be read again.
std::vector<std::size_t> ChangedBy(const RunJob& job, const PageStatus& page) {
  // With one tag file, or none, there is no other block to tell apart, so the page is not read
  // again: {3} gives {3}.
  if (page.tagFiles.size() < 2) return page.tagFiles;
  try {
    std::string text;
    ReadTextFile(job.fs, page.path, text);
    const std::vector<BlockJob> blocks = BlocksForPage(job.blocks, page.path, text);
    std::vector<std::size_t> changing;
    for (const std::size_t b : page.tagFiles) {
      // Each block is spliced on its own; a nonempty diff means it alone changes the page. With
      // tagFiles {0, 2} and only block 2's text differing, the result is {2}.
      if (!SpliceDiff(page.name, text, blocks, {b}).empty()) changing.push_back(b);
    }
    return changing;
  } catch (const std::exception&) {
    return page.tagFiles;
  }
}

}  // namespace

const char* PageStateWord(PageState state) {
  switch (state) {
    case PageState::Broken:
      return "broken";
    case PageState::Missing:
      return "missing";
    case PageState::Failed:
      return "failed";
    case PageState::Locked:
      return "locked";
    case PageState::NotWritable:
      return "not writable";
    case PageState::WillChange:
      return "will change";
    case PageState::NoBlock:
      return "no block";
    case PageState::UpToDate:
      return "up to date";
    case PageState::LeftOut:
      return "left out";
    case PageState::NotChecked:
      break;
  }
  return "not checked";
}

std::size_t SiteStates::PagesChanging() const {
  std::size_t changing = 0;
  for (const PageStatus& page : pages) changing += Changes(page.state);
  return changing;
}

std::size_t SiteStates::BlocksChanging() const {
  std::size_t changing = 0;
  for (const BlockStatus& block : blocks) {
    // A block is counted once when any of its pages is WillChange, Locked or NotWritable.
    changing += block.Count(PageState::WillChange) + block.Count(PageState::Locked) +
                    block.Count(PageState::NotWritable) >
                0;
  }
  return changing;
}

SiteStates CheckPages(std::span<const TagDocument> docs, std::span<const std::string> tagFiles,
                      bool site, FileSystem& fs, RunObserver& progress) {
  SiteStates states;
  states.site = site;
  PlanOptions options;
  options.checkOnly = true;
  options.site = site;
  states.plan = PlanRun(docs, tagFiles, options, fs);
  // The blocks are made before the refusal test, so a refused plan still has one BlockStatus for
  // each tag file.
  for (const std::string& tagFile : tagFiles) states.blocks.emplace_back().tagFile = tagFile;
  if (states.plan.refused) return states;

  Gatherer gatherer(progress);
  states.summary = RunFiles(states.plan.Job(), gatherer);
  const std::vector<ListedFile>& listed = states.plan.pages;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    PageStatus page;
    page.name = listed[k].name;
    page.path = listed[k].path;
    page.listed = k;
    // A page with no blocks listed gets every tag file's block.
    if (listed[k].blocks.empty()) {
      for (std::size_t i = 0; i < tagFiles.size(); ++i) page.tagFiles.push_back(i);
    } else {
      page.tagFiles = listed[k].blocks;
    }
    states.pages.push_back(std::move(page));
  }
  for (const FileOutcome& outcome : gatherer.outcomes) {
    // Pages the run never reported keep NotChecked.
    PageStatus& page = states.pages.at(outcome.listed);
    page.state = StateOf(outcome, fs);
    page.line = outcome.line;
    page.detail = Detail(outcome);
  }
  const RunJob job = states.plan.Job();
  for (PageStatus& page : states.pages) {
    if (Changes(page.state)) page.changedBy = ChangedBy(job, page);
  }
  for (const RunPlan::LeftOutPage& out : states.plan.leftOutPages) {
    PageStatus& page = states.pages.emplace_back();
    page.name = out.name;
    page.path = out.path;
    page.state = PageState::LeftOut;
    page.tagFiles = {out.tagFile};
  }
  for (const PageStatus& page : states.pages) {
    for (const std::size_t i : page.tagFiles) {
      BlockStatus& block = states.blocks.at(i);
      // A broken page is left whole, whichever block's tags broke it: it
      // is as broken for every block it gets. One that changes for another
      // block's sake holds this one's text already.
      const PageState state =
          Changes(page.state) &&
                  std::find(page.changedBy.begin(), page.changedBy.end(), i) == page.changedBy.end()
              ? PageState::UpToDate
              : page.state;
      // `counts` is indexed by the enum's value; left-out pages are counted there but add nothing
      // to `pages` or `state`.
      ++block.counts[static_cast<std::size_t>(state)];
      if (state == PageState::LeftOut) continue;
      ++block.pages;
      // States run from worst to best, so the smaller one wins: pages UpToDate then Broken leave
      // the block Broken.
      if (state < block.state) block.state = state;
    }
  }
  return states;
}

std::string PageChange(const SiteStates& states, const PageStatus& page) {
  // A left-out page has no `listed` place, and only the three changing states have a diff.
  if (!page.listed || !Changes(page.state)) return {};
  const RunJob job = states.plan.Job();
  // A site's pages are named from the current folder, and a lone document's from its one tag file.
  DiffNames names(*states.plan.fs, states.site ? std::string() : states.plan.tagFiles.front());
  return PageDiff(job, *page.listed, names.Name(job.files[*page.listed], job));
}

}  // namespace wexpan
