// The Working notice: a small window that closes itself 700 ms after it
// opens, shown after a batch action that asked for it.
#pragma once

#include <QDialog>

class QTimer;

namespace wexpan {

// Its label keeps the object name of the layout table (Label1).
class WorkingWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIntervalMs = 700;

  // The window with its caption; its timer runs from here on.
  explicit WorkingWindow(const QString& caption, QWidget* parent = nullptr);

 private:
  void CloseWhenDue();

  QTimer* timer_;
};

}  // namespace wexpan
