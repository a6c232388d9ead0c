// Where a run's outcomes become the notices the user sees: one box or line
// per file that was not written, in list order, and the summary.
#pragma once

#include <string>

#include "document/tag_document.h"
#include "engine/run.h"

namespace wexpan {

class Notices;

// The notice for one file's outcome, if it has one:
//  - missing: "The file NAME can't be found: NUMBER" (information); when the
//    existence test itself failed, its "Error:  ..." box comes first;
//  - a missing end tag: "Missing TagEnd: END in file: NAME" (error);
//  - any other failure: "Error:  DESCRIPTION NUMBER" (error), or the
//    missing-file notice when the number means the file is not there.
void ReportFileOutcome(const FileOutcome& outcome, Notices& notices);

// "Files updated: N\r\n\r\nChanges made: M".
std::string SummaryText(const RunSummary& summary);

// Runs `job`, reporting each outcome as it comes and a failed final flush;
// ends with the summary box when `showSummary` is set.
RunSummary RunAndReport(const RunJob& job, Notices& notices, bool showSummary);

// The two runs over the document's files with its tags: one puts its
// between text between them, the other empties every block. The tags must
// not be empty.
RunSummary UpdateAllFiles(const TagDocument& doc, Notices& notices, bool showSummary);
RunSummary EmptyAllFiles(const TagDocument& doc, Notices& notices, bool showSummary);

}  // namespace wexpan
