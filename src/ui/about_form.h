// The About window: the program's name, version and icon, and an Ok button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace wexpan {

class AboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit AboutForm(QWidget* parent = nullptr);

 private:
  QLabel* Label1_;
  QLabel* Label2_;
  QLabel* Label3_;
  QLabel* Image1_;
  QPushButton* cmdOk_;
};

}  // namespace wexpan
