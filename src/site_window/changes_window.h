// A page's change in a window of its own (ui/changes_view.h shows it):
// what the workspace's Show Changes opens.
#pragma once

#include <QDialog>
#include <string>

namespace wexpan {

class ChangesView;

class ChangesWindow : public QDialog {
  Q_OBJECT

 public:
  // `diff` as --diff prints it; `title` names the page; `unchanged` is
  // shown instead when the diff is empty (why the page would not change).
  ChangesWindow(const std::string& diff, const QString& title, const QString& unchanged,
                QWidget* parent = nullptr);

  // The diff's bytes as shown, for the tests.
  std::string Diff() const { return diff_; }
  ChangesView* text() const { return text_; }

 private:
  std::string diff_;
  ChangesView* text_;
};

}  // namespace wexpan
