/*
 * Turns a finished check into one mark per list row. The check's pages are indexed by stored name
 * and by path, and the paths of left-out pages are kept apart. Each row is then tried in order: as
 * a checked name, as a `!` line, as a pattern matched again on the file system, and last as a name
 * that a `!` line left out.
 */
#include "site/list_marks.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "document/listed_names.h"
#include "document/name_patterns.h"

namespace wexpan {

namespace {

// Rests on PageState's order: every state up to and including NotWritable counts as a problem.
bool IsProblem(PageState state) { return state <= PageState::NotWritable; }

// Worth a word beside a pattern's count: a page it brings in that the run
// would not write as asked, or that lacks the block.
bool Counted(PageState state) { return IsProblem(state) || state == PageState::NoBlock; }

std::string Files(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

std::string PageText(const PageStatus& page) {
  std::string text = PageStateWord(page.state);
  if (page.state == PageState::Broken && page.line > 0) {
    text += " (line " + std::to_string(page.line) + ")";
  }
  return text;
}

}  // namespace

std::vector<ListRowMark> ListRowMarks(const SiteStates& states,
                                      const std::vector<std::string>& rows,
                                      const std::string& tagFile, FileSystem& fs) {
  std::vector<ListRowMark> marks(rows.size());
  // A refused plan leaves every row with the default mark: UpToDate, empty text, no problem.
  if (states.plan.refused) return marks;
  std::unordered_map<std::string, const PageStatus*> byName, byPath;
  std::unordered_set<std::string> leftOut;
  for (const PageStatus& page : states.pages) {
    if (page.state == PageState::LeftOut) {
      leftOut.insert(page.path);
      continue;
    }
    // try_emplace keeps the first page when a name or path comes twice.
    byName.try_emplace(page.name, &page);
    byPath.try_emplace(page.path, &page);
  }
  const std::string here = CurrentFolder(fs);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    ListRowMark& mark = marks[r];
    // A name, or a pattern or `!` line that stands for nothing and so is
    // taken as a name.
    if (const auto page = byName.find(row); page != byName.end()) {
      mark.state = page->second->state;
      mark.text = PageText(*page->second);
      mark.problem = IsProblem(mark.state);
      continue;
    }
    if (IsLeaveOutLine(row)) {
      std::size_t out = 0;
      // Only the files this line matches that the check did leave out are counted. If it matches 3
      // files and 1 was left out, the mark reads "leaves out 1 file".
      for (const RunFile& file : FilesToRun(fs, {LeftOutName(row)}, tagFile, here)) {
        out += leftOut.count(file.path);
      }
      if (out > 0) {
        mark.state = PageState::LeftOut;
        mark.text = "leaves out " + Files(out);
      }
      continue;
    }
    if (HoldsPattern(row)) {
      std::size_t files = 0;
      std::size_t counts[kPageStates] = {};
      // A lower state replaces the mark's state, so the mark ends at the lowest state among the
      // pattern's checked pages. Matched files the check did not hold (left out, or new since) are
      // skipped.
      mark.state = PageState::UpToDate;
      for (const RunFile& file : FilesToRun(fs, {row}, tagFile, here)) {
        const auto page = byPath.find(file.path);
        if (page == byPath.end()) continue;
        ++files;
        ++counts[static_cast<std::size_t>(page->second->state)];
        if (page->second->state < mark.state) mark.state = page->second->state;
      }
      mark.text = Files(files);
      // The counts are added in the enum's order, and only for problem states and NoBlock, e.g. "3
      // files, 1 broken".
      for (std::size_t s = 0; s < kPageStates; ++s) {
        if (counts[s] > 0 && Counted(static_cast<PageState>(s))) {
          mark.text +=
              ", " + std::to_string(counts[s]) + " " + PageStateWord(static_cast<PageState>(s));
        }
      }
      mark.problem = IsProblem(mark.state);
      continue;
    }
    // A name that a `!` line below it leaves out.
    if (leftOut.count(ResolveListedName(row, tagFile, here))) {
      mark.state = PageState::LeftOut;
      mark.text = "left out";
    }
  }
  return marks;
}

}  // namespace wexpan
