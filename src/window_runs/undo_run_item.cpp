/*
 * Builds the caption of the Undo item from the kind and page count of the last run and keeps the
 * menu item up to date. Refresh reads the record again each time the menu opens and each time the
 * controller's running state changes. The item's text is disabled "Undo Update" until a run is
 * found.
 */
#include "window_runs/undo_run_item.h"

#include <QAction>
#include <QMenu>

#include "qt_base/text_codec.h"
#include "window_runs/run_controller.h"

namespace wexpan {

std::string UndoCaption(const std::optional<LastRun>& last) {
  if (!last) return "Undo Update";
  const std::string digits = std::to_string(last->pages);
  std::string count;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The count is grouped by thousands: for 3560 the digits are "3560", and at i = 1 the 3 digits
    // left put a comma before the 5, giving "3,560"; 12 and 0 get no comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) count += ',';
    count += digits[i];
  }
  // Only exactly one page takes the singular, so 0 reads "0 pages".
  return std::string(last->clear ? "Undo Empty Out of " : "Undo Update of ") + count +
         (last->pages == 1 ? " page" : " pages");
}

namespace {

QString ItemText(const std::optional<LastRun>& last) {
  return QLatin1Char('&') + ToQString(UndoCaption(last));
}

}  // namespace

UndoRunItem::UndoRunItem(QMenu* menu, FileSystem& fs, RunController& runs,
                         std::function<std::vector<std::string>()> tagFiles,
                         std::function<void()> start)
    : QObject(menu), fs_(fs), runs_(runs), tagFiles_(std::move(tagFiles)) {
  item_ = menu->addAction(ItemText(std::nullopt));
  item_->setObjectName(QStringLiteral("mnuEditUndoRun"));
  item_->setEnabled(false);
  connect(item_, &QAction::triggered, this, [start = std::move(start)] { start(); });
  // The record is looked at when the menu opens: another program's run
  // (cron's, the command line's) may have made one since.
  connect(menu, &QMenu::aboutToShow, this, &UndoRunItem::Refresh);
  connect(&runs_, &RunController::runningChanged, this, &UndoRunItem::Refresh);
}

UndoRunItem::UndoRunItem(QMenu* menu, FileSystem& fs, RunController& runs,
                         std::function<std::string()> tagFile, std::function<void()> start)
    : UndoRunItem(
          menu, fs, runs,
          [tagFile = std::move(tagFile)] {
            std::string named = tagFile();
            // A new document's empty name gives an empty list, so Refresh never calls FindLastRun
            // for it.
            return named.empty() ? std::vector<std::string>{}
                                 : std::vector<std::string>{std::move(named)};
          },
          std::move(start)) {}

void UndoRunItem::Refresh() {
  const std::vector<std::string> tagFiles = tagFiles_();
  const std::optional<LastRun> last = tagFiles.empty() ? std::nullopt : FindLastRun(fs_, tagFiles);
  item_->setText(ItemText(last));
  // It is disabled while a run is going; runningChanged(false) calls Refresh again, so it can be
  // enabled once the run ends.
  item_->setEnabled(last.has_value() && !runs_.Running());
}

}  // namespace wexpan
