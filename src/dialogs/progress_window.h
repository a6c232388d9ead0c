// The progress of a long run: files done of the total, the file at hand,
// and Cancel. Closing it or Escape is Cancel too: the run stops after the
// file at hand, and the window says so while the run finishes the files it
// had already prepared.
#pragma once

#include <QDialog>
#include <cstddef>

class QLabel;
class QProgressBar;
class QPushButton;

namespace wexpan {

class ProgressWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ProgressWindow(QWidget* parent = nullptr);

  // File `index` (from 0) of `total`, named `name`, is being worked on.
  void ShowFile(std::size_t index, std::size_t total, const QString& name);
  // The run was asked to stop at file `index` (from 0) of `total`, `name`.
  void ShowStopping(std::size_t index, std::size_t total, const QString& name);

  QLabel* count() const { return count_; }
  QLabel* fileName() const { return file_; }
  QPushButton* cancelButton() const { return cancel_; }

  void reject() override;

 signals:
  void cancelRequested();

 private:
  QLabel* count_;
  QLabel* file_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

}  // namespace wexpan
