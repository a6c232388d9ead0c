// A page's change as a diff, read only, its added lines green and its
// removed lines red: what Show Changes opens.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace wexpan {

class ChangesView : public QDialog {
  Q_OBJECT

 public:
  // `diff` as --diff prints it; `title` names the page; `unchanged` is
  // shown instead when the diff is empty (why the page would not change).
  ChangesView(const std::string& diff, const QString& title, const QString& unchanged,
              QWidget* parent = nullptr);

  // The diff's bytes as shown, for the tests.
  std::string Diff() const { return diff_; }
  QPlainTextEdit* text() const { return text_; }

 private:
  std::string diff_;
  QPlainTextEdit* text_;
};

}  // namespace wexpan
