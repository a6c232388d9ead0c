// The main window: the tag document's tags, between text and file list for
// editing, the File, Run and Help menus, and the buttons that run the job
// over the listed files.
//
// The tag boxes and check boxes copy every edit into the document; the
// between text is read into it before each command (CommitEdits) or once
// typing pauses. With a master file the between text box shows the
// master's text and a label beside it says where it comes from. The list
// box shows the document's own list through a FileListModel. Which tag file
// the document belongs to and whether it has unsaved changes is the
// window's OpenDocument, set together with the caption by SetCurrentFile.
// The commands of the menus and buttons live in DocumentCommands and
// FileListCommands, which see the window only as a DocumentView; the menus
// are built from tables of captions and commands (main_window_menus.cpp).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/run_context.h"
#include "document/tag_document.h"
#include "qt_base/multi_line_text.h"
#include "qt_base/twips.h"
#include "ui/document_view.h"
#include "ui/open_document.h"
#include "ui/startup_window.h"
#include "window_runs/run_controller.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace wexpan {

class AdoptCommands;
class DocumentCommands;
class FileListCommands;
class MasterCommands;
class FileListModel;
class Notices;
class RecentFiles;
class StateChecker;
class WindowDialogs;

class MainWindow : public QMainWindow, public StartupWindow, public DocumentView {
  Q_OBJECT

 public:
  // Places of the controls that the logo centring and the tests use, in twips.
  static constexpr TwipsRect kClientArea{0, 0, 7872, 5028};
  static constexpr TwipsRect kLogoFrame{4920, 120, 2772, 972};

  // The window over `doc`; it speaks to the user through `notices` and
  // `dialogs`. All three must outlive it. Nothing is shown until the caller
  // shows the window.
  MainWindow(const RunContext& context, TagDocument& doc, Notices& notices, WindowDialogs& dialogs,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // The steps of the window while it opens (StartupWindow).
  void OpenNamedTagFile(const std::string& tagFile) override;
  void OpenNewDocument() override;
  void CentreLogo() override;
  // Shows the document as it now is in every control, with the first row of
  // the list selected: the start-up fills the document before the window
  // shows it.
  void ShowWholeDocument();

  // The view that the commands work through.
  const TagDocument& Document() const override { return doc_; }
  void ShowDocument(TagDocument doc) override;
  void SetTextSource(std::string textFrom, std::string text) override;
  const OpenDocument& CurrentFile() const override { return currentFile_; }
  void SetCurrentFile(const std::string& tagFile) override;
  void MarkChanged() override;
  void SetMasterText(std::optional<std::string> text) override;
  FileListModel& Files() override { return *files_; }
  std::vector<int> SelectedRows() const override;
  void SelectRow(int row) override;

  // The selected row of the list that comes first, or -1 when none is
  // selected. (The list's current row is not enough: it moves to the first
  // row whenever the list takes the focus, with nothing selected.)
  int SelectedRow() const;

  // What a window that holds this one as its part (the site workspace)
  // asks of it, each as the File menu's command does it: open `tagFile`
  // after the question about unsaved changes, save, and that question
  // alone (false: the user chose Cancel).
  void OpenTagFile(const std::string& tagFile);
  void SaveDocument();
  bool OfferToSaveChanges();

  // File > Open Site Folder asks for a folder and hands it to `open`; the
  // item is off until this is given.
  void SetSiteOpener(std::function<bool(const std::string&)> open);

  // The runs that the two run buttons start.
  RunController& Runs() const { return *runs_; }
  RecentFiles& Recent() const { return *recent_; }

  // Reads what the boxes hold and the document does not have yet (the
  // between text is read lazily). Every command runs after it.
  void CommitEdits();
  // The size and place the window had when it was last closed.
  void RestoreSettings();
  // Dropped files and folders join the list; a dropped tag file is opened.
  void DropUrls(const QList<QUrl>& urls);

 protected:
  // Unsaved changes may be saved first, or Cancel keeps the window open.
  // While a run goes, closing first asks whether to stop it; after Yes the
  // run stops, shows its report, and the window closes as above. A run
  // that ends while the question is open takes the question away, shows
  // its report, and the window closes as above.
  void closeEvent(QCloseEvent* event) override;
  // Coming back to the window, patterns count their matches again.
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Runs one command's work as one event (event_guard.h), after the boxes
  // were read into the document.
  void Command(const std::function<void()>& work);
  void BuildControls();
  void BuildMenus();
  void ConnectEvents();
  // Copies the document into the boxes and selects the first row.
  void ShowTexts();
  // Shows `text` in the between text box as the document's, not as an edit.
  void ShowBetweenText(const std::string& text);
  // The label, tooltip and menu items that say where the text comes from.
  void ShowTextSource();

  // Every edit marks the document changed.
  void TagStartEdited();
  void TagEndEdited();
  void SharedEndTagToggled();
  void FitLinksToggled();
  void BetweenTextEdited();
  // Remove, in its button and the list's menu, acts on a selection.
  void EnableRemove();
  // While a run goes, a second one cannot start.
  void EnableRuns(bool running);
  // Update and Empty Out ask first about a master's unsaved text
  // (TextToRun); Check runs with the text shown.
  void StartRun(RunController::Kind kind);
  // The change that an update would make to the selected row's pages (to
  // every listed page when no row is selected), as --diff gives it.
  void ShowChanges();
  // The list's count under its label ("3 files").
  void ShowFileCount();
  void OpenSiteFolder();
  // Checks the pages of the list as it now is, on a thread of its own, and
  // marks its rows with what they come to (list_marks.h).
  void CheckList();

  const RunContext context_;
  TagDocument& doc_;
  Notices& notices_;
  WindowDialogs& dialogs_;
  OpenDocument currentFile_;
  MultiLineText betweenText_;  // the bytes behind the between text box
  std::unique_ptr<DocumentCommands> documentCommands_;
  std::unique_ptr<FileListCommands> fileListCommands_;
  std::unique_ptr<MasterCommands> masterCommands_;
  std::unique_ptr<AdoptCommands> adoptCommands_;
  RunController* runs_ = nullptr;
  RecentFiles* recent_ = nullptr;
  QAction* removeItem_ = nullptr;
  QAction* keepTextItem_ = nullptr;
  std::vector<QAction*> runItems_;  // the Run menu's items, off while a run goes
  QAction* siteItem_ = nullptr;
  StateChecker* listChecker_ = nullptr;
  QTimer* listCheckTimer_ = nullptr;       // a pause after the list changed
  std::vector<std::string> checkedNames_;  // the list as the check at hand took it
  std::function<bool(const std::string&)> openSite_;
  QTimer* betweenTimer_ = nullptr;
  bool betweenStale_ = false;      // the between text box holds text the document does not
  bool closeAfterRun_ = false;     // the user closed the window and chose to stop the run
  bool askingToStop_ = false;      // the question whether to stop the run is open
  bool endedWhileAsking_ = false;  // and the run ended meanwhile

  // The controls, named in the layout table by their object names
  // (tbxTagStart, tbxTagEnd, chkSharedEndTag, tbxData, lblTextFrom,
  // lbxFilenames, chkFitLinks, cmdAdd, cmdRemove, UpdateFiles, ClearFiles,
  // Shape1, Image1).
  QLineEdit* tagStartBox_ = nullptr;
  QLineEdit* tagEndBox_ = nullptr;
  QCheckBox* sharedEndTagBox_ = nullptr;
  QPlainTextEdit* betweenBox_ = nullptr;
  QLabel* textFromLabel_ = nullptr;
  QLabel* fileCountLabel_ = nullptr;
  QCheckBox* fitLinksBox_ = nullptr;
  FileListModel* files_ = nullptr;
  QListView* fileListBox_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* updateButton_ = nullptr;
  QPushButton* emptyButton_ = nullptr;
  QFrame* logoFrame_ = nullptr;
  QLabel* logo_ = nullptr;
};

}  // namespace wexpan
