/*
 * Finds page states on a worker thread, one request at a time, and hands them back on the window's
 * thread. Launch resets the shared counters and result pointers, then the thread runs CheckPages
 * with a Progress observer that updates the atomic done_ and total_ counters and reads cancel_.
 * Finished, queued back to the window's thread, joins the worker and then either starts the
 * request kept in next_ or emits checked with the results. A Start that comes while a check is
 * going sets cancel_ and waits for that Finished.
 */
#include "window_runs/state_checker.h"

#include <utility>

namespace wexpan {

class StateChecker::Progress : public RunObserver {
 public:
  explicit Progress(StateChecker& checker) : checker_(checker) {}
  void FileStarting(std::size_t, std::size_t total, const std::string&) override {
    checker_.total_ = total;
  }
  void FileDone(const FileOutcome&) override { ++checker_.done_; }
  bool CancelRequested() override { return checker_.cancel_; }

 private:
  StateChecker& checker_;
};

StateChecker::StateChecker(FileSystem& fs, QObject* parent) : QObject(parent), fs_(fs) {}

StateChecker::~StateChecker() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void StateChecker::Start(std::vector<TagDocument> docs, std::vector<std::string> tagFiles,
                         bool site) {
  Request request{std::move(docs), std::move(tagFiles), site};
  // Only the newest request is kept: several Starts during one check overwrite next_, and the
  // cancelled check's results are never emitted.
  if (running_) {
    // What the check going would find is out of date already.
    next_ = std::move(request);
    cancel_ = true;
    return;
  }
  Launch(std::move(request));
}

void StateChecker::Launch(Request request) {
  running_ = true;
  cancel_ = false;
  done_ = 0;
  total_ = 0;
  result_.reset();
  rows_.reset();
  // Reached only when worker_ is not joinable (the first start, or from Finished after join);
  // assigning over a joinable std::thread calls std::terminate.
  worker_ = std::thread([this, request = std::move(request)] {
    Progress progress(*this);
    try {
      result_ = std::make_shared<SiteStates>(
          CheckPages(request.docs, request.tagFiles, request.site, fs_, progress));
      // Patterns are matched again here, off the window's thread.
      if (!request.site) {
        rows_ = std::make_shared<std::vector<ListRowMark>>(ListRowMarks(
            *result_, request.docs.front().files.names, request.tagFiles.front(), fs_));
      }
    } catch (const std::exception&) {
      // A check that cannot even be planned shows no states; the run says why.
      result_ = std::make_shared<SiteStates>();
      result_->plan.refused = true;
    }
    QMetaObject::invokeMethod(this, &StateChecker::Finished, Qt::QueuedConnection);
  });
}

void StateChecker::Finished() {
  worker_.join();
  running_ = false;
  if (next_) {
    Request request = std::move(*next_);
    next_.reset();
    Launch(std::move(request));
    return;
  }
  emit checked(std::move(result_), std::move(rows_));
}

}  // namespace wexpan
