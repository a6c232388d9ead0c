// The Working notice: a small window that closes itself 700 ms after it
// opens, shown after a batch action that asked for it.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace wexpan {

class Working : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIntervalMs = 700;

  // The window with its caption; its timer runs from here on.
  explicit Working(const QString& caption, QWidget* parent = nullptr);

 private:
  void Timer1Timer();

  QLabel* Label1_;
  QTimer* Timer1_;
};

}  // namespace wexpan
