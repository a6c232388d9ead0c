/*
 * Decides from a parsed request whether the program runs a batch action and ends or opens its
 * window, and maps a batch's result to the exit status. Every notice goes through a
 * RecordingNotices wrapper so that the batch result carries what was shown. Every failure goes
 * through one StartupRouting. A site command goes straight to the batch. A request without a tag
 * file opens the window, and a named tag file must exist before the batch runs or the window loads
 * it.
 */
#include "startup/startup.h"

#include "base/error.h"
#include "document/tag_formats.h"
#include "site/notices.h"
#include "site/run_report.h"
#include "startup/batch_action.h"
#include "startup/startup_routing.h"

namespace wexpan {

namespace {

// Passes every call on and keeps what was said, for the batch's result.
class RecordingNotices : public Notices {
 public:
  explicit RecordingNotices(Notices& inner) : inner_(inner) {}
  std::vector<ReportLine>& said() { return said_; }

  void ShowMessage(BoxKind kind, const std::string& text) override {
    said_.push_back({kind, text});
    inner_.ShowMessage(kind, text);
  }
  Answer AskYesNoCancel(const std::string& text) override { return inner_.AskYesNoCancel(text); }
  void ShowWorking(const std::string& caption) override { inner_.ShowWorking(caption); }
  bool GathersRunReports() const override { return inner_.GathersRunReports(); }
  // Gathered run reports arrive as whole lists. Their lines are recorded too, so said holds boxes
  // and report lines in the order they came.
  void ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines) override {
    said_.insert(said_.end(), lines.begin(), lines.end());
    inner_.ShowRunReport(summary, lines);
  }

 private:
  Notices& inner_;
  std::vector<ReportLine> said_;
};

}  // namespace

// The checks run in priority order: a step's own status, then not found, busy, a signal and a
// closed reader. For example, signal 15 gives 143 even when pages failed. A closed reader counts
// only when writing the listing did not also fail. Otherwise a failure told, a failed page, no
// match, a failed flush or a check that would change something gives 1.
int ExitStatus(const BatchResult& result) {
  if (result.endedWith) return *result.endedWith;
  if (result.notFound) return kExitNotFound;
  if (result.busy) return kExitBusy;
  if (result.signal != 0) return kExitSignalBase + result.signal;
  if (result.outputClosed && !result.outputFailed) return kExitOutputClosed;
  bool failed = result.failed || result.outputFailed;
  if (const std::optional<RunSummary>& s = result.summary) {
    failed = failed || s->failed > 0 || NothingMatched(*s) || s->syncFailure.has_value() ||
             (result.checkOnly && s->wouldChange > 0);
  }
  return failed ? kExitFailureReported : kExitOk;
}

StartupOutcome RunStartup(const RunContext& context, const Request& request, TagDocument& doc,
                          Notices& notices, const Terminal& terminal) {
  RecordingNotices said(notices);
  StartupRouting routing(said, request.typed);
  StartupOutcome outcome;
  const auto end = [&](const StepOutcome& step) {
    outcome.exitStatus = step.status;
    return outcome;
  };
  const auto batch = [&] {
    BatchResult result = RunBatchAction(context, request, doc, said, terminal, routing);
    // The recorded lines are moved into the result once the batch is over, which leaves the
    // wrapper's list empty.
    result.said = std::move(said.said());
    outcome.exitStatus = ExitStatus(result);
    outcome.batch = std::move(result);
    return outcome;
  };
  // A fault of the marker words is told; what was read before it goes on.
  if (request.markerFault) {
    // Only a routing that ends the program stops here; a marker fault routed as Failed lets the
    // request go on.
    if (const StepOutcome told = routing.Route(*request.markerFault); told.ends()) return end(told);
  }
  // A site command names its own paths, so it skips the single tag-file checks below.
  if (request.siteCommand) return batch();
  if (request.tagFile.empty()) {
    outcome.runWindow = true;
    return outcome;
  }
  // The existence check comes before both the batch and the window, so a missing tag file ends the
  // program with 2 either way.
  if (const StepOutcome found = routing.RequireFile(context.fs, request.tagFile); found.ends())
    return end(found);
  if (request.action != Request::Action::None) return batch();
  // A window on the name of a file that did not load would let Save
  // write over it: it opens on a new document then.
  const StepOutcome loaded =
      routing.Step([&] { LoadTagFile(context.fs, doc, request.tagFile); }, request.tagFile);
  if (loaded.ends()) return end(loaded);
  // A load that failed without ending the program still opens the window, with onTagFile left
  // false.
  outcome.onTagFile = loaded.ok();
  outcome.runWindow = true;
  return outcome;
}

// Uses a fresh routing whose failed flag is separate from RunStartup's; only an outcome that ends
// the program gives false.
bool StartupStep(Notices& notices, const Request& request, const std::function<void()>& step) {
  StartupRouting routing(notices, request.typed);
  return !routing.Step(step).ends();
}

}  // namespace wexpan
