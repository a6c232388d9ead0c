// The one way the program speaks to its user.
//
// Message boxes, file dialogs, the help viewer and the modal windows are all
// reached through Notices, so the core runs without a display and tests can
// script every answer. Three implementations exist: the Qt one (message
// boxes), the terminal one (standard error) and the scripted one in tests.
#pragma once

#include <string>
#include <vector>

namespace wexpan {

// Titles of the message boxes.
inline constexpr const char* kProgramTitle = "Wexpan";
inline constexpr const char* kErrorTitle = "Wexpan error";

// What AskYesNoCancel answers; the values are the buttons' numbers.
enum class Answer { Yes = 6, No = 7, Cancel = 2 };

// Flag bits of the file dialogs.
inline constexpr int kFlagOverwritePrompt = 2;
inline constexpr int kFlagHideReadOnly = 4;
inline constexpr int kFlagAllowMultiSelect = 512;
inline constexpr int kFlagPathMustExist = 2048;
inline constexpr int kFlagFileMustExist = 4096;
inline constexpr int kFlagExplorer = 0x80000;

// What a caller asks of a file dialog.
struct FileDialogRequest {
  std::string Title;
  // Label and pattern pairs joined by "|", e.g. "All Files (*.*)|*.*|TAG Files (*.tag)|*.TAG".
  std::string Filter;
  int FilterIndex = 2;  // counted from 1: the pair selected when the dialog opens
  int Flags = 0;        // DialogFlags plus the caller's own bits
};

// The help viewer's two commands.
enum class HelpCommand { Contents = 3, Keyword = 257 };

class Notices {
 public:
  virtual ~Notices() = default;

  // Information box: information icon, OK, title "Wexpan".
  virtual void ShowInfo(const std::string& text) = 0;
  // Plain box: no icon, OK, title "Wexpan".
  virtual void ShowPlain(const std::string& text) = 0;
  // Error box: error icon, OK, title "Wexpan error".
  virtual void ShowError(const std::string& text) = 0;
  // Question box with Yes, No and Cancel, title "Wexpan". Closing it is Cancel.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;

  // File-open dialog. Returns the chosen files as full paths: one, or several
  // when the request has kFlagAllowMultiSelect. Throws ErrCancelled on Cancel.
  virtual std::vector<std::string> ShowOpenDialog(const FileDialogRequest& request) = 0;
  // File-save dialog. Returns the chosen full path. Throws ErrCancelled on Cancel.
  virtual std::string ShowSaveDialog(const FileDialogRequest& request) = 0;

  // Hands the help file to the viewer at its contents or its keyword search;
  // nothing comes back.
  virtual void ShowHelpFile(HelpCommand command, const std::string& keyword) = 0;

  // The Working notice: shows `caption` and returns once it has closed itself.
  virtual void ShowWorking(const std::string& caption) = 0;

  // The About window, modal: returns when the user has closed it.
  virtual void ShowAbout() = 0;
};

}  // namespace wexpan
