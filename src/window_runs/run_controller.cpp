#include "window_runs/run_controller.h"

#include <QTimer>
#include <QWidget>
#include <list>
#include <set>
#include <sstream>
#include <utility>

#include "base/error.h"
#include "batch/run.h"
#include "dialogs/progress_window.h"
#include "document/listed_names.h"
#include "qt_base/text_codec.h"
#include "site/notices.h"
#include "site/run_plan.h"
#include "site/run_report.h"
#include "startup/check_listing.h"
#include "storage/tag_file_lock.h"
#include "undo/undo_run.h"

namespace wexpan {

// What the run's thread reads and writes: the window's thread touches it
// only before the thread starts and after it has been joined.
struct RunController::Work {
  Kind kind = Kind::Update;
  // Each tag file's copy of its document: the window may change its own
  // while the run goes.
  std::vector<TagDocument> docs;
  std::vector<std::string> tagFiles;
  std::string subject;  // the row a Changes run covers
  // The pages of that row, as the whole list's run opens them: the row is
  // planned alone, and the list whole, so that its "!" lines still count.
  std::optional<std::set<std::string>> onlyPaths;
  PlanOptions options;
  // Held for the run's whole length, as a batch run holds them.
  std::list<TagFileLock> locks;
  RunPlan plan;               // planned on the run's thread: patterns walk the disk
  std::optional<RunJob> job;  // the plan's job, once planned
  bool undo = false;
  std::optional<UndoPlan> undone;  // read on the run's thread, for an undo
  bool nothingToUndo = false;
  std::vector<FileOutcome> outcomes;
  // A check's listing, made as the console makes it, and what it said of
  // pages whose diff could not be made.
  std::ostringstream listing;
  std::vector<ReportLine> listingSaid;
  RunSummary summary;
  std::optional<ErrorRecord> failure;  // the run itself failed
};

namespace {

// Keeps what a check's listing would tell the user, to be shown once the
// run has ended: the run's thread never shows a box.
class KeptNotices : public Notices {
 public:
  explicit KeptNotices(std::vector<ReportLine>& lines) : lines_(lines) {}
  void ShowMessage(BoxKind kind, const std::string& text) override {
    lines_.push_back({kind, text});
  }
  Answer AskYesNoCancel(const std::string&) override { return Answer::Cancel; }
  void ShowWorking(const std::string&) override {}

 private:
  std::vector<ReportLine>& lines_;
};

}  // namespace

class RunController::Observer : public RunObserver {
 public:
  Observer(RunController& controller, Work& work)
      : controller_(controller),
        work_(work),
        kept_(work.listingSaid),
        terminal_{&work.listing, nullptr},
        listing_(controller.context_.fs, terminal_, work.kind == Kind::Changes,
                 work.tagFiles.front()) {}

  void FileStarting(std::size_t index, std::size_t total, const std::string& name) override {
    {
      const std::lock_guard<std::mutex> hold(controller_.positionLock_);
      controller_.index_ = index;
      controller_.total_ = total;
      controller_.name_ = name;
    }
    if (controller_.hook_) controller_.hook_(index);
  }
  void FileDone(const FileOutcome& outcome) override {
    if (work_.onlyPaths && work_.onlyPaths->count(outcome.path) == 0) return;
    work_.outcomes.push_back(outcome);
    if (outcome.status == FileStatus::WouldChange) listing_.List(outcome, *work_.job, kept_);
  }
  bool CancelRequested() override { return controller_.cancel_; }

 private:
  RunController& controller_;
  Work& work_;
  KeptNotices kept_;
  Terminal terminal_;  // the listing keeps it by reference
  CheckListing listing_;
};

RunController::RunController(const RunContext& context, Notices& notices, QWidget* window)
    : QObject(window),
      context_(context),
      notices_(notices),
      window_(window),
      progressTimer_(new QTimer(this)),
      positionTimer_(new QTimer(this)) {
  progressTimer_->setSingleShot(true);
  connect(progressTimer_, &QTimer::timeout, this, &RunController::ShowProgress);
  // Often enough to read as live, seldom enough to cost the run nothing.
  positionTimer_->setInterval(100);
  connect(positionTimer_, &QTimer::timeout, this, &RunController::ShowPosition);
}

RunController::~RunController() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

bool RunController::Start(const TagDocument& doc, const std::string& tagFile, Kind kind,
                          std::string subject) {
  return Launch({doc}, {tagFile}, kind, false, std::move(subject));
}

bool RunController::StartSite(std::vector<TagDocument> docs, std::vector<std::string> tagFiles,
                              Kind kind) {
  return Launch(std::move(docs), std::move(tagFiles), kind, true, {});
}

bool RunController::Launch(std::vector<TagDocument> docs, std::vector<std::string> tagFiles,
                           Kind kind, bool site, std::string subject) {
  if (running_) return false;
  auto work = std::make_unique<Work>();
  for (const std::string& tagFile : tagFiles) {
    TagFileLock& lock = work->locks.emplace_back(context_.fs);
    // A run from cron on the same tag file must not interleave with this one.
    const TagFileLock::Result locked =
        tagFile.empty() ? TagFileLock::Result::Unlockable : lock.TryLock(tagFile);
    if (locked == TagFileLock::Result::Busy) {
      notices_.ShowInfo("Another run is working on " + ShownName(tagFile) +
                        "; start this one again when it has ended.");
      return false;
    }
    // A tag file removed since it was opened guards nothing (the run needs
    // only the document), but one that is there must not be run unguarded.
    if (locked == TagFileLock::Result::Failed) {
      notices_.ShowError(LockFailureText(tagFile, lock.error()));
      return false;
    }
  }
  std::size_t names = 0;
  for (const TagDocument& doc : docs) names += NamesToRun(doc.files).size();
  work->kind = kind;
  work->subject = std::move(subject);
  work->docs = std::move(docs);
  work->tagFiles = std::move(tagFiles);
  work->options.clear = kind == Kind::Empty;
  work->options.checkOnly = kind == Kind::Check || kind == Kind::Changes;
  work->options.site = site;
  work->undo = kind == Kind::Undo;
  work_ = std::move(work);
  cancel_ = false;
  running_ = true;
  progressShown_ = false;
  {
    const std::lock_guard<std::mutex> hold(positionLock_);
    index_ = 0;
    // Until the patterns are walked, the names are the best count there is.
    total_ = names;
    name_.clear();
  }
  emit runningChanged(true);
  progressTimer_->start(progressDelay_);

  worker_ = std::thread([this, work = work_.get()] {
    Observer observer(*this, *work);
    try {
      if (work->undo) {
        work->undone.emplace(context_.fs, work->tagFiles);
        work->nothingToUndo = work->undone->empty();
        if (!work->nothingToUndo) {
          work->summary = RunFiles(work->undone->Job(false), observer);
          work->undone->Finish(work->summary);
        }
      } else {
        if (!work->subject.empty()) {
          std::vector<TagDocument> row = work->docs;
          row.front().files.names = {work->subject};
          const RunPlan rowPlan = PlanRun(row, work->tagFiles, work->options, context_.fs);
          work->onlyPaths.emplace();
          if (!rowPlan.refused) {
            for (const ListedFile& file : rowPlan.Job().files) work->onlyPaths->insert(file.path);
          }
        }
        work->plan = PlanRun(work->docs, work->tagFiles, work->options, context_.fs);
        if (!work->plan.refused) {
          work->job.emplace(work->plan.Job());
          work->summary = RunFiles(*work->job, observer);
        }
      }
    } catch (const std::exception&) {
      work->failure = CurrentFailure("Run");
    }
    QMetaObject::invokeMethod(this, &RunController::Finished, Qt::QueuedConnection);
  });
  return true;
}

void RunController::ShowPosition() {
  if (!running_ || !progress_) return;
  std::size_t index, total;
  QString name;
  {
    const std::lock_guard<std::mutex> hold(positionLock_);
    index = index_;
    total = total_;
    name = ToQString(name_);
  }
  if (cancel_) {
    progress_->ShowStopping(index, total, name);
  } else {
    progress_->ShowFile(index, total, name);
  }
}

void RunController::ShowProgress() {
  if (!running_ || progress_) return;
  progress_ = new ProgressWindow(window_);
  connect(progress_, &ProgressWindow::cancelRequested, this, [this] {
    Cancel();
    ShowPosition();
  });
  ShowPosition();
  progress_->show();
  progressShown_ = true;
  positionTimer_->start();
}

void RunController::Cancel() {
  // Checked by the run before each file, so it stops at the file it is at
  // now, not at the one the progress showed last.
  cancel_ = true;
}

void RunController::Finished() {
  worker_.join();
  progressTimer_->stop();
  positionTimer_->stop();
  if (progress_) {
    // Closing would ask the finished run to stop.
    progress_->disconnect(this);
    progress_->hide();
    progress_->deleteLater();
  }
  const std::unique_ptr<Work> work = std::move(work_);
  running_ = false;
  emit ending();
  // What planning found comes first, as it was found before any page.
  ShowLines(work->plan.said, notices_);
  if (work->failure) {
    notices_.ShowError(ErrorText(*work->failure));
  } else if (work->undo) {
    if (work->nothingToUndo) {
      // Named as the command line names the paths it was given.
      std::string named;
      for (const std::string& tagFile : work->tagFiles) {
        named += (named.empty() ? "" : " ") + tagFile;
      }
      notices_.ShowInfo("Nothing to undo: no update or empty out of " + ShownName(named) +
                        " is kept.");
    } else {
      const RunJob job = work->undone->Job(false);
      ShowGatheredRun(notices_, work->summary, RunReportLines(job, work->summary, work->outcomes),
                      true);
    }
  } else if (!work->plan.refused && (work->kind == Kind::Check || work->kind == Kind::Changes)) {
    ShowCheck(*work);
  } else if (!work->plan.refused) {
    ShowGatheredRun(notices_, work->summary,
                    RunReportLines(*work->job, work->summary, work->outcomes), true);
  }
  emit runningChanged(false);
}

void RunController::ShowCheck(Work& work) {
  std::vector<ReportLine> lines = RunReportLines(*work.job, work.summary, work.outcomes);
  lines.insert(lines.end(), work.listingSaid.begin(), work.listingSaid.end());
  const std::string listing = work.listing.str();
  if (work.kind == Kind::Changes) {
    // In one report, as a run's: a box a page would bury the changes.
    if (!lines.empty()) notices_.ShowRunReport(work.summary, lines);
    if (work.summary.cancelled) return;
    const std::string what = work.subject.empty() ? "the listed pages" : ShownName(work.subject);
    if (listing.empty()) {
      notices_.ShowInfo("An update would change nothing in " + what + ".");
    } else if (showChanges_) {
      showChanges_("Changes to " + what, listing);
    }
    return;
  }
  // The pages first, as the console lists them, then what went wrong.
  std::vector<ReportLine> shown;
  std::istringstream names(listing);
  for (std::string name; std::getline(names, name);) {
    shown.push_back({BoxKind::Info, "Would change: " + name});
  }
  shown.insert(shown.end(), lines.begin(), lines.end());
  notices_.ShowRunReport(work.summary, shown);
}

}  // namespace wexpan
