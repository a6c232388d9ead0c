// Edit > Undo Update: the item that undoes the last update or empty out of
// the open tag file, named for that run when the menu opens.
//
//   "Undo Update of 3,560 pages"     the last run was an update
//   "Undo Empty Out of 12 pages"     it emptied the blocks out
//   "Undo Update"                    (disabled) nothing is kept, no tag
//                                    file is open, or a run is going
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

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
  // Adds the item to `menu`. `tagFile` gives the open tag file ("" for a
  // new document); `start` starts the undo (RunController::Start with
  // Kind::Undo), through the window's command guard.
  UndoRunItem(QMenu* menu, FileSystem& fs, RunController& runs,
              std::function<std::string()> tagFile, std::function<void()> start);

  QAction* item() const { return item_; }
  // Names the item for the last run of the open tag file, and enables it
  // when there is one to undo and no run is going.
  void Refresh();

 private:
  FileSystem& fs_;
  RunController& runs_;
  std::function<std::string()> tagFile_;
  QAction* item_;
};

}  // namespace wexpan
