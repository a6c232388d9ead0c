// The notices and the window's dialogs as the desktop shows them: message
// boxes, Qt's file dialogs, the web browser for the help, and the About and
// Working windows.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "dialogs/page_opener.h"
#include "dialogs/window_dialogs.h"
#include "site/notices.h"

namespace wexpan {

// The box of `kind` for `text`, not yet shown. Its text is plain (never
// markup), its lines broken with a line feed where the text has CR LF.
std::unique_ptr<QMessageBox> MakeMessageBox(BoxKind kind, const std::string& text, QWidget* owner);

// What a question box's result means; anything but Yes or No is Cancel.
Answer ToAnswer(int button);

class QtNotices : public Notices, public WindowDialogs {
 public:
  QtNotices() = default;

  // Boxes and dialogs open over `window` while it is shown (in a batch
  // action it never is, and they stand alone).
  void SetWindow(QWidget* window) { window_ = window; }
  // The report's lines open their pages through `opener` (the desktop's
  // until one is given); it must outlive the notices.
  void SetPageOpener(PageOpener* opener) { opener_ = opener; }

  void ShowMessage(BoxKind kind, const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  void WithdrawQuestion() override;
  // Each dialog opens in the folder the last one was left in.
  DialogChoice ShowFileDialog(const FileDialogRequest& request) override;
  // Opens the help page in the web browser; when it cannot be found or
  // opened, an information box says where it was looked for.
  void ShowHelp(HelpTopic topic) override;
  void ShowWorking(const std::string& caption) override;
  void ShowAbout() override;
  // The Add Pattern box (pattern_dialog.h).
  std::optional<std::string> AskPattern(
      const std::function<std::string(const std::string&)>& countText) override;
  // In the report window (report_dialog.h), in a fixed-pitch font.
  void ShowTextReport(const std::string& heading, const std::string& text) override;
  // The diff in a window of its own (changes_view.h).
  void ShowChanges(const std::string& title, const std::string& diff) override;
  // Through the page opener (page_opener.h).
  void OpenFile(const std::string& path) override;
  void ShowInFolder(const std::string& path) override;
  // A run's problems are shown in one report window (report_dialog.h).
  bool GathersRunReports() const override { return true; }
  void ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines) override;

  // True once a SIGINT, SIGTERM or SIGHUP caught during a run closed a box,
  // or kept one from showing: the boxes of a run (messages, questions, the
  // Working window, the report) never wait past such a signal, and a
  // question is then answered Cancel.
  bool ClosedBySignal() const { return closedBySignal_; }

 private:
  QWidget* Owner() const;
  int ExecUnlessInterrupted(QDialog& dialog);
  bool closedBySignal_ = false;
  QPointer<QWidget> window_;
  QPointer<QMessageBox> question_;  // the question box open now
  QString lastFolder_;
  std::unique_ptr<PageOpener> ownOpener_ = std::make_unique<DesktopPageOpener>(*this);
  PageOpener* opener_ = ownOpener_.get();
};

}  // namespace wexpan
