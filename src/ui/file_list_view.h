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
  // Ctrl+Z, and Ctrl+Shift+Z (or the desktop's redo key): the list's own
  // undo and redo, taken before any shortcut of the window while the list
  // has the focus.
  void undoPressed();
  void redoPressed();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace wexpan
