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
  void ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines) override {
    said_.insert(said_.end(), lines.begin(), lines.end());
    inner_.ShowRunReport(summary, lines);
  }

 private:
  Notices& inner_;
  std::vector<ReportLine> said_;
};

}  // namespace

int ExitStatus(const BatchResult& result) {
  if (result.EndedWith) return *result.EndedWith;
  if (result.NotFound) return kExitNotFound;
  if (result.Busy) return kExitBusy;
  if (result.Signal != 0) return kExitSignalBase + result.Signal;
  if (result.OutputClosed && !result.OutputFailed) return kExitOutputClosed;
  bool failed = result.Failed || result.OutputFailed;
  if (const std::optional<RunSummary>& s = result.Summary) {
    failed = failed || s->Failed > 0 || NothingMatched(*s) || s->SyncFailure.has_value() ||
             (result.CheckOnly && s->WouldChange > 0);
  }
  return failed ? kExitFailureReported : kExitOk;
}

StartupOutcome RunStartup(const RunContext& context, const Request& request, TagDocument& doc,
                          Notices& notices, const Terminal& terminal) {
  RecordingNotices said(notices);
  StartupRouting routing(said, request.Typed);
  StartupOutcome outcome;
  const auto end = [&](const StepOutcome& step) {
    outcome.ExitStatus = step.status;
    return outcome;
  };
  const auto batch = [&] {
    BatchResult result = RunBatchAction(context, request, doc, said, terminal, routing);
    result.Said = std::move(said.said());
    outcome.ExitStatus = ExitStatus(result);
    outcome.Batch = std::move(result);
    return outcome;
  };
  // A fault of the marker words is told; what was read before it goes on.
  if (request.MarkerFault) {
    if (const StepOutcome told = routing.Route(*request.MarkerFault); told.ends()) return end(told);
  }
  if (request.SiteCommand) return batch();
  if (request.TagFile.empty()) {
    outcome.RunWindow = true;
    return outcome;
  }
  if (const StepOutcome found = routing.RequireFile(context.fs, request.TagFile); found.ends())
    return end(found);
  if (request.action != Request::Action::None) return batch();
  // A window on the name of a file that did not load would let Save
  // write over it: it opens on a new document then.
  const StepOutcome loaded =
      routing.Step([&] { LoadTagFile(context.fs, doc, request.TagFile); }, request.TagFile);
  if (loaded.ends()) return end(loaded);
  outcome.OnTagFile = loaded.ok();
  outcome.RunWindow = true;
  return outcome;
}

bool StartupStep(Notices& notices, const Request& request, const std::function<void()>& step) {
  StartupRouting routing(notices, request.Typed);
  return !routing.Step(step).ends();
}

}  // namespace wexpan
