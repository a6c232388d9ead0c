// The About window: the program's name, version and icon, and an Ok button.
#pragma once

#include <QDialog>

namespace wexpan {

// Its controls keep the object names of the layout table (Label1 to Label3,
// Image1, cmdOk).
class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AboutWindow(QWidget* parent = nullptr);
};

}  // namespace wexpan
