// Edit > Undo Update: the item that undoes the last update or empty out of
// the open tag file, or of a workspace's set of tag files, named for that
// run when the menu opens.
//
//   "Undo Update of 3,560 pages"     the last run was an update
//   "Undo Empty Out of 12 pages"     it emptied the blocks out
//   "Undo Update"                    (disabled) nothing is kept, no tag
//                                    file is open, or a run is going
//
// The item's text carries the access key U ("&Undo Update of ...").
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "undo/undo_run.h"

class QAction;
class QMenu;

namespace wexpan {

class RunController;

// The caption for the last run `last` (none: "Undo Update"), with the count
// grouped by thousands.
std::string UndoCaption(const std::optional<LastRun>& last);

class UndoRunItem : public QObject {
  Q_OBJECT

 public:
  // Adds the item to `menu`. `tagFiles` gives the set of tag files whose
  // last run it undoes (none: nothing to undo); `start` starts the undo
  // (RunController with Kind::Undo over that set), through the window's
  // command guard.
  UndoRunItem(QMenu* menu, FileSystem& fs, RunController& runs,
              std::function<std::vector<std::string>()> tagFiles, std::function<void()> start);
  // The same for one tag file ("" for a new document, which keeps nothing).
  UndoRunItem(QMenu* menu, FileSystem& fs, RunController& runs,
              std::function<std::string()> tagFile, std::function<void()> start);

  QAction* item() const { return item_; }
  // Names the item for the last run of the tag files, and enables it when
  // there is one to undo and no run is going.
  void Refresh();

 private:
  FileSystem& fs_;
  RunController& runs_;
  std::function<std::vector<std::string>()> tagFiles_;
  QAction* item_;
};

}  // namespace wexpan
