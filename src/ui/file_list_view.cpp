#include "ui/file_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyledItemDelegate>

namespace wexpan {

namespace {

// Rows no wider than the view, so that the view elides them instead of
// growing a horizontal scroll bar.
class ViewWideDelegate : public QStyledItemDelegate {
 public:
  ViewWideDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(qMin(size.width(), view_->viewport()->width()));
    return size;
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

void FileListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Delete)) {
    emit deletePressed();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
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
