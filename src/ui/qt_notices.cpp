/*
 * Puts the program's notices on screen with Qt. Message boxes are built by MakeMessageBox and run
 * modally, and ToAnswer turns a question box's result into an Answer. Every box and dialog takes
 * its owner from Owner, so it opens over the main window only while that window is visible and
 * stands alone otherwise. The open and save dialogs share RunFileDialog, which remembers in
 * lastFolder_ the folder of the last choice and reports a dismissed dialog as ErrCancelled. The
 * help page is looked for in the folders that HelpFolders gives and is opened in the web browser.
 */
#include "ui/qt_notices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "engine/error.h"
#include "ui/about_form.h"
#include "ui/file_dialogs.h"
#include "ui/help_file.h"
#include "ui/text_codec.h"
#include "ui/working_window.h"

namespace wexpan {

namespace {

// Messages break their lines with CR LF; a label wants a line feed alone.
QString BoxText(const std::string& text) {
  QString shown = ToQString(text);
  // For example "a\r\nb" becomes "a\nb"; a lone CR or LF is left as it is.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(BoxStyle style, const std::string& text,
                                            QWidget* owner) {
  auto box = std::make_unique<QMessageBox>(owner);
  // Only the Error style takes kErrorTitle; every other style takes kProgramTitle.
  box->setWindowTitle(QString::fromUtf8(style == BoxStyle::Error ? kErrorTitle : kProgramTitle));
  // File names may hold "<" or "&": the text is never read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(BoxText(text));
  switch (style) {
    case BoxStyle::Plain:
      box->setIcon(QMessageBox::NoIcon);
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case BoxStyle::Error:
      box->setIcon(QMessageBox::Critical);
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case BoxStyle::Info:
      box->setIcon(QMessageBox::Information);
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case BoxStyle::Question:
      box->setIcon(QMessageBox::Question);
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      // Yes is the default, so Enter answers Yes.
      box->setDefaultButton(QMessageBox::Yes);
      // Escape and the close box answer Cancel: nothing is lost by either.
      box->setEscapeButton(QMessageBox::Cancel);
      break;
  }
  return box;
}

Answer ToAnswer(int button) {
  // exec on a question box returns the standard button that was clicked; Yes and No map across,
  // and every other value, Cancel's included, gives Cancel.
  switch (button) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

QWidget* QtNotices::Owner() const {
  // The QPointer is null once the window is deleted, so a destroyed window is never used as owner,
  // and a hidden one is not used either.
  return window_ && window_->isVisible() ? window_.data() : nullptr;
}

void QtNotices::ShowInfo(const std::string& text) {
  MakeMessageBox(BoxStyle::Info, text, Owner())->exec();
}

void QtNotices::ShowPlain(const std::string& text) {
  MakeMessageBox(BoxStyle::Plain, text, Owner())->exec();
}

void QtNotices::ShowError(const std::string& text) {
  MakeMessageBox(BoxStyle::Error, text, Owner())->exec();
}

Answer QtNotices::AskYesNoCancel(const std::string& text) {
  return ToAnswer(MakeMessageBox(BoxStyle::Question, text, Owner())->exec());
}

std::vector<std::string> QtNotices::RunFileDialog(const FileDialogRequest& request, bool save) {
  QFileDialog dialog(Owner());
  ConfigureFileDialog(dialog, request, save ? DialogKind::Save : DialogKind::Open);
  // The first dialog opens in the current working folder, and each later one in the folder of the
  // last file chosen.
  dialog.setDirectory(lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_);
  // A dismissed dialog and an accepted one with no selection are both reported through Raise as
  // ErrCancelled.
  if (dialog.exec() != QDialog::Accepted) Raise(ErrCancelled, "", "");
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) Raise(ErrCancelled, "", "");
  // Only the folder of the first chosen file is remembered.
  lastFolder_ = QFileInfo(chosen.front()).absolutePath();
  std::vector<std::string> paths;
  // encodeName gives each path in the local file name encoding, as the std::string names the
  // engine takes.
  for (const QString& path : chosen) paths.push_back(QFile::encodeName(path).toStdString());
  return paths;
}

std::vector<std::string> QtNotices::ShowOpenDialog(const FileDialogRequest& request) {
  return RunFileDialog(request, false);
}

std::string QtNotices::ShowSaveDialog(const FileDialogRequest& request) {
  return RunFileDialog(request, true).front();
}

void QtNotices::ShowHelpFile(HelpCommand command, const std::string&) {
  const QStringList folders = HelpFolders(QCoreApplication::applicationDirPath());
  const QString name = QString::fromUtf8(kHelpFileName);
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(name);
    // The first folder that holds the file wins; if the browser then fails to open it, an
    // information box is shown and no later folder is tried.
    if (!QFileInfo(path).isFile()) continue;
    if (!QDesktopServices::openUrl(HelpUrl(path, command))) {
      ShowInfo("No web browser could open the help page " + QFile::encodeName(path).toStdString() +
               ".");
    }
    return;
  }
  std::string where;
  // Each folder searched goes on a line of its own, after CR LF, which BoxText turns into line
  // feeds.
  for (const QString& folder : folders) where += "\r\n" + QFile::encodeName(folder).toStdString();
  ShowInfo("The help page " + std::string(kHelpFileName) +
           " was not found. It was looked for in:" + where);
}

void QtNotices::ShowWorking(const std::string& caption) {
  // exec blocks until the Working window closes itself on its timer.
  Working working(ToQString(caption), Owner());
  working.exec();
}

void QtNotices::ShowAbout() {
  AboutForm about(Owner());
  about.exec();
}

}  // namespace wexpan
