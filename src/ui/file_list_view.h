// lbxFilenames: the list box of the file list. Long names are elided in the
// middle (the whole name is the row's tooltip) rather than pushed out of
// view by a horizontal scroll bar; files and folders dropped on it are
// handed to the window. An empty list that has the focus shows it with a
// focus frame, since it has no row to show it on.
#pragma once

#include <QList>
#include <QListView>
#include <QUrl>

namespace wexpan {

class FileListView : public QListView {
  Q_OBJECT

 public:
  explicit FileListView(QWidget* parent = nullptr);

 signals:
  void urlsDropped(const QList<QUrl>& urls);
  // The Delete key, to remove the selected rows.
  void deletePressed();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace wexpan
