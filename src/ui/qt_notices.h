// The notices as the desktop shows them: message boxes, Qt's file dialogs,
// the web browser for the help, and the About and Working windows.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "engine/notices.h"

namespace wexpan {

// The message box styles, by the numbers the callers know them by.
enum class BoxStyle {
  Plain = 0,      // OK, no icon, title "Wexpan"
  Error = 10,     // error icon, OK, title "Wexpan error"
  Question = 35,  // question icon, Yes, No and Cancel, title "Wexpan"
  Info = 64,      // information icon, OK, title "Wexpan"
};

// The box for `text` in `style`, not yet shown. Its text is plain (never
// markup), its lines broken with a line feed where the text has CR LF.
std::unique_ptr<QMessageBox> MakeMessageBox(BoxStyle style, const std::string& text,
                                            QWidget* owner);

// What a question box's result means; anything but Yes or No is Cancel.
Answer ToAnswer(int button);

class QtNotices : public Notices {
 public:
  QtNotices() = default;

  // Boxes and dialogs open over `window` while it is shown (in a batch
  // action it never is, and they stand alone).
  void SetWindow(QWidget* window) { window_ = window; }

  void ShowInfo(const std::string& text) override;
  void ShowPlain(const std::string& text) override;
  void ShowError(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  std::vector<std::string> ShowOpenDialog(const FileDialogRequest& request) override;
  std::string ShowSaveDialog(const FileDialogRequest& request) override;
  // Opens the help page in the web browser; when it cannot be found or
  // opened, an information box says where it was looked for.
  void ShowHelpFile(HelpCommand command, const std::string& keyword) override;
  void ShowWorking(const std::string& caption) override;
  void ShowAbout() override;

 private:
  QWidget* Owner() const;
  std::vector<std::string> RunFileDialog(const FileDialogRequest& request, bool save);

  QPointer<QWidget> window_;
  // Each file dialog opens where the last one was left.
  QString lastFolder_;
};

}  // namespace wexpan
