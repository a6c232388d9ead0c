#include "ui/run_controller.h"

#include <QTimer>
#include <QWidget>
#include <utility>

#include "base/error.h"
#include "batch/run.h"
#include "document/listed_names.h"
#include "site/notices.h"
#include "site/run_plan.h"
#include "site/run_report.h"
#include "storage/tag_file_lock.h"
#include "ui/progress_window.h"
#include "ui/text_codec.h"
#include "undo/undo_run.h"

namespace wexpan {

// What the run's thread reads and writes: the window's thread touches it
// only before the thread starts and after it has been joined.
struct RunController::Work {
  explicit Work(FileSystem& fs) : lock(fs) {}

  // One tag file's copy of the document: the window may change its own
  // while the run goes.
  std::vector<TagDocument> docs;
  std::vector<std::string> tagFiles;
  PlanOptions options;
  TagFileLock lock;  // held for the run's whole length, as a batch run holds it
  RunPlan plan;      // planned on the run's thread: patterns walk the disk
  bool undo = false;
  std::optional<UndoPlan> undone;  // read on the run's thread, for an undo
  bool nothingToUndo = false;
  std::vector<FileOutcome> outcomes;
  RunSummary summary;
  std::optional<ErrorRecord> failure;  // the run itself failed
};

class RunController::Observer : public RunObserver {
 public:
  Observer(RunController& controller, Work& work) : controller_(controller), work_(work) {}

  void FileStarting(std::size_t index, std::size_t total, const std::string& name) override {
    {
      const std::lock_guard<std::mutex> hold(controller_.positionLock_);
      controller_.index_ = index;
      controller_.total_ = total;
      controller_.name_ = name;
    }
    if (controller_.hook_) controller_.hook_(index);
  }
  void FileDone(const FileOutcome& outcome) override { work_.outcomes.push_back(outcome); }
  bool CancelRequested() override { return controller_.cancel_; }

 private:
  RunController& controller_;
  Work& work_;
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

bool RunController::Start(const TagDocument& doc, const std::string& tagFile, Kind kind) {
  if (running_) return false;
  auto work = std::make_unique<Work>(context_.fs);
  // A run from cron on the same tag file must not interleave with this one.
  const TagFileLock::Result locked =
      tagFile.empty() ? TagFileLock::Result::Unlockable : work->lock.TryLock(tagFile);
  if (locked == TagFileLock::Result::Busy) {
    notices_.ShowInfo("Another run is working on " + ShownName(tagFile) +
                      "; start this one again when it has ended.");
    return false;
  }
  // A tag file removed since it was opened guards nothing (the run needs
  // only the document), but one that is there must not be run unguarded.
  if (locked == TagFileLock::Result::Failed) {
    notices_.ShowError(LockFailureText(tagFile, work->lock.error()));
    return false;
  }
  work->docs = {doc};
  work->tagFiles = {tagFile};
  work->options.clear = kind == Kind::Empty;
  work->undo = kind == Kind::Undo;
  work_ = std::move(work);
  cancel_ = false;
  running_ = true;
  progressShown_ = false;
  {
    const std::lock_guard<std::mutex> hold(positionLock_);
    index_ = 0;
    // Until the patterns are walked, the names are the best count there is.
    total_ = NamesToRun(doc.files).size();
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
        work->plan = PlanRun(work->docs, work->tagFiles, work->options, context_.fs);
        if (!work->plan.refused) work->summary = RunFiles(work->plan.Job(), observer);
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
  // What planning found comes first, as it was found before any page.
  ShowLines(work->plan.said, notices_);
  if (work->failure) {
    notices_.ShowError(ErrorText(*work->failure));
  } else if (work->undo) {
    if (work->nothingToUndo) {
      notices_.ShowInfo("Nothing to undo: no update or empty out of " +
                        ShownName(work->tagFiles.front()) + " is kept.");
    } else {
      const RunJob job = work->undone->Job(false);
      ShowGatheredRun(notices_, work->summary, RunReportLines(job, work->summary, work->outcomes),
                      true);
    }
  } else if (!work->plan.refused) {
    const RunJob job = work->plan.Job();
    ShowGatheredRun(notices_, work->summary, RunReportLines(job, work->summary, work->outcomes),
                    true);
  }
  emit runningChanged(false);
}

}  // namespace wexpan
