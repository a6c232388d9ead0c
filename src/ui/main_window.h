// tgform, the main window: the tag document's tags, between text and file
// list for editing, the File and Help menus, and the buttons that run the
// batch over the listed files.
//
// The tag boxes copy every edit into the document; the between text is read
// into it when a command needs it (CommitEdits) or once typing pauses. The
// list box shows the document's own list through a FileListModel. Which
// tag file the document belongs to and whether it has unsaved changes is
// the window's OpenDocument, set together with the caption by
// SetCurrentFile. The menus are built from a table of captions and
// commands (main_window_commands.cpp).
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "document/tag_document.h"
#include "startup/startup.h"
#include "ui/multi_line_text.h"
#include "ui/open_document.h"
#include "ui/twips.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace wexpan {

class DocumentCommands;
class FileListCommands;
class FileListModel;
class Notices;
class RecentFiles;
class RunController;

class tgform : public QMainWindow, public StartupWindow {
  Q_OBJECT

 public:
  // Places of the controls that the logo centring and the tests use, in twips.
  static constexpr TwipsRect kClientArea{0, 0, 7872, 5028};
  static constexpr TwipsRect kShape1{4920, 120, 2772, 972};

  // The window over `doc`; it speaks to the user through `notices`. Both
  // must outlive it. Nothing is shown until the caller shows the window.
  tgform(TagDocument& doc, Notices& notices, QWidget* parent = nullptr);
  ~tgform() override;

  // The steps the start-up runs.
  void OpenNamedTagFile(const std::string& tagFile) override;
  void OpenNewDocument() override;
  void CentreLogo() override;
  void UpdateVis() override;

  // The one place where the document takes a tag file (empty: none, it is
  // new), is marked as matching it, and the caption follows. Callers show
  // the document first: showing it marks it changed.
  void SetCurrentFile(const std::string& tagFile);
  const OpenDocument& CurrentFile() const { return currentFile_; }
  // Marks the document as holding unsaved changes; the caption shows it.
  void MarkChanged() {
    currentFile_.MarkChanged();
    setWindowModified(true);
  }

  QLineEdit* tbxTagStart() const { return tbxTagStart_; }
  QLineEdit* tbxTagEnd() const { return tbxTagEnd_; }
  QCheckBox* chkSharedEndTag() const { return chkSharedEndTag_; }
  QPlainTextEdit* tbxData() const { return tbxData_; }
  QListView* lbxFilenames() const { return lbxFilenames_; }
  // The file list behind lbxFilenames.
  FileListModel& Files() const { return *files_; }
  QPushButton* cmdAdd() const { return cmdAdd_; }
  QPushButton* cmdRemove() const { return cmdRemove_; }
  QPushButton* UpdateFiles() const { return UpdateFiles_; }
  QPushButton* ClearFiles() const { return ClearFiles_; }
  QLabel* Image1() const { return Image1_; }
  QFrame* Shape1() const { return Shape1_; }
  // The items of the two menus by index; separators included.
  QAction* mnuFileItem(int index) const { return mnuFileItem_.at(index); }
  QAction* mnuHelpItem(int index) const { return mnuHelpItem_.at(index); }
  // The runs that the two run buttons start.
  RunController& Runs() const { return *runs_; }
  RecentFiles& Recent() const { return *recent_; }

  // Reads what the boxes hold and the document does not have yet (the
  // between text is read lazily). Commands that use the document call it.
  void CommitEdits();
  // The size and place the window had when it was last closed.
  void RestoreSettings();
  // Dropped files and folders join the list; a dropped tag file is opened.
  void DropUrls(const QList<QUrl>& urls);

  // The selected row of lbxFilenames, or -1 when none is selected. (The
  // list's current row is not enough: it moves to the first row whenever the
  // list takes the focus, with nothing selected.)
  int SelectedRow() const;
  // Every selected row, in order.
  std::vector<int> SelectedRows() const;
  // Selects `row` of lbxFilenames; -1 leaves no row selected.
  void SelectRow(int row);

 protected:
  // The close query: unsaved changes may be saved first, or Cancel keeps
  // the window open.
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Runs one command's work as one event (event_guard.h).
  void Command(const std::function<void()>& work);
  void BuildControls();
  void BuildMenus();
  void ConnectEvents();

  void tbxTagStartChange();
  void tbxTagEndChange();
  void chkSharedEndTagClick();
  void tbxDataChange();
  void lbxFilenamesClick();
  void UpdateFilesClick();
  void ClearFilesClick();
  // While a run goes, a second one cannot start.
  void RunningChanged(bool running);
  // The menu commands, each one event.
  void NewCode();
  void OpenCode();
  void SaveCode();
  void SaveAsCode();
  void ImportCode();
  void ExportCode();
  void ExitCode();
  void ContentsCode();
  void SearchCode();
  void AboutCode();

  // One item of a menu: its caption and its command; a separator has
  // neither.
  struct MenuRow {
    const char* caption;
    void (tgform::*command)();
    QKeySequence::StandardKey key = QKeySequence::UnknownKey;
  };
  QAction* AddItem(QMenu* menu, const char* name, const MenuRow& row);

  TagDocument& doc_;
  Notices& notices_;
  OpenDocument currentFile_;
  MultiLineText between_;
  std::unique_ptr<DocumentCommands> documentCommands_;
  std::unique_ptr<FileListCommands> fileListCommands_;
  RunController* runs_ = nullptr;
  RecentFiles* recent_ = nullptr;
  QAction* removeItem_ = nullptr;
  QTimer* betweenTimer_ = nullptr;
  bool betweenStale_ = false;  // tbxData holds text the document does not

  QLineEdit* tbxTagStart_ = nullptr;
  QLineEdit* tbxTagEnd_ = nullptr;
  QCheckBox* chkSharedEndTag_ = nullptr;
  QPlainTextEdit* tbxData_ = nullptr;
  FileListModel* files_ = nullptr;
  QListView* lbxFilenames_ = nullptr;
  QPushButton* cmdAdd_ = nullptr;
  QPushButton* cmdRemove_ = nullptr;
  QPushButton* UpdateFiles_ = nullptr;
  QPushButton* ClearFiles_ = nullptr;
  QFrame* Shape1_ = nullptr;
  QLabel* Image1_ = nullptr;
  std::array<QAction*, 10> mnuFileItem_{};
  std::array<QAction*, 4> mnuHelpItem_{};
};

}  // namespace wexpan
