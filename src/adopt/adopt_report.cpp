/*
 * Builds the text adopting a site prints at its end from an AdoptPlan: a table with one row per
 * kind, then notes on pages left out and why, masters no page agrees with or that were refused,
 * unread pages and editable regions, then the pages an update would change. Table pads each column
 * to its widest cell. ChangingPages and LeftOutPages merge the page indexes of every kind through
 * a set, so a page counted by several kinds appears once and the result is in ascending page
 * order. Every name goes through Shown, so it is given from the plan's folder `here`.
 */
#include "adopt/adopt_report.h"

#include <algorithm>
#include <set>

#include "adopt/page_list.h"
#include "document/listed_names.h"

namespace wexpan {

namespace {

// A table of left-aligned text columns and right-aligned counts.
class Table {
 public:
  explicit Table(std::vector<bool> rightAligned) : right_(std::move(rightAligned)) {}
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  // Two passes: first the widest cell of each column over all rows, header included, then each
  // cell padded to that width, on the left for right-aligned columns, with two spaces between
  // cells. Under the header "Pages" (width 5), a count "4" becomes "    4". A row may not have
  // more cells than the constructor's vector has entries, since `width` is sized by it.
  std::string Text() const {
    std::vector<std::size_t> width(right_.size(), 0);
    for (const auto& row : rows_) {
      for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    }
    std::string out;
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) line += "  ";
        const std::string pad(width[c] - row[c].size(), ' ');
        line += right_[c] ? pad + row[c] : row[c] + pad;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    return out;
  }

 private:
  std::vector<bool> right_;
  std::vector<std::vector<std::string>> rows_;
};

// Count(1, "page", "pages") gives "1 page"; 0 and 2 give "0 pages" and "2 pages".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Only the line numbers of missing ends, overlaps and held blocks are shown. The entry's `other`
// is used as an index into plan.kinds for Overlap and Holds only; for the other reasons it is not
// read.
std::string Why(const AdoptPlan& plan, const LeftOutPage& out) {
  const std::string line = " at line " + std::to_string(out.line);
  const bool withOther = out.reason == LeftOutReason::Overlap || out.reason == LeftOutReason::Holds;
  const std::string other = withOther ? Shown(plan, plan.kinds[out.other].tagFile) : "";
  switch (out.reason) {
    case LeftOutReason::MissingEnd:
      return "its start tag" + line + " has no end tag";
    case LeftOutReason::Overlap:
      return "its block and one of " + other + " reach into each other" + line;
    case LeftOutReason::Holds:
      return "its block" + line + " holds one of " + other;
    case LeftOutReason::Unlistable:
      return "no line of a list can name it alone: its name holds " +
             UnlistableBecause(plan.pages[out.page].name,
                               NameFromHere(plan.siteFolder, plan.tagFolder));
    case LeftOutReason::NoText:
      return "every copy of its block holds a start or end tag of a block, which an update "
             "would nest or refuse";
  }
  // Reached only for a value outside the enumerators, which then gives an empty reason.
  return {};
}

}  // namespace

std::vector<std::size_t> ChangingPages(const AdoptPlan& plan) {
  // The set drops a page that changes under two kinds and sorts the result.
  std::set<std::size_t> pages;
  for (const AdoptedKind& kind : plan.kinds) {
    pages.insert(kind.choice.changing.begin(), kind.choice.changing.end());
  }
  return {pages.begin(), pages.end()};
}

std::vector<std::size_t> LeftOutPages(const AdoptPlan& plan) {
  std::set<std::size_t> pages;
  for (const AdoptedKind& kind : plan.kinds) {
    for (const LeftOutPage& out : kind.blocks.leftOut) pages.insert(out.page);
  }
  return {pages.begin(), pages.end()};
}

std::string AdoptionSummary(const AdoptPlan& plan) {
  Table table({false, true, true, true, false, false, true, true});
  table.Add(
      {"Tag file", "Pages", "Texts", "After fitting", "Master", "Links", "Change", "Left out"});
  for (const AdoptedKind& kind : plan.kinds) {
    const KindText& c = kind.choice;
    // A kind whose every page was left out keeps its row, marked, as no tag file is written for
    // it.
    const bool written = !kind.document.files.names.empty();
    table.Add({Shown(plan, kind.tagFile) + (written ? "" : " (not written)"),
               std::to_string(kind.blocks.pages.size()), std::to_string(c.textsBefore),
               std::to_string(c.textsAfter), c.masterPath.empty() ? "-" : Shown(plan, c.masterPath),
               c.fitLinks ? "fitted" : "-", std::to_string(c.changing.size()),
               std::to_string(kind.blocks.leftOut.size())});
  }
  std::string out = table.Text();

  std::string notes;
  for (const AdoptedKind& kind : plan.kinds) {
    for (const LeftOutPage& left : kind.blocks.leftOut) {
      notes += "Left out of " + Shown(plan, kind.tagFile) + ": " +
               Shown(plan, plan.pages[left.page].path) + ", " + Why(plan, left) + "\n";
    }
  }
  for (const AdoptedKind& kind : plan.kinds) {
    // A master that no page agrees with is often one edited on its own, or
    // saved with other line ends: the owner should know before the update.
    const KindText& c = kind.choice;
    // The non-empty check keeps a kind with no kept pages from matching as 0 == 0.
    if (!c.masterPath.empty() && !kind.blocks.pages.empty() &&
        c.changing.size() == kind.blocks.pages.size()) {
      notes += "The master " + Shown(plan, c.masterPath) +
               " agrees with no page that holds its block (" +
               Count(kind.blocks.pages.size(), "page", "pages") +
               "): an update would rewrite each of them.\n";
    }
  }
  for (const AdoptedKind& kind : plan.kinds) {
    if (kind.choice.masterRefused.empty()) continue;
    notes += "The master " + Shown(plan, kind.choice.masterRefused) + " of " +
             Shown(plan, kind.tagFile) +
             " was not taken: it holds a start or end tag of a block, which an update would nest "
             "or refuse; the text is the pages' own.\n";
  }
  for (const std::string& page : plan.unreadable) notes += "Not read: " + page + "\n";
  if (!plan.editable.empty()) {
    notes += "Left alone, as they are meant to differ from page to page: the editable regions";
    for (std::size_t i = 0; i < plan.editable.size(); ++i) {
      const EditableRegion& region = plan.editable[i];
      // Regions are joined as ` "a" (1 page), "b" (3 pages)` before the closing period.
      notes += (i == 0 ? " \"" : ", \"") + region.name + "\" (" +
               Count(region.pages, "page", "pages") + ")";
    }
    notes += ".\n";
  }
  // The notes get their own blank-line-separated section only when there is at least one.
  if (!notes.empty()) out += "\n" + notes;

  const std::vector<std::size_t> changing = ChangingPages(plan);
  const std::size_t leftOut = LeftOutPages(plan).size();
  out += "\n";
  constexpr std::size_t kNamed = 20;
  // At most kNamed pages are named: with 23 changing, 20 lines and then "... and 3 more."
  for (std::size_t i = 0; i < changing.size() && i < kNamed; ++i) {
    out += "Would change: " + Shown(plan, plan.pages[changing[i]].path) + "\n";
  }
  if (changing.size() > kNamed) {
    out += "... and " + std::to_string(changing.size() - kNamed) + " more.\n";
  }
  // `leftOut` counts distinct pages, so a page left out of two tag files counts once here, while
  // the table's "Left out" column counts it under each kind.
  out += Count(changing.size(), "page", "pages") + " would change, " + std::to_string(leftOut) +
         " left out.\n";
  const std::string folder = Shown(plan, plan.tagFolder);
  out += "Keep the site with: wexpan update " + folder + "  (wexpan update --check " + folder +
         " lists the pages that would change)\n";
  return out;
}

}  // namespace wexpan
