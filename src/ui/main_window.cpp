#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "engine/text.h"
#include "startup/notices.h"
#include "startup/run_report.h"
#include "ui/document_commands.h"
#include "ui/event_guard.h"
#include "ui/file_list_commands.h"
#include "ui/file_list_model.h"
#include "ui/file_list_view.h"
#include "ui/program_pictures.h"
#include "ui/recent_files.h"
#include "ui/run_controller.h"
#include "ui/text_codec.h"
#include "ui/window_layout.h"

namespace wexpan {

namespace {

template <typename Widget>
Widget* Place(Widget* widget, const char* name, const TwipsRect& rect, Dpi dpi) {
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(ToPixels(rect, dpi));
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const TwipsRect& rect,
                  Dpi dpi) {
  auto* label = Place(new QLabel(QString::fromUtf8(text), parent), name, rect, dpi);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

}  // namespace

tgform::tgform(TagDocument& doc, Notices& notices, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      doc_(doc),
      notices_(notices),
      documentCommands_(std::make_unique<DocumentCommands>(doc, notices, *this)),
      fileListCommands_(std::make_unique<FileListCommands>(doc, notices, *this)) {
  setObjectName(QStringLiteral("tgform"));
  setWindowTitle(QStringLiteral("Wexpan"));
  setWindowIcon(ProgramIcon());
  runs_ = new RunController(notices_, this);
  BuildControls();
  BuildMenus();
  ConnectEvents();
  setAcceptDrops(true);
  // The table's layout is the window's default and smallest size.
  resize(minimumSizeHint());
  MoveToTwips(*this, 312, 888);
}

void tgform::RestoreSettings() {
  const QByteArray geometry = QSettings().value(QStringLiteral("window/geometry")).toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
}

tgform::~tgform() = default;

void tgform::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  const Dpi dpi = LogicalDpi(*this);
  client->resize(ToPixels(kClientArea, dpi).size());

  // The two tag labels reach to their boxes: 735 twips, their old width, is
  // too narrow for "Tag Start" on one line in today's desktop fonts.
  MakeLabel(client, "Label1", "Tag Start", {120, 120, 1140, 375}, dpi);
  tbxTagStart_ = Place(new QLineEdit(client), "tbxTagStart", {1320, 120, 3492, 372}, dpi);
  MakeLabel(client, "Label2", "Tag End", {120, 720, 1140, 375}, dpi);
  tbxTagEnd_ = Place(new QLineEdit(client), "tbxTagEnd", {1320, 720, 3492, 372}, dpi);
  // Blocks of several kinds may close with one end tag: each end tag is then
  // looked for behind its own start tag. Stored in the tag file.
  chkSharedEndTag_ = Place(new QCheckBox(QStringLiteral("Shared end ta&g"), client),
                           "chkSharedEndTag", {4920, 930, 2772, 330}, dpi);
  chkSharedEndTag_->setToolTip(QStringLiteral(
      "Look for each end tag behind its own start tag, passing over end tags that close "
      "other kinds of block"));
  // A tag may be as long as the user likes; Qt would cut it at 32767.
  tbxTagStart_->setMaxLength(INT_MAX);
  tbxTagEnd_->setMaxLength(INT_MAX);

  Shape1_ = Place(new QFrame(client), "Shape1", kShape1, dpi);
  Shape1_->setFrameShape(QFrame::Box);
  Shape1_->hide();
  Image1_ = Place(new QLabel(client), "Image1", {4920, 120, 2220, 780}, dpi);
  const QPixmap logo = LogoPixmap(devicePixelRatioF());
  Image1_->setPixmap(logo);
  Image1_->resize(logo.deviceIndependentSize().toSize());

  MakeLabel(client, "Label3", "What's In Between", {120, 1320, 975, 615}, dpi);
  tbxData_ = Place(new QPlainTextEdit(client), "tbxData", {1320, 1320, 6372, 852}, dpi);
  tbxData_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tbxData_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tbxData_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  tbxData_->setTabChangesFocus(true);

  MakeLabel(client, "Label7", "Files", {120, 2400, 975, 255}, dpi);
  lbxFilenames_ = Place(new FileListView(client), "lbxFilenames", {1320, 2400, 6372, 816}, dpi);
  files_ = new FileListModel(doc_.Files, this);
  lbxFilenames_->setModel(files_);
  lbxFilenames_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbxFilenames_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  cmdAdd_ = Place(new QPushButton(QStringLiteral("&Add"), client), "cmdAdd",
                  {1320, 3600, 3132, 372}, dpi);
  cmdRemove_ = Place(new QPushButton(QStringLiteral("&Remove"), client), "cmdRemove",
                     {4560, 3600, 3132, 372}, dpi);
  cmdRemove_->setEnabled(false);

  auto* line = Place(new QFrame(client), "Line1", {0, 4200, 7800, 0}, dpi);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(2);

  UpdateFiles_ = Place(new QPushButton(QStringLiteral("Update what's in Between"), client),
                       "UpdateFiles", {120, 4440, 3732, 372}, dpi);
  ClearFiles_ = Place(new QPushButton(QStringLiteral("Empty out what's in Between"), client),
                      "ClearFiles", {3960, 4440, 3732, 372}, dpi);

  // The between text and the file list take the room a larger window gains.
  auto* stretch = new StretchLayout(client);
  const auto follow = [&](const char* name, Stretch how) {
    stretch->Add(client->findChild<QWidget*>(QLatin1String(name)), how);
  };
  follow("tbxData", {0, 0, 1, 0.5});
  follow("Label7", {0, 0.5, 0, 0});
  follow("lbxFilenames", {0, 0.5, 1, 0.5});
  follow("cmdAdd", {0, 1, 0.5, 0});
  follow("cmdRemove", {0.5, 1, 0.5, 0});
  follow("Line1", {0, 1, 1, 0});
  follow("UpdateFiles", {0, 1, 0.5, 0});
  follow("ClearFiles", {0.5, 1, 0.5, 0});

  setTabOrder(tbxTagStart_, tbxTagEnd_);
  setTabOrder(tbxTagEnd_, tbxData_);
  setTabOrder(tbxData_, lbxFilenames_);
  setTabOrder(lbxFilenames_, cmdAdd_);
  setTabOrder(cmdAdd_, cmdRemove_);
  setTabOrder(cmdRemove_, UpdateFiles_);
  setTabOrder(UpdateFiles_, ClearFiles_);
  // An addition to the numbered order: it comes last, so that the order
  // users know stays as it was.
  setTabOrder(ClearFiles_, chkSharedEndTag_);
}

void tgform::ConnectEvents() {
  connect(tbxTagStart_, &QLineEdit::textChanged, this, &tgform::tbxTagStartChange);
  connect(tbxTagEnd_, &QLineEdit::textChanged, this, &tgform::tbxTagEndChange);
  connect(chkSharedEndTag_, &QCheckBox::toggled, this, &tgform::chkSharedEndTagClick);
  connect(tbxData_, &QPlainTextEdit::textChanged, this, &tgform::tbxDataChange);
  // The click event follows every change of the selection, also those the
  // list makes on its own when rows go.
  connect(lbxFilenames_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &tgform::lbxFilenamesClick);
  connect(files_, &QAbstractItemModel::modelReset, this, &tgform::lbxFilenamesClick);
  connect(files_, &QAbstractItemModel::rowsRemoved, this, &tgform::lbxFilenamesClick);
  connect(UpdateFiles_, &QPushButton::clicked, this, &tgform::UpdateFilesClick);
  connect(ClearFiles_, &QPushButton::clicked, this, &tgform::ClearFilesClick);
  connect(runs_, &RunController::runningChanged, this, &tgform::RunningChanged);
  connect(static_cast<FileListView*>(lbxFilenames_), &FileListView::urlsDropped, this,
          &tgform::DropUrls);
  // The between text is read into the document when it is needed, or once
  // typing pauses: copying megabytes on every key would make typing crawl.
  betweenTimer_ = new QTimer(this);
  betweenTimer_->setSingleShot(true);
  betweenTimer_->setInterval(300);
  connect(betweenTimer_, &QTimer::timeout, this, &tgform::CommitEdits);
  connect(cmdAdd_, &QPushButton::clicked, this,
          [this] { Command([this] { fileListCommands_->cmdAddClick(); }); });
  connect(cmdRemove_, &QPushButton::clicked, this,
          [this] { Command([this] { fileListCommands_->cmdRemoveClick(); }); });
}

void tgform::OpenNamedTagFile(const std::string& tagFile) {
  UpdateVis();
  SetCurrentFile(tagFile);
}

void tgform::OpenNewDocument() {
  ResetToNewDocument(doc_);
  UpdateVis();
  SetCurrentFile({});
}

void tgform::CentreLogo() {
  // Worked in twips from the sizes the controls have now: the logo keeps its
  // size in pixels, so in twips it depends on the screen's resolution.
  const Dpi dpi = LogicalDpi(*this);
  const QRect frame = Shape1_->geometry();
  const TwipsRect shape{PixelsToTwips(frame.x(), dpi.x), PixelsToTwips(frame.y(), dpi.y),
                        PixelsToTwips(frame.width(), dpi.x), PixelsToTwips(frame.height(), dpi.y)};
  const QSizeF logo(PixelsToTwips(Image1_->width(), dpi.x),
                    PixelsToTwips(Image1_->height(), dpi.y));
  const QPointF at = CentredIn(shape, logo);
  Image1_->move(TwipsToPixels(at.x(), dpi.x), TwipsToPixels(at.y(), dpi.y));
}

void tgform::Command(const std::function<void()>& work) {
  // What was typed reaches the document before a command reads or
  // replaces it.
  CommitEdits();
  RunEvent(notices_, work);
}

void tgform::UpdateVis() {
  CommitEdits();
  tbxTagStart_->setText(ToQString(doc_.TagStart));
  tbxTagEnd_->setText(ToQString(doc_.TagEnd));
  chkSharedEndTag_->setChecked(doc_.SharedEndTag);
  tbxData_->setPlainText(between_.Show(doc_.BetweenText));
  betweenStale_ = false;
  files_->Refresh();
  if (files_->rowCount() > 0) SelectRow(0);
}

int tgform::SelectedRow() const {
  const std::vector<int> rows = SelectedRows();
  return rows.empty() ? -1 : rows.front();
}

std::vector<int> tgform::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : lbxFilenames_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void tgform::CommitEdits() {
  betweenTimer_->stop();
  if (!betweenStale_) return;
  doc_.BetweenText = between_.Take(tbxData_->document()->toRawText());
  betweenStale_ = false;
}

void tgform::SelectRow(int row) {
  QItemSelectionModel* selection = lbxFilenames_->selectionModel();
  if (row < 0) {
    selection->clearSelection();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else {
    selection->setCurrentIndex(files_->index(row), QItemSelectionModel::ClearAndSelect);
  }
}

void tgform::SetCurrentFile(const std::string& tagFile) {
  currentFile_.SetFile(tagFile);
  files_->SetTagFile(tagFile);
  QString caption = ToQString(currentFile_.Caption());
  // "[*]" would be taken for the modified mark and hidden; doubled it shows.
  caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(caption + QStringLiteral("[*]"));
  setWindowModified(false);
  if (!tagFile.empty()) recent_->Add(ToQString(tagFile));
}

void tgform::closeEvent(QCloseEvent* event) {
  if (runs_->Running()) {
    // The run stops after its file at hand and reports what it wrote; the
    // window closes on the next request.
    runs_->Cancel();
    event->ignore();
    return;
  }
  bool close = true;
  Command([&] { close = documentCommands_->PromptChange(); });
  if (close) {
    QSettings().setValue(QStringLiteral("window/geometry"), saveGeometry());
    event->accept();
  } else {
    event->ignore();
  }
}

// Every change marks the document, even one that is undone by hand later:
// the boxes cannot tell whether the text came back to what was saved.
void tgform::tbxTagStartChange() {
  MarkChanged();
  doc_.TagStart = ToBytes(tbxTagStart_->text());
}

void tgform::chkSharedEndTagClick() {
  if (doc_.SharedEndTag == chkSharedEndTag_->isChecked()) return;
  doc_.SharedEndTag = chkSharedEndTag_->isChecked();
  MarkChanged();
}

void tgform::tbxTagEndChange() {
  MarkChanged();
  doc_.TagEnd = ToBytes(tbxTagEnd_->text());
}

void tgform::tbxDataChange() {
  MarkChanged();
  betweenStale_ = true;
  betweenTimer_->start();
}

void tgform::lbxFilenamesClick() {
  cmdRemove_->setEnabled(SelectedRow() > -1);
  removeItem_->setEnabled(cmdRemove_->isEnabled());
}

void tgform::UpdateFilesClick() {
  Command([this] { runs_->Start(doc_, currentFile_.TagFile(), RunController::Kind::Update); });
}

void tgform::ClearFilesClick() {
  Command([this] { runs_->Start(doc_, currentFile_.TagFile(), RunController::Kind::Empty); });
}

void tgform::RunningChanged(bool running) {
  UpdateFiles_->setEnabled(!running);
  ClearFiles_->setEnabled(!running);
}

}  // namespace wexpan
