#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "dialogs/window_dialogs.h"
#include "document/master_text.h"
#include "qt_base/program_pictures.h"
#include "qt_base/text_codec.h"
#include "qt_base/tool_tips.h"
#include "site/notices.h"
#include "ui/adopt_commands.h"
#include "ui/document_commands.h"
#include "ui/event_guard.h"
#include "ui/file_list_commands.h"
#include "ui/file_list_model.h"
#include "ui/file_list_view.h"
#include "ui/master_commands.h"
#include "ui/recent_files.h"
#include "window_runs/run_controller.h"
#include "window_runs/state_checker.h"
#include "window_runs/work_aside.h"

namespace wexpan {

MainWindow::MainWindow(const RunContext& context, TagDocument& doc, Notices& notices,
                       WindowDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context),
      doc_(doc),
      notices_(notices),
      dialogs_(dialogs),
      documentCommands_(std::make_unique<DocumentCommands>(*this, notices, dialogs, context.fs)),
      fileListCommands_(std::make_unique<FileListCommands>(*this, notices, dialogs, context.fs)),
      masterCommands_(std::make_unique<MasterCommands>(*this, notices, dialogs, context.fs)),
      adoptCommands_(std::make_unique<AdoptCommands>(*documentCommands_, notices, dialogs,
                                                     context.fs, WorkAside)) {
  // The form's name in the layout table.
  setObjectName(QStringLiteral("tgform"));
  setWindowTitle(QStringLiteral("Wexpan"));
  setWindowIcon(ProgramIcon());
  runs_ = new RunController(context_, notices_, this);
  BuildControls();
  BuildMenus();
  ConnectEvents();
  setAcceptDrops(true);
  // The table's layout is the window's default and smallest size.
  resize(minimumSizeHint());
  MoveToTwips(*this, 312, 888);
}

void MainWindow::RestoreSettings() {
  const QByteArray geometry = QSettings().value(QStringLiteral("window/geometry")).toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
}

MainWindow::~MainWindow() {
  // An edit still open in the list is committed as the list goes, after
  // the commands it would reach are gone.
  disconnect(files_, nullptr, this, nullptr);
}

void MainWindow::ConnectEvents() {
  connect(tagStartBox_, &QLineEdit::textChanged, this, &MainWindow::TagStartEdited);
  connect(tagEndBox_, &QLineEdit::textChanged, this, &MainWindow::TagEndEdited);
  connect(sharedEndTagBox_, &QCheckBox::toggled, this, &MainWindow::SharedEndTagToggled);
  connect(fitLinksBox_, &QCheckBox::toggled, this, &MainWindow::FitLinksToggled);
  connect(betweenBox_, &QPlainTextEdit::textChanged, this, &MainWindow::BetweenTextEdited);
  // Every change of the selection, also those the list makes on its own
  // when rows go.
  connect(fileListBox_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainWindow::EnableRemove);
  connect(files_, &QAbstractItemModel::modelReset, this, &MainWindow::EnableRemove);
  connect(files_, &QAbstractItemModel::rowsRemoved, this, &MainWindow::EnableRemove);
  connect(updateButton_, &QPushButton::clicked, this,
          [this] { StartRun(RunController::Kind::Update); });
  connect(emptyButton_, &QPushButton::clicked, this,
          [this] { StartRun(RunController::Kind::Empty); });
  runs_->SetChangesShower([this](const std::string& title, const std::string& diff) {
    dialogs_.ShowChanges(title, diff);
  });
  connect(files_, &QAbstractItemModel::modelReset, this, &MainWindow::ShowFileCount);
  connect(files_, &QAbstractItemModel::rowsInserted, this, &MainWindow::ShowFileCount);
  connect(files_, &QAbstractItemModel::rowsRemoved, this, &MainWindow::ShowFileCount);
  connect(runs_, &RunController::runningChanged, this, &MainWindow::EnableRuns);
  connect(runs_, &RunController::ending, this, [this] {
    // The question whether to stop the run is moot now: its report must
    // not open over it.
    if (!askingToStop_) return;
    endedWhileAsking_ = true;
    notices_.WithdrawQuestion();
  });
  connect(static_cast<FileListView*>(fileListBox_), &FileListView::urlsDropped, this,
          &MainWindow::DropUrls);
  // The between text is read into the document when it is needed, or once
  // typing pauses: copying megabytes on every key would make typing crawl.
  betweenTimer_ = new QTimer(this);
  betweenTimer_->setSingleShot(true);
  betweenTimer_->setInterval(300);
  connect(betweenTimer_, &QTimer::timeout, this, &MainWindow::CommitEdits);
  connect(addButton_, &QPushButton::clicked, this,
          [this] { Command([this] { fileListCommands_->AddFiles(); }); });
  connect(removeButton_, &QPushButton::clicked, this,
          [this] { Command([this] { fileListCommands_->RemoveSelected(); }); });
  connect(files_, &FileListModel::rowEdited, this, [this](int row, const std::string& name) {
    Command([&] { fileListCommands_->EditRow(row, name); });
  });
  // The list's marks follow the list, once editing pauses.
  listChecker_ = new StateChecker(context_.fs, this);
  listCheckTimer_ = new QTimer(this);
  listCheckTimer_->setSingleShot(true);
  listCheckTimer_->setInterval(400);
  connect(listCheckTimer_, &QTimer::timeout, this, &MainWindow::CheckList);
  connect(files_, &FileListModel::listChanged, listCheckTimer_, qOverload<>(&QTimer::start));
  connect(listChecker_, &StateChecker::checked, this,
          [this](std::shared_ptr<const SiteStates>,
                 std::shared_ptr<const std::vector<ListRowMark>> rows) {
            // A list changed since is checked again.
            if (rows && doc_.files.names == checkedNames_) files_->SetMarks(*rows);
          });
}

void MainWindow::OpenNamedTagFile(const std::string& tagFile) {
  std::optional<std::string> master = LoadMasterText(context_.fs, doc_, tagFile, notices_);
  ShowWholeDocument();
  SetCurrentFile(tagFile);
  SetMasterText(std::move(master));
}

void MainWindow::OpenNewDocument() {
  ShowDocument(TagDocument());
  SetCurrentFile({});
}

void MainWindow::CentreLogo() {
  // Worked in twips from the sizes the controls have now: the logo keeps its
  // size in pixels, so in twips it depends on the screen's resolution.
  const Dpi dpi = LogicalDpi(*this);
  const QRect frame = logoFrame_->geometry();
  const TwipsRect shape{PixelsToTwips(frame.x(), dpi.x), PixelsToTwips(frame.y(), dpi.y),
                        PixelsToTwips(frame.width(), dpi.x), PixelsToTwips(frame.height(), dpi.y)};
  const QSizeF logo(PixelsToTwips(logo_->width(), dpi.x), PixelsToTwips(logo_->height(), dpi.y));
  const QPointF at = CentredIn(shape, logo);
  logo_->move(TwipsToPixels(at.x(), dpi.x), TwipsToPixels(at.y(), dpi.y));
}

void MainWindow::Command(const std::function<void()>& work) {
  // What was typed reaches the document before a command reads or
  // replaces it.
  CommitEdits();
  RunEvent(notices_, work);
}

void MainWindow::OpenTagFile(const std::string& tagFile) {
  Command([&] { documentCommands_->OpenFile(tagFile); });
}

void MainWindow::SaveDocument() {
  Command([this] { documentCommands_->Save(); });
}

bool MainWindow::OfferToSaveChanges() {
  bool goOn = false;
  Command([&] { goOn = documentCommands_->OfferToSaveChanges(); });
  return goOn;
}

void MainWindow::ShowWholeDocument() {
  CommitEdits();
  // The start-up replaced the document behind the model: handing the list
  // over again makes the views take its rows.
  files_->Replace(doc_.files);
  fileListCommands_->ForgetHistory();
  ShowTexts();
}

void MainWindow::ShowDocument(TagDocument doc) {
  betweenTimer_->stop();
  betweenStale_ = false;
  // The texts are taken whole; the list goes through the model, and until
  // then the document keeps the rows the views show.
  FileList files = std::move(doc.files);
  doc.files = doc_.files;
  doc_ = std::move(doc);
  currentFile_.SetMasterText(std::nullopt);
  files_->Replace(std::move(files));
  fileListCommands_->ForgetHistory();
  ShowTexts();
}

void MainWindow::SetTextSource(std::string textFrom, std::string text) {
  betweenTimer_->stop();
  doc_.textFrom = std::move(textFrom);
  doc_.betweenText = std::move(text);
  ShowBetweenText(doc_.betweenText);
  ShowTextSource();
  MarkChanged();
}

void MainWindow::ShowTexts() {
  tagStartBox_->setText(ToQString(doc_.tagStart));
  tagEndBox_->setText(ToQString(doc_.tagEnd));
  sharedEndTagBox_->setChecked(doc_.sharedEndTag);
  fitLinksBox_->setChecked(doc_.fitLinks);
  ShowBetweenText(doc_.betweenText);
  ShowTextSource();
  if (files_->rowCount() > 0) SelectRow(0);
}

void MainWindow::ShowBetweenText(const std::string& text) {
  // Showing is no edit: it must not count as an edit of the master.
  const QSignalBlocker quiet(betweenBox_);
  betweenBox_->setPlainText(betweenText_.Show(text));
  betweenStale_ = false;
}

void MainWindow::ShowTextSource() {
  const bool master = !doc_.textFrom.empty();
  keepTextItem_->setEnabled(master);
  textFromLabel_->setVisible(master);
  QString where;
  if (master) {
    const QString name = ToQString(doc_.textFrom);
    // The end of a name says the most.
    const QString prefix = QStringLiteral("Text from ");
    const QFontMetrics metrics = textFromLabel_->fontMetrics();
    textFromLabel_->setText(
        prefix + metrics.elidedText(name, Qt::ElideLeft,
                                    textFromLabel_->width() - metrics.horizontalAdvance(prefix)));
    where = QStringLiteral("Text from %1; Save writes your edits there").arg(name);
  }
  textFromLabel_->setToolTip(WrappedToolTip(where));
  betweenBox_->setToolTip(WrappedToolTip(where));
  betweenBox_->setPlaceholderText(
      master && !currentFile_.MasterText()
          ? QStringLiteral("The master file could not be read; Save writes what you type here "
                           "to it")
          : QString());
}

int MainWindow::SelectedRow() const {
  const std::vector<int> rows = SelectedRows();
  return rows.empty() ? -1 : rows.front();
}

std::vector<int> MainWindow::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : fileListBox_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void MainWindow::CommitEdits() {
  betweenTimer_->stop();
  if (!betweenStale_) return;
  doc_.betweenText = betweenText_.Take(betweenBox_->document()->toRawText());
  betweenStale_ = false;
}

void MainWindow::SelectRow(int row) {
  QItemSelectionModel* selection = fileListBox_->selectionModel();
  if (row < 0) {
    selection->clearSelection();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else {
    selection->setCurrentIndex(files_->index(row), QItemSelectionModel::ClearAndSelect);
  }
}

namespace {

// `tagFile` by a whole name, from the folder the program is in now.
std::string WholeName(const std::string& tagFile) {
  if (tagFile.empty() || tagFile.front() == '/') return tagFile;
  std::error_code failed;
  const std::filesystem::path whole = std::filesystem::absolute(tagFile, failed);
  return failed ? tagFile : whole.lexically_normal().string();
}

}  // namespace

void MainWindow::SetCurrentFile(const std::string& tagFile) {
  // Taken now, while the folder the program started in is sure to be
  // there: a run later reads the list from the tag file's folder even if
  // that folder was removed and made again meanwhile.
  currentFile_.SetFile(tagFile, WholeName(tagFile));
  files_->SetTagFile(currentFile_.TagPath());
  QString caption = ToQString(currentFile_.Caption());
  // "[*]" would be taken for the modified mark and hidden; doubled it shows.
  caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(caption + QStringLiteral("[*]"));
  setWindowModified(false);
  // Saved or opened under another name: relative names lead elsewhere.
  listCheckTimer_->start();
  if (!tagFile.empty()) recent_->Add(ToQString(tagFile));
}

void MainWindow::MarkChanged() {
  currentFile_.MarkChanged();
  setWindowModified(true);
}

void MainWindow::SetMasterText(std::optional<std::string> text) {
  // A run from the window reads the master's charset from its head.
  doc_.masterHead = text ? SplitMasterHead(*text).head : std::string_view();
  currentFile_.SetMasterText(std::move(text));
  ShowTextSource();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (runs_->Running()) {
    event->ignore();
    bool stop = false;
    askingToStop_ = true;
    RunEvent(notices_, [&] {
      stop =
          notices_.AskYesNoCancel("A run is going. Stop it and close the window?") == Answer::Yes;
    });
    askingToStop_ = false;
    if (std::exchange(endedWhileAsking_, false)) {
      // Nothing is left to stop, and the user was closing the window. Not
      // from inside this close event: the close may destroy the window.
      QTimer::singleShot(0, this, &QWidget::close);
      return;
    }
    if (!stop) return;
    // The run stops after its file at hand and reports what it wrote; then
    // the window closes, after the question about unsaved changes.
    closeAfterRun_ = true;
    runs_->Cancel();
    return;
  }
  bool close = true;
  Command([&] { close = documentCommands_->OfferToSaveChanges(); });
  if (close) {
    QSettings().setValue(QStringLiteral("window/geometry"), saveGeometry());
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::changeEvent(QEvent* event) {
  // Back from another program, where files may have come or gone.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) files_->ForgetMatchCounts();
  QMainWindow::changeEvent(event);
}

// Every change marks the document, even one that is undone by hand later:
// the boxes cannot tell whether the text came back to what was saved.
void MainWindow::TagStartEdited() {
  MarkChanged();
  doc_.tagStart = ToBytes(tagStartBox_->text());
}

void MainWindow::TagEndEdited() {
  MarkChanged();
  doc_.tagEnd = ToBytes(tagEndBox_->text());
}

void MainWindow::SharedEndTagToggled() {
  if (doc_.sharedEndTag == sharedEndTagBox_->isChecked()) return;
  doc_.sharedEndTag = sharedEndTagBox_->isChecked();
  MarkChanged();
}

void MainWindow::FitLinksToggled() {
  if (doc_.fitLinks == fitLinksBox_->isChecked()) return;
  doc_.fitLinks = fitLinksBox_->isChecked();
  MarkChanged();
}

void MainWindow::BetweenTextEdited() {
  MarkChanged();
  if (!doc_.textFrom.empty()) currentFile_.MarkMasterEdited();
  betweenStale_ = true;
  betweenTimer_->start();
}

void MainWindow::EnableRemove() {
  removeButton_->setEnabled(SelectedRow() > -1);
  removeItem_->setEnabled(removeButton_->isEnabled());
}

}  // namespace wexpan
