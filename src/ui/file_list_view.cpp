#include "ui/file_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include "ui/file_list_model.h"

namespace wexpan {

namespace {

// Rows no wider than the view, so that the view elides them instead of
// growing a horizontal scroll bar. A row's mark stands at its right end,
// and its name is elided before it.
class ViewWideDelegate : public QStyledItemDelegate {
 public:
  ViewWideDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(qMin(size.width(), view_->viewport()->width()));
    return size;
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QString mark = index.data(FileListModel::kMarkRole).toString();
    if (mark.isEmpty()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const int margin = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const int markWidth = row.fontMetrics.horizontalAdvance(mark) + margin;
    const QRect markRect = row.rect.adjusted(row.rect.width() - markWidth, 0, -margin / 2, 0);
    row.text = row.fontMetrics.elidedText(row.text, Qt::ElideMiddle,
                                          qMax(0, row.rect.width() - markWidth - margin));
    view_->style()->drawControl(QStyle::CE_ItemViewItem, &row, painter, view_);
    painter->save();
    const bool selected = row.state & QStyle::State_Selected;
    painter->setPen(selected ? row.palette.color(QPalette::HighlightedText)
                    : index.data(Qt::ForegroundRole).isValid()
                        ? index.data(Qt::ForegroundRole).value<QColor>()
                        : row.palette.color(QPalette::PlaceholderText));
    painter->drawText(markRect, Qt::AlignRight | Qt::AlignVCenter, mark);
    painter->restore();
  }

 private:
  QListView* view_;
};

}  // namespace

FileListView::FileListView(QWidget* parent) : QListView(parent) {
  setItemDelegate(new ViewWideDelegate(this));
  setTextElideMode(Qt::ElideMiddle);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setResizeMode(QListView::Adjust);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setDropIndicatorShown(false);
}

namespace {

bool IsUndoKey(const QKeyEvent& key) { return key.matches(QKeySequence::Undo); }

bool IsRedoKey(const QKeyEvent& key) {
  return key.matches(QKeySequence::Redo) ||
         key.keyCombination() ==
             QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

}  // namespace

bool FileListView::event(QEvent* event) {
  // A window item on the same key (an undo of the last run) would otherwise
  // take it: with the focus here, the user means the list.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (state() != EditingState && (IsUndoKey(key) || IsRedoKey(key))) {
      event->accept();
      return true;
    }
  }
  return QListView::event(event);
}

void FileListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Delete)) {
    emit deletePressed();
    event->accept();
    return;
  }
  if (IsRedoKey(*event)) {
    emit redoPressed();
    event->accept();
    return;
  }
  if (IsUndoKey(*event)) {
    emit undoPressed();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void FileListView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (!hasFocus() || !model() || model()->rowCount(rootIndex()) > 0) return;
  QPainter painter(viewport());
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
  option.backgroundColor = palette().color(QPalette::Base);
  // Shown however the focus came, by key or by click: styles draw the frame
  // only for the keyboard otherwise.
  option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// The view repaints only the current row when the focus comes or goes, and
// an empty list has none.
void FileListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  viewport()->update();
}

void FileListView::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  viewport()->update();
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FileListView::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  emit urlsDropped(event->mimeData()->urls());
}

}  // namespace wexpan
