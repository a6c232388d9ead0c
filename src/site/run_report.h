// Where a run's outcomes become what the user is told: one notice per file
// that was not written, in list order, a word when the start tag was found
// nowhere, and the summary or the account line.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/run.h"
#include "batch/run_context.h"
#include "document/folder_listings.h"
#include "document/tag_document.h"
#include "html/fitted_text.h"
#include "site/notices.h"
#include "text/charset.h"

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
//    or the missing-file words when the number means the file is not there;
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
// or was stopped early, else the summary box when `showSummary`.
void ShowGatheredRun(Notices& notices, const RunSummary& summary,
                     const std::vector<ReportLine>& lines, bool showSummary);

// "Files updated: N\r\n\r\nChanges made: M": N the listed files that now
// hold the text (written or already up to date; not those that failed or
// have no block), M the blocks replaced in the files written.
std::string SummaryText(const RunSummary& summary);

// One line for the terminal: how many files were listed, written (and of
// those, in place, when any were), already up to date, without the block
// and failed, and the blocks replaced in the files written.
//
//   "120 listed, 3 written, 116 up to date, 0 without the block, 1 failed; 6 blocks replaced"
std::string AccountText(const RunSummary& summary);

// True when files were read and the start tag was found in none of them:
// a run that changed nothing because nothing matched.
bool NothingMatched(const RunSummary& summary);

// How a run over a document reports.
struct ReportOptions {
  ReportOptions(bool showSummary = true) : ShowSummary(showSummary) {}
  bool ShowSummary;  // end with the summary box
  // Look for each end tag behind its start tag even when the document does
  // not ask for it.
  bool SharedEndTag = false;
  bool FitLinks = false;   // fit every block's links to each page's folder
  bool CheckOnly = false;  // read and splice every file, write none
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

// The files a run over `doc` takes: its list split into names (blank ones
// left out), relative names taken from the folder of `tagFile` (or the
// current folder while the document has none).
// Patterns stand for the files they match, the folders read through
// `listings` (shared by the tag files of one run, so that each folder is
// read once); without it through the context's file system.
// The paths of the pages that `!` lines left out are added to `leftOut`.
// Tag files of one run that list the same names in one folder get the
// same list (SharedFilesToRun).
std::shared_ptr<const std::vector<ListedFile>> FilesOf(const TagDocument& doc,
                                                       const std::string& tagFile,
                                                       FolderListings& listings,
                                                       std::vector<std::string>* leftOut = nullptr);
std::vector<ListedFile> FilesOf(const RunContext& context, const TagDocument& doc,
                                const std::string& tagFile,
                                std::vector<std::string>* leftOut = nullptr);

// A run ready to start, with its own copies of every text: one kind of
// block for a tag file, one for each tag file of a site run. A job made
// from it refers to them.
struct DocumentRun {
  struct Block {
    std::string TagStart;
    std::string TagEnd;
    std::string Between;
    EndTagMode Mode = EndTagMode::Strict;
    std::string Origin;  // its tag file, named in notices of a site run
    // Its text fitted to each page's folder, when the tag file or the run
    // asks for fitted links.
    std::shared_ptr<const FittedText> Fitted;
    // Its text converted for pages that declare another charset than its
    // master does; none when the master declares none.
    std::shared_ptr<const ConvertedTexts> Converted;
  };
  std::vector<Block> Blocks;
  std::string TagFile;                // the tag file of a run over one document
  std::vector<std::string> TagFiles;  // never among the pages
  std::vector<ListedFile> Files;
  std::size_t LeftOut = 0;  // pages the lists left out, none of them in Files
  bool CheckOnly = false;
  RunJob Job(const RunContext& context) const;
};

// One information box for each relative link of the master text of `doc`
// (its BetweenText, read from the master) that reaches no file or folder
// from the master's folder, each once, in text order, with the link as
// written, the master named from the current folder and the tag file as
// given:
//
//   "The link ../animal.html in Library/menu.lbi reaches no file (tag file blocks/menu.tag)"
//
// Nothing for a document without a master, or a text that cannot be read
// as HTML. `fitted`, when not null, is the fitter of that same text, which
// is asked instead of reading the text again.
void ShowUnreachedLinks(const RunContext& context, const TagDocument& doc,
                        const std::string& tagFile, Notices& notices, const FittedText* fitted);

// The block of `doc` (loaded from `tagFile`; its BetweenText is the text
// to put in, a master's already read) for a run; nothing, after a box that
// names the tag file, when its links are to be fitted and its text cannot
// be read as HTML, or after one that names the master, when the master's
// text is not valid in the charset it declares. Unless it clears,
// ShowUnreachedLinks then names the broken links of a master's text; the
// run goes on.
std::optional<DocumentRun::Block> RunBlockOf(const RunContext& context, const TagDocument& doc,
                                             const std::string& tagFile, bool clear,
                                             Notices& notices, const ReportOptions& options);

// Why `run` may not run once each page gets its own fitted texts: the job
// check of the texts as they are for each folder of its pages. Nothing when
// no block is fitted or every folder's texts pass.
std::optional<std::string> FittedRunRefusal(const DocumentRun& run);

// Why `run` may not run: each block's own check, the blocks that meet on a
// page checked against each other, then FittedRunRefusal.
std::optional<std::string> WholeRunRefusal(const DocumentRun& run);

// The run that updates (or, with `clear`, empties) the document's blocks;
// nothing, after an information box that says why, when the job may not
// run.
std::optional<DocumentRun> PrepareRun(const RunContext& context, const TagDocument& doc,
                                      const std::string& tagFile, bool clear, Notices& notices,
                                      const ReportOptions& options);

// The run over the document's files with its tags that puts its between
// text between them, or (with `clear`) empties every block. A job that may
// not run is refused with an information box that says why, and nothing is
// touched: then nothing is returned. The tag file is never one of the pages.
std::optional<RunSummary> RunDocument(const RunContext& context, const TagDocument& doc,
                                      const std::string& tagFile, bool clear, Notices& notices,
                                      const ReportOptions& options);

}  // namespace wexpan
