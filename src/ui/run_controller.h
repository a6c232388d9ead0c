// A run over the document's files, started from the window.
//
// The run goes on a thread of its own, so the window stays responsive over
// a big site; it is planned there too (patterns walk the disk, a master's
// links are looked up), and never touches notices or widgets. It records the file it is at, and
// the window's thread looks at that a few times a second: a run faster than
// the window can paint never leaves the progress behind. A run that lasts
// longer than the progress delay shows a progress window with Cancel. At the end the
// problems are shown once, in one report; a run without problems shows the
// summary box. Only one run goes at a time.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "batch/run_context.h"
#include "document/tag_document.h"
#include "ui/progress_window.h"

class QTimer;
class QWidget;

namespace wexpan {

class Notices;

class RunController : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kProgressDelay{500};

  // Runs work through `context` and report through `notices`, both of
  // which must outlive it; the progress window opens over `window`.
  RunController(const RunContext& context, Notices& notices, QWidget* window);
  // A run still going is stopped after its file at hand and waited for.
  ~RunController() override;

  enum class Kind { Update, Empty, Undo };
  // Starts a run over `doc`'s files (relative names from `tagFile`'s
  // folder) with a copy of its texts and list, planned on the run's thread
  // (run_plan.h). A job that may not run touches no page; why is said when
  // the run ends, after what else planning found. Undo puts back what the
  // last update or clear of `tagFile` replaced (undo_run.h), and says so
  // when there is nothing to undo. Returns whether a run
  // started; false, after an information box, while another run holds the
  // tag file, and false while another run of the window's is going.
  bool Start(const TagDocument& doc, const std::string& tagFile, Kind kind);
  bool Running() const { return running_; }
  // Stops the run after the file at hand. Safe on any thread.
  void Cancel();

  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
  // The progress window of the run going, if it has opened.
  ProgressWindow* Progress() const { return progress_; }
  // Whether the last run opened the progress window.
  bool ProgressShown() const { return progressShown_; }
  // Called on the run's own thread before each file (index from 0). Lets
  // tests act at an exact point of the run.
  void SetFileStartingHook(std::function<void(std::size_t)> hook) { hook_ = std::move(hook); }

 signals:
  void runningChanged(bool running);

 private:
  struct Work;
  class Observer;

  // Shows in the progress window the file the run is at now.
  void ShowPosition();
  void ShowProgress();
  void Finished();

  const RunContext context_;
  Notices& notices_;
  QPointer<QWidget> window_;
  std::chrono::milliseconds progressDelay_ = kProgressDelay;
  std::function<void(std::size_t)> hook_;
  QTimer* progressTimer_;
  QTimer* positionTimer_;
  QPointer<ProgressWindow> progress_;
  bool progressShown_ = false;
  bool running_ = false;
  std::atomic<bool> cancel_{false};
  std::unique_ptr<Work> work_;
  std::thread worker_;
  // Where the run is: written by the run's thread as each file starts.
  std::mutex positionLock_;
  std::size_t index_ = 0;
  std::size_t total_ = 0;
  std::string name_;
};

}  // namespace wexpan
