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
#include <vector>

#include "batch/run_context.h"
#include "dialogs/progress_window.h"
#include "document/tag_document.h"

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

  // Update and Empty write the pages. Check writes none: its report names
  // each page that an update would change, as `wexpan update --check` lists
  // them. Changes writes none either: it shows the diff of every page that
  // would change, as --diff prints it, through `showChanges`; of the pages
  // of the list row `subject` alone when one is given. Undo puts back what
  // the last update or empty out of the tag file replaced (undo/undo_run.h).
  enum class Kind { Update, Empty, Check, Changes, Undo };
  // Starts a run over `doc`'s files (relative names from `tagFile`'s
  // folder) with a copy of its texts and list, planned on the run's thread
  // (run_plan.h). A job that may not run touches no page; why is said when
  // the run ends, after what else planning found. Undo puts back what the
  // last update or clear of `tagFile` replaced (undo_run.h), and says so
  // when there is nothing to undo. Returns whether a run
  // started; false, after an information box, while another run holds the
  // tag file, and false while another run of the window's is going.
  // `subject` is the one row of the list a Changes run covers (empty: the
  // whole list).
  bool Start(const TagDocument& doc, const std::string& tagFile, Kind kind,
             std::string subject = {});
  // Starts one run over every block of `docs` (loaded from `tagFiles`), as
  // a site command runs them: each page once, with the blocks of every tag
  // file that lists it. Every tag file is held for the run; false, as
  // above, when one of them is busy.
  bool StartSite(std::vector<TagDocument> docs, std::vector<std::string> tagFiles, Kind kind);
  bool Running() const { return running_; }
  // Stops the run after the file at hand. Safe on any thread.
  void Cancel();

  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
  // The progress window of the run going, if it has opened.
  ProgressWindow* Progress() const { return progress_; }
  // Whether the last run opened the progress window.
  bool ProgressShown() const { return progressShown_; }
  // Where Changes shows its diff, under a title that names what it covers.
  void SetChangesShower(std::function<void(const std::string&, const std::string&)> show) {
    showChanges_ = std::move(show);
  }
  // Called on the run's own thread before each file (index from 0). Lets
  // tests act at an exact point of the run.
  void SetFileStartingHook(std::function<void(std::size_t)> hook) { hook_ = std::move(hook); }

 signals:
  void runningChanged(bool running);
  // The run has ended and is about to show what it did (before the
  // report, before runningChanged).
  void ending();

 private:
  struct Work;
  class Observer;

  // Starts a run of `kind` over `docs` (a site's when `site`); `subject`
  // as for Start.
  bool Launch(std::vector<TagDocument> docs, std::vector<std::string> tagFiles, Kind kind,
              bool site, std::string subject);

  // Shows in the progress window the file the run is at now.
  void ShowPosition();
  void ShowProgress();
  void Finished();
  // The end of a Check or a Changes run, from what `work` gathered.
  void ShowCheck(Work& work);

  const RunContext context_;
  Notices& notices_;
  QPointer<QWidget> window_;
  std::chrono::milliseconds progressDelay_ = kProgressDelay;
  std::function<void(std::size_t)> hook_;
  std::function<void(const std::string&, const std::string&)> showChanges_;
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
