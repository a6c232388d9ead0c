// The Add Pattern box: a pattern typed on one line, with what it matches
// shown under it as it is typed. The count walks the disk, so it is taken
// on a pool thread once typing pauses; a count that arrives after the text
// changed again is dropped.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QTimer;

namespace wexpan {

class PatternDialog : public QDialog {
  Q_OBJECT

 public:
  // `countText` says what the text typed matches (file_list_commands.h,
  // PatternCountText); it runs off the window's thread.
  PatternDialog(std::function<std::string(const std::string&)> countText,
                QWidget* parent = nullptr);

  QLineEdit* patternBox() const { return pattern_; }
  QLabel* countLabel() const { return count_; }

 private:
  void StartCount();
  void ShowCount(unsigned generation, const QString& text);

  std::function<std::string(const std::string&)> countText_;
  QLineEdit* pattern_;
  QLabel* count_;
  QTimer* pause_;
  unsigned generation_ = 0;
};

}  // namespace wexpan
