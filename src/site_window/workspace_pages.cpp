// The workspace's tables of blocks and pages, filled from the states, and
// the commands on the selected page.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTableWidget>
#include <algorithm>

#include "base/error.h"
#include "dialogs/page_opener.h"
#include "qt_base/text_codec.h"
#include "site/notices.h"
#include "site/page_states.h"
#include "site_window/changes_window.h"
#include "site_window/workspace_window.h"
#include "storage/page_location.h"
#include "ui/event_guard.h"

namespace wexpan {

namespace {

// The colour a state is shown in: problems red, pages that cannot take
// their change orange, changes blue, pages the run passes by grey.
QColor StateColour(PageState state) {
  // Up-to-date gets an invalid colour, and Cell then leaves the table's default text colour.
  switch (state) {
    case PageState::Broken:
    case PageState::Missing:
    case PageState::Failed:
      return QColor(0xcf, 0x22, 0x2e);
    case PageState::Locked:
    case PageState::NotWritable:
      return QColor(0xbc, 0x4c, 0x00);
    case PageState::WillChange:
      return QColor(0x09, 0x69, 0xda);
    case PageState::NoBlock:
    case PageState::LeftOut:
    case PageState::NotChecked:
      return QColor(0x6e, 0x77, 0x81);
    case PageState::UpToDate:
      break;
  }
  return QColor();
}

// "1 page", "3 pages".
QString Count(std::size_t n, const char* word) {
  // n = 1 gives "1 page"; n = 3 gives "3 pages".
  return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
}

QTableWidgetItem* Cell(const QString& text, PageState state) {
  auto* item = new QTableWidgetItem(text);
  // Colours the text only when the state has a colour of its own.
  if (const QColor colour = StateColour(state); colour.isValid()) item->setForeground(colour);
  return item;
}

QString StateText(const PageStatus& page) {
  QString text = QString::fromUtf8(PageStateWord(page.state));
  if (page.state == PageState::Broken && page.line > 0) {
    text += QStringLiteral(" (line %1)").arg(page.line);
  }
  return text;
}

// How many of the block's pages have each state but up to date, the
// worst first: "1 broken, 3 will change"; "up to date" when that is all.
QString BlockStateText(const BlockStatus& block) {
  QString counts;
  // The states are walked in enum order, so the order of the enum sets the order of the words.
  for (std::size_t s = 0; s < kPageStates; ++s) {
    const auto state = static_cast<PageState>(s);
    if (state == PageState::UpToDate || block.counts[s] == 0) continue;
    if (!counts.isEmpty()) counts += QStringLiteral(", ");
    counts += QStringLiteral("%1 %2").arg(block.counts[s]).arg(PageStateWord(state));
  }
  // When every page is up to date, or no page is counted, the block's own state word is shown.
  return counts.isEmpty() ? QString::fromUtf8(PageStateWord(block.state)) : counts;
}

}  // namespace

void WorkspaceWindow::FillBlocks() {
  // Signals are blocked while the rows are refilled, so resetting items and the selection does not
  // run BlockSelected and reopen a tag file in the form.
  const QSignalBlocker quiet(blocksTable_);
  const int selected = blocksTable_->currentRow();
  blocksTable_->setRowCount(static_cast<int>(tagFiles_.size()));
  for (std::size_t i = 0; i < tagFiles_.size(); ++i) {
    const int row = static_cast<int>(i);
    // Before a check arrives, or for a tag file past the end of the checked blocks, the row shows
    // "..." and "checking..." in the not-checked colour.
    const BlockStatus* block =
        states_ && i < states_->blocks.size() ? &states_->blocks[i] : nullptr;
    const PageState state = block ? block->state : PageState::NotChecked;
    auto* name = Cell(ToQString(BaseOf(tagFiles_[i])), state);
    name->setToolTip(ToQString(tagFiles_[i]));
    blocksTable_->setItem(row, 0, name);
    blocksTable_->setItem(
        row, 1,
        Cell(block ? QString::number(block->pages) : QStringLiteral("..."), PageState::UpToDate));
    auto* stateCell = Cell(block ? BlockStateText(*block) : QStringLiteral("checking..."), state);
    stateCell->setToolTip(stateCell->text());
    blocksTable_->setItem(row, 2, stateCell);
  }
  blocksTable_->resizeColumnsToContents();
  // The previous selection is put back by row number.
  if (selected >= 0) blocksTable_->selectRow(selected);
}

void WorkspaceWindow::FillPages() {
  // Sorting is off while the rows are filled, so that setItem does not move rows halfway through.
  // Turning it back on sorts by the current indicator.
  pagesTable_->setSortingEnabled(false);
  const std::vector<PageStatus> none;
  const std::vector<PageStatus>& pages = states_ ? states_->pages : none;
  pagesTable_->setRowCount(static_cast<int>(pages.size()));
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const PageStatus& page = pages[k];
    const int row = static_cast<int>(k);
    auto* name = Cell(ToQString(page.name), page.state);
    // The row's page, whatever order the table is sorted in.
    name->setData(Qt::UserRole, static_cast<qulonglong>(k));
    name->setToolTip(ToQString(page.path));
    pagesTable_->setItem(row, 0, name);
    pagesTable_->setItem(row, 1, Cell(StateText(page), page.state));
    QString blocks;
    // Each entry in tagFiles is an index into tagFiles_, shown by its base name.
    for (const std::size_t i : page.tagFiles) {
      if (!blocks.isEmpty()) blocks += QStringLiteral(", ");
      blocks += ToQString(BaseOf(tagFiles_.at(i)));
    }
    pagesTable_->setItem(row, 2, Cell(blocks, PageState::UpToDate));
    QString detail = ToQString(page.detail);
    detail.replace(QLatin1Char('\n'), QStringLiteral("; "));
    // Only when there is no detail, and the tag files that change the page differ from those that
    // hold its blocks: "changed by a.tag c.tag".
    if (detail.isEmpty() && !page.changedBy.empty() && page.changedBy != page.tagFiles) {
      detail = QStringLiteral("changed by");
      for (const std::size_t i : page.changedBy) {
        detail += QLatin1Char(' ') + ToQString(BaseOf(tagFiles_.at(i)));
      }
    }
    auto* detailCell = Cell(detail, page.state);
    // The tooltip keeps the detail with its line breaks, where the cell has them replaced by "; ".
    detailCell->setToolTip(ToQString(page.detail));
    pagesTable_->setItem(row, 3, detailCell);
  }
  pagesTable_->resizeColumnsToContents();
  pagesTable_->setSortingEnabled(true);
  // The block filter is applied again to the new rows.
  FilterPages();
}

void WorkspaceWindow::FilterPages() {
  const int block = blocksTable_->currentRow();
  // Filtering applies only while the box is checked and a block row is selected.
  const bool only = onlyBlockBox_->isChecked() && block >= 0;
  for (int row = 0; row < pagesTable_->rowCount(); ++row) {
    // Rows are matched to pages through the index stored in column 0, so the filter holds in any
    // sort order. With no states FillPages leaves no rows, so states_ is not read.
    const std::size_t k = pagesTable_->item(row, 0)->data(Qt::UserRole).toULongLong();
    const std::vector<std::size_t>& blocks = states_->pages.at(k).tagFiles;
    // Block row numbers match the indexes in tagFiles_ because FillBlocks fills the rows in that
    // order.
    pagesTable_->setRowHidden(
        row, only && std::find(blocks.begin(), blocks.end(), static_cast<std::size_t>(block)) ==
                         blocks.end());
  }
}

QString WorkspaceWindow::SummaryText() const {
  // Empty until the first check has finished.
  if (!states_) return {};
  // A refused plan shows its reasons instead of the counts.
  if (states_->plan.refused) {
    QString said = QStringLiteral("The run may not go:");
    for (const ReportLine& line : states_->plan.said)
      said += QLatin1Char(' ') + ToQString(line.text);
    return said;
  }
  std::size_t listed = 0;
  std::array<std::size_t, kPageStates> counts{};
  for (const PageStatus& page : states_->pages) {
    ++counts[static_cast<std::size_t>(page.state)];
    // Left-out pages are not counted as listed: 10 pages with 2 left out give "8 pages".
    listed += page.state != PageState::LeftOut;
  }
  QString text = Count(listed, "page") + QStringLiteral(", ") + Count(tagFiles_.size(), "block") +
                 QStringLiteral(": ") + Count(states_->PagesChanging(), "page") +
                 QStringLiteral(" of ") + Count(states_->BlocksChanging(), "block") +
                 QStringLiteral(" would change");
  // Only these states are added, in this order. Up-to-date, will-change and no-block pages are not
  // added; the pages that would change are already in the counts before.
  for (const PageState state :
       {PageState::Broken, PageState::Missing, PageState::Failed, PageState::Locked,
        PageState::NotWritable, PageState::LeftOut, PageState::NotChecked}) {
    if (const std::size_t n = counts[static_cast<std::size_t>(state)]) {
      text += QStringLiteral(", %1 %2").arg(n).arg(PageStateWord(state));
    }
  }
  return text;
}

const PageStatus* WorkspaceWindow::SelectedPage() const {
  // Nothing is selected before the first check or when no row is picked.
  const QList<QTableWidgetItem*> items = pagesTable_->selectedItems();
  if (!states_ || items.isEmpty()) return nullptr;
  // The page is found through column 0 of the selected row, whatever column was clicked and
  // however the table is sorted.
  const QTableWidgetItem* name = pagesTable_->item(items.front()->row(), 0);
  const std::size_t k = name->data(Qt::UserRole).toULongLong();
  // An index past the current pages gives null rather than a page.
  return k < states_->pages.size() ? &states_->pages[k] : nullptr;
}

bool WorkspaceWindow::SelectPage(const std::string& name) {
  for (int row = 0; row < pagesTable_->rowCount(); ++row) {
    // Compares column 0's text as bytes, and the first row that matches is selected.
    if (ToBytes(pagesTable_->item(row, 0)->text()) == name) {
      pagesTable_->selectRow(row);
      return true;
    }
  }
  return false;
}

void WorkspaceWindow::ShowChanges() {
  const PageStatus* page = SelectedPage();
  // With no page selected and no check yet, nothing is shown at all.
  if (!page) {
    // With no page at hand, the whole site's count is the answer.
    if (states_) notices_.ShowInfo(ToBytes(SummaryText()) + ".");
    return;
  }
  std::string diff;
  bool made = false;
  // A failure to build the diff is shown as an error naming the page; made then stays false and no
  // window opens.
  RunEvent(notices_, [&] {
    try {
      diff = PageChange(*states_, *page);
      made = true;
    } catch (const std::exception&) {
      notices_.ShowError(ErrorText(CurrentFailure("Diff")) + " in file: " + ShownName(page->name));
    }
  });
  if (!made) return;
  // Only one changes window is open at a time: the previous one is closed first.
  if (changes_) changes_->close();
  QString unchanged =
      QStringLiteral("The page would not change: ") + StateText(*page) + QLatin1Char('.');
  if (!page->detail.empty()) unchanged += QStringLiteral("\n\n") + ToQString(page->detail);
  // The unchanged text is shown only when the diff is empty.
  changes_ = new ChangesWindow(diff, QStringLiteral("Changes to ") + ToQString(page->name),
                               unchanged, this);
  changes_->setAttribute(Qt::WA_DeleteOnClose);
  // Clears the pointer when the window is deleted on close, so a closed window is never closed
  // again.
  connect(changes_, &QObject::destroyed, this, [this] { changes_ = nullptr; });
  changes_->show();
}

void WorkspaceWindow::OpenPage() {
  // The opener, the clipboard copy below and Show in Folder all act on the selected page, and do
  // nothing when none is selected.
  if (const PageStatus* page = SelectedPage()) opener_.Open(page->path);
}

void WorkspaceWindow::ShowPageInFolder() {
  if (const PageStatus* page = SelectedPage()) opener_.ShowInFolder(page->path);
}

void WorkspaceWindow::CopyPagePath() {
  if (const PageStatus* page = SelectedPage()) {
    QApplication::clipboard()->setText(ToQString(page->path));
  }
}

}  // namespace wexpan
