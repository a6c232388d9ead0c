// How the main window's controls take the room gained when the window is
// made larger than its layout table, which is its default and its smallest
// size: each control keeps its table place at that size and moves or grows
// by set shares of the extra width and height.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

class QWidget;

namespace wexpan {

// Shares of the extra width (x) and height (y), 0 to 1.
struct Stretch {
  double moveX = 0;
  double moveY = 0;
  double growX = 0;
  double growY = 0;
};

class StretchLayout : public QObject {
 public:
  // Follows the size of `area`; its present size is the table size.
  explicit StretchLayout(QWidget* area);

  // `control` keeps its present geometry at the table size.
  void Add(QWidget* control, Stretch stretch);
  // `work` runs after each placing, for what is placed relative to the
  // controls (the logo in its frame).
  void AfterApply(std::function<void()> work) { after_ = std::move(work); }
  // Places every control for the area's present size.
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* control;
    QRect table;
    Stretch stretch;
  };
  QWidget* area_;
  QSize table_;
  std::vector<Entry> entries_;
  std::function<void()> after_;
};

}  // namespace wexpan
