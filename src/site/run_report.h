// Where a run's outcomes become what the user is told: one notice per file
// that was not written, in list order, a word when the start tag was found
// nowhere, and the summary or the account line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/run.h"
#include "site/notices.h"

namespace wexpan {

// The words for one file's outcome, none when it went well; each names the
// file:
//  - missing: "The file NAME can't be found: NUMBER" (information); when the
//    existence test itself failed, its error comes first;
//  - a missing end tag: "Missing TagEnd: END in file: NAME (line N)"
//    (error), with ", tag file TAG" in the brackets when the block comes
//    from one of several tag files;
//  - blocks of two tag files that overlap or nest: "The blocks of TAG and
//    TAG overlap or nest at line N in file: NAME" (error);
//  - any other failure: "Error:  DESCRIPTION NUMBER in file: NAME" (error),
//    or the missing-file words when the failure means the file is not there;
//  - prepared but stopped before it was put in place: "Not written, the run
//    was stopped: NAME" (information);
//  - first, when an interrupted in-place write of an earlier run was undone:
//    "The page was restored after an interrupted write in file: NAME"
//    (information).
std::vector<ReportLine> OutcomeLines(const FileOutcome& outcome);

// OutcomeLines, each shown as its own box.
void ReportFileOutcome(const FileOutcome& outcome, Notices& notices);

// The words a run ends with besides its summary: pages not listed that were
// restored after an interrupted write, a failed final flush, a
// start tag found nowhere, and for a run stopped early how far it went and
// every file it did write ("Written: NAME"), so that the user knows exactly
// which pages are new.
std::vector<ReportLine> ClosingLines(const RunJob& job, const RunSummary& summary,
                                     const std::vector<FileOutcome>& outcomes);

// Every line of a run's report: OutcomeLines of each outcome in order, then
// ClosingLines.
std::vector<ReportLine> RunReportLines(const RunJob& job, const RunSummary& summary,
                                       const std::vector<FileOutcome>& outcomes);

// The end of a run whose lines were gathered: one report when it has lines
// or was stopped early, else the box with RunCountsText when `showSummary`.
void ShowGatheredRun(Notices& notices, const RunSummary& summary,
                     const std::vector<ReportLine>& lines, bool showSummary);

// "Files updated: N\r\n\r\nChanges made: M": N the listed files that now
// hold the text (written or already up to date; not those that failed or
// have no block), M the blocks replaced in the files written.
std::string SummaryText(const RunSummary& summary);

// SummaryText, then a line for each kind of page that does not hold the
// text and was not written, when there are any: "Left out: N" (by a "!"
// line of the list), "Missing: N", "Broken: N" (any other failure). The
// box after a run says this, so that a page left out is not taken for one
// updated.
//
//   "Files updated: 2\r\n\r\nChanges made: 2\r\n\r\nLeft out: 1"
std::string RunCountsText(const RunSummary& summary);

// What a check found, as RunCountsText counts a run: "Pages that would
// change: N\r\n\r\nChanges to make: M", then the same lines for pages left
// out, missing and broken.
std::string CheckCountsText(const RunSummary& summary);

// One line for the terminal: how many files were listed, written (and of
// those, in place, when any were), already up to date, without the block
// and failed, and the blocks replaced in the files written.
//
//   "120 listed, 3 written, 116 up to date, 0 without the block, 1 failed; 6 blocks replaced"
std::string AccountText(const RunSummary& summary);

// True when files were read and the start tag was found in none of them:
// a run that changed nothing because nothing matched.
bool NothingMatched(const RunSummary& summary);

// How a run reports.
struct ReportOptions {
  ReportOptions(bool showSummary = true) : showSummary(showSummary) {}
  bool showSummary;  // end with the summary box
  // Told of every outcome after its notice (a check's listing, a report).
  std::function<void(const FileOutcome&, const RunJob&)> onOutcome;
  bool Cancelled() const { return cancel && cancel(); }
  // Asked before each file; true stops the run there.
  std::function<bool()> cancel;
};

// Runs `job`, reporting each outcome as it comes, a failed final flush and
// a start tag found nowhere; ends with the summary box when asked. Notices
// that gather run reports get them all at the end in one report instead.
RunSummary RunAndReport(const RunJob& job, Notices& notices, const ReportOptions& options);

// Each line as its own box, in order.
void ShowLines(const std::vector<ReportLine>& lines, Notices& notices);

}  // namespace wexpan
