// Each page's state (site/page_states.h) found on a thread of its own, so
// that the window stays responsive over a big site; where the check is can
// be asked at any time, and the states come back on the window's thread.
// A check asked for while one goes stops that one and starts afresh.
#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document/tag_document.h"
#include "site/list_marks.h"
#include "site/page_states.h"
#include "storage/file_system.h"

namespace wexpan {

class StateChecker : public QObject {
  Q_OBJECT

 public:
  // Checks on `fs`, which must outlive it.
  explicit StateChecker(FileSystem& fs, QObject* parent = nullptr);
  // A check still going is stopped and waited for.
  ~StateChecker() override;

  // Checks the pages of `docs` (loaded from `tagFiles`), a site's run when
  // `site`; `checked` tells when it is done, with the marks of the rows of
  // the one document's list when it is not a site's.
  void Start(std::vector<TagDocument> docs, std::vector<std::string> tagFiles, bool site);
  bool Running() const { return running_; }
  // Pages checked so far of how many.
  std::pair<std::size_t, std::size_t> Position() const { return {done_, total_}; }

 signals:
  void checked(std::shared_ptr<const SiteStates> states,
               std::shared_ptr<const std::vector<ListRowMark>> rows);

 private:
  struct Request {
    std::vector<TagDocument> docs;
    std::vector<std::string> tagFiles;
    bool site = false;
  };
  class Progress;

  void Launch(Request request);
  void Finished();

  FileSystem& fs_;
  bool running_ = false;
  std::atomic<bool> cancel_{false};
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> total_{0};
  std::thread worker_;
  // Written by the thread, read once it is joined.
  std::shared_ptr<SiteStates> result_;
  std::shared_ptr<std::vector<ListRowMark>> rows_;
  std::optional<Request> next_;  // asked for while a check went
};

}  // namespace wexpan
