/*
 * Presents the program's notices and window dialogs with Qt widgets. Boxes open over the main
 * window only while it is visible. Those shown during a run go through ExecUnlessInterrupted,
 * which skips or closes a box once Interrupted() reports true and records that in closedBySignal_.
 * AskYesNoCancel keeps the open question box in question_ so that WithdrawQuestion can dismiss it,
 * restoring any outer question afterwards. File dialogs remember the folder last chosen, and pages
 * open through a PageOpener: the desktop one unless another is set.
 */
#include "dialogs/qt_notices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QVBoxLayout>

#include "base/interruption.h"
#include "dialogs/about_window.h"
#include "dialogs/changes_view.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/help_file.h"
#include "dialogs/pattern_dialog.h"
#include "dialogs/report_dialog.h"
#include "dialogs/working_window.h"
#include "qt_base/text_codec.h"

namespace wexpan {

std::unique_ptr<QMessageBox> MakeMessageBox(BoxKind kind, const std::string& text, QWidget* owner) {
  auto box = std::make_unique<QMessageBox>(owner);
  box->setWindowTitle(QString::fromUtf8(BoxTitle(kind)));
  // File names may hold "<" or "&": the text is never read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQString(BoxLines(text)));
  switch (kind) {
    case BoxKind::Plain:
      box->setIcon(QMessageBox::NoIcon);
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case BoxKind::Error:
      box->setIcon(QMessageBox::Critical);
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case BoxKind::Info:
      box->setIcon(QMessageBox::Information);
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case BoxKind::Question:
      box->setIcon(QMessageBox::Question);
      // Yes is the default button, so Enter answers Yes.
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box->setDefaultButton(QMessageBox::Yes);
      // Escape and the close box answer Cancel: nothing is lost by either.
      box->setEscapeButton(QMessageBox::Cancel);
      break;
  }
  return box;
}

Answer ToAnswer(int button) {
  switch (button) {
    // Any other code lands on Cancel. That includes QDialog::Rejected, which ExecUnlessInterrupted
    // returns when it skips or closes a box.
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

int QtNotices::ExecUnlessInterrupted(QDialog& dialog) {
  // A box shown during a run waits between two files, never inside a
  // write: closing it lets the run stop where a console run would, with
  // nothing half-written, instead of waiting for a click that may never
  // come (cron, `timeout`).
  if (Interrupted()) {
    closedBySignal_ = true;
    return QDialog::Rejected;
  }
  // A negative value means there is nothing to watch, so the box is shown with no watch.
  const int notifier = InterruptionNotifier();
  if (notifier < 0) return dialog.exec();
  QSocketNotifier signalled(notifier, QSocketNotifier::Read);
  // The dialog is the connection's context, and the notifier on the stack lives until exec
  // returns.
  QObject::connect(&signalled, &QSocketNotifier::activated, &dialog, [&] {
    // The notifier is disabled on its first wake so it does not fire again and again. A wake while
    // Interrupted() is false leaves the box open.
    signalled.setEnabled(false);
    if (!Interrupted()) return;
    closedBySignal_ = true;
    dialog.reject();
  });
  return dialog.exec();
}

QWidget* QtNotices::Owner() const {
  // The QPointer is null once the window is destroyed. A hidden window gives no owner, so the box
  // stands alone.
  return window_ && window_->isVisible() ? window_.data() : nullptr;
}

void QtNotices::ShowMessage(BoxKind kind, const std::string& text) {
  ExecUnlessInterrupted(*MakeMessageBox(kind, text, Owner()));
}

Answer QtNotices::AskYesNoCancel(const std::string& text) {
  const std::unique_ptr<QMessageBox> box = MakeMessageBox(BoxKind::Question, text, Owner());
  // Any question already open is saved here and restored after exec. A question asked while
  // another waits therefore leaves question_ pointing at the outer one once the inner one returns.
  const QPointer<QMessageBox> outer = std::exchange(question_, box.get());
  const int button = ExecUnlessInterrupted(*box);
  question_ = outer;
  // closedBySignal_ is only ever set, never cleared, so after one interruption every later
  // question answers Cancel.
  return closedBySignal_ ? Answer::Cancel : ToAnswer(button);
}

void QtNotices::WithdrawQuestion() {
  // Hidden at once, so that what comes next does not open over it; its
  // exec returns Cancel once the boxes opened since have closed.
  if (question_) question_->done(QMessageBox::Cancel);
}

DialogChoice QtNotices::ShowFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(Owner());
  ConfigureFileDialog(dialog, request);
  // Before any dialog has been accepted, the dialog opens in the process's working folder.
  dialog.setDirectory(lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // An accepted dialog that selected no file is treated like Cancel, and the remembered folder is
  // not changed.
  if (chosen.isEmpty()) return std::nullopt;
  // This is the folder of the first chosen file, so a multi-file open still remembers one folder.
  lastFolder_ = QFileInfo(chosen.front()).absolutePath();
  std::vector<std::string> paths;
  // encodeName turns each name into the file system's local 8-bit encoding, which is the form the
  // returned byte strings take.
  for (const QString& path : chosen) paths.push_back(QFile::encodeName(path).toStdString());
  return paths;
}

void QtNotices::ShowHelp(HelpTopic topic) {
  const QStringList folders = HelpFolders(QCoreApplication::applicationDirPath());
  const QString name = QString::fromUtf8(kHelpFileName);
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(name);
    // The first folder, in HelpFolders' order, that holds the file wins. Later folders are not
    // tried even when the browser fails.
    if (!QFileInfo(path).isFile()) continue;
    if (!QDesktopServices::openUrl(HelpUrl(path, topic))) {
      ShowInfo("No web browser could open the help page " + QFile::encodeName(path).toStdString() +
               ".");
    }
    return;
  }
  std::string where;
  // Each folder starts a new CR LF line, the line break the box text uses elsewhere.
  for (const QString& folder : folders) where += "\r\n" + QFile::encodeName(folder).toStdString();
  ShowInfo("The help page " + std::string(kHelpFileName) +
           " was not found. It was looked for in:" + where);
}

void QtNotices::ShowWorking(const std::string& caption) {
  WorkingWindow working(ToQString(caption), Owner());
  ExecUnlessInterrupted(working);
}

void QtNotices::ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines) {
  ReportDialog report(summary, lines, opener_, Owner());
  ExecUnlessInterrupted(report);
}

void QtNotices::ShowTextReport(const std::string& heading, const std::string& text) {
  ReportDialog report(heading, text, Owner());
  ExecUnlessInterrupted(report);
}

void QtNotices::ShowChanges(const std::string& title, const std::string& diff) {
  QDialog dialog(Owner());
  dialog.setObjectName(QStringLiteral("Changes"));
  dialog.setWindowTitle(ToQString(title));
  auto* view = new ChangesView(&dialog);
  view->ShowDiff(diff);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(view, 1);
  layout->addWidget(buttons);
  dialog.resize(720, 480);
  // This window is not run through ExecUnlessInterrupted, so a signal does not close it.
  dialog.exec();
}

void QtNotices::OpenFile(const std::string& path) { opener_->Open(path); }

void QtNotices::ShowInFolder(const std::string& path) { opener_->ShowInFolder(path); }

void QtNotices::ShowAbout() {
  AboutWindow about(Owner());
  about.exec();
}

std::optional<std::string> QtNotices::AskPattern(
    const std::function<std::string(const std::string&)>& countText) {
  PatternDialog dialog(countText, Owner());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // OK with an empty box returns an empty string, not nothing.
  return ToBytes(dialog.patternBox()->text());
}

}  // namespace wexpan
