/*
 * Keeps the Edit menu's undo item current. UndoCaption words it from the last run recorded for the
 * tag file, and Refresh reads that record each time the menu opens and each time a run starts or
 * ends.
 */
#include "ui/undo_run_item.h"

#include <QAction>
#include <QMenu>

#include "ui/run_controller.h"
#include "ui/text_codec.h"

namespace wexpan {

std::string UndoCaption(const std::optional<LastRun>& last) {
  if (!last) return "Undo Update";
  const std::string digits = std::to_string(last->pages);
  std::string count;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Example: 3560 gives "3560"; at index 1 three digits remain, so a comma goes before it,
    // giving "3,560".
    if (i > 0 && (digits.size() - i) % 3 == 0) count += ',';
    count += digits[i];
  }
  // A count of 1 reads "page", any other count "pages".
  return std::string(last->clear ? "Undo Empty Out of " : "Undo Update of ") + count +
         (last->pages == 1 ? " page" : " pages");
}

UndoRunItem::UndoRunItem(QMenu* menu, FileSystem& fs, RunController& runs,
                         std::function<std::string()> tagFile, std::function<void()> start)
    : QObject(menu), fs_(fs), runs_(runs), tagFile_(std::move(tagFile)) {
  item_ = menu->addAction(ToQString(UndoCaption(std::nullopt)));
  item_->setObjectName(QStringLiteral("mnuEditUndoRun"));
  item_->setEnabled(false);
  connect(item_, &QAction::triggered, this, [start = std::move(start)] { start(); });
  // The record is looked at when the menu opens: another program's run
  // (cron's, the command line's) may have made one since.
  connect(menu, &QMenu::aboutToShow, this, &UndoRunItem::Refresh);
  connect(&runs_, &RunController::runningChanged, this, &UndoRunItem::Refresh);
}

void UndoRunItem::Refresh() {
  const std::string tagFile = tagFile_();
  // A new document, with no tag file, never looks for a record.
  const std::optional<LastRun> last = tagFile.empty() ? std::nullopt : FindLastRun(fs_, {tagFile});
  item_->setText(ToQString(UndoCaption(last)));
  // It is disabled while a run goes; the runningChanged connection refreshes it again when the run
  // ends.
  item_->setEnabled(last.has_value() && !runs_.Running());
}

}  // namespace wexpan
