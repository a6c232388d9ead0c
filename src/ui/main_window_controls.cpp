// The main window's controls, placed as the layout table gives them in
// twips, with their object names, tab order and share of a larger window.
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <climits>

#include "qt_base/program_pictures.h"
#include "qt_base/tool_tips.h"
#include "ui/file_list_model.h"
#include "ui/file_list_view.h"
#include "ui/main_window.h"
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

void MainWindow::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  const Dpi dpi = LogicalDpi(*this);
  client->resize(ToPixels(kClientArea, dpi).size());

  // The two tag labels reach to their boxes: 735 twips, their old width, is
  // too narrow for "Tag Start" on one line in today's desktop fonts.
  auto* tagStartLabel = MakeLabel(client, "Label1", "Tag &Start", {120, 120, 1140, 375}, dpi);
  tagStartBox_ = Place(new QLineEdit(client), "tbxTagStart", {1320, 120, 3492, 372}, dpi);
  auto* tagEndLabel = MakeLabel(client, "Label2", "Tag &End", {120, 720, 1140, 375}, dpi);
  tagEndBox_ = Place(new QLineEdit(client), "tbxTagEnd", {1320, 720, 3492, 372}, dpi);
  // Blocks of several kinds may close with one end tag: each end tag is then
  // looked for behind its own start tag. Stored in the tag file.
  sharedEndTagBox_ = Place(new QCheckBox(QStringLiteral("Shared end ta&g"), client),
                           "chkSharedEndTag", {4920, 930, 2772, 330}, dpi);
  sharedEndTagBox_->setToolTip(WrappedToolTip(QStringLiteral(
      "Look for each end tag behind its own start tag, passing over end tags that close "
      "other kinds of block")));
  // A tag may be as long as the user likes; Qt would cut it at 32767.
  tagStartBox_->setMaxLength(INT_MAX);
  tagEndBox_->setMaxLength(INT_MAX);

  logoFrame_ = Place(new QFrame(client), "Shape1", kLogoFrame, dpi);
  logoFrame_->setFrameShape(QFrame::Box);
  logoFrame_->hide();
  logo_ = Place(new QLabel(client), "Image1", {4920, 120, 2220, 780}, dpi);
  const QPixmap logo = LogoPixmap(devicePixelRatioF());
  logo_->setPixmap(logo);
  logo_->resize(logo.deviceIndependentSize().toSize());

  auto* betweenLabel =
      MakeLabel(client, "Label3", "&What's In Between", {120, 1320, 975, 615}, dpi);
  betweenBox_ = Place(new QPlainTextEdit(client), "tbxData", {1320, 1320, 6372, 852}, dpi);
  betweenBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  betweenBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  betweenBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  betweenBox_->setTabChangesFocus(true);
  // Under the box, in the gap above the list, one line: where the box's
  // text comes from while it is a master file's (its whole name in the
  // tooltip). Beside the box it stood against the list's caption.
  textFromLabel_ = MakeLabel(client, "lblTextFrom", "", {1320, 2172, 6372, 228}, dpi);
  textFromLabel_->setWordWrap(false);
  textFromLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont small = textFromLabel_->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  textFromLabel_->setFont(small);
  textFromLabel_->hide();

  auto* filesLabel = MakeLabel(client, "Label7", "F&iles", {120, 2400, 975, 255}, dpi);
  // Under its caption: how many rows the list holds, whatever it shows.
  fileCountLabel_ = MakeLabel(client, "lblFileCount", "0 files", {120, 2700, 1140, 255}, dpi);
  fileListBox_ = Place(new FileListView(client), "lbxFilenames", {1320, 2400, 6372, 816}, dpi);
  files_ = new FileListModel(context_.fs, doc_.files, this);
  fileListBox_->setModel(files_);
  fileListBox_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A name is mended where it stands; Enter keeps it, Escape drops it.
  fileListBox_->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);

  // Between the list and its buttons, the one free row of the table: the
  // links are fitted to the folders of the pages listed above it.
  fitLinksBox_ = Place(new QCheckBox(QStringLiteral("Fit &links to each page's folder"), client),
                       "chkFitLinks", {1320, 3240, 6372, 330}, dpi);
  fitLinksBox_->setToolTip(WrappedToolTip(QStringLiteral(
      "Rewrite the relative links of the text for each page, so that they lead to the same files "
      "from the page's folder as from the master file's folder (else the tag file's)")));

  addButton_ = Place(new QPushButton(QStringLiteral("&Add"), client), "cmdAdd",
                     {1320, 3600, 3132, 372}, dpi);
  removeButton_ = Place(new QPushButton(QStringLiteral("&Remove"), client), "cmdRemove",
                        {4560, 3600, 3132, 372}, dpi);
  removeButton_->setEnabled(false);

  auto* line = Place(new QFrame(client), "Line1", {0, 4200, 7800, 0}, dpi);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(2);

  updateButton_ = Place(new QPushButton(QStringLiteral("Update what's in Between"), client),
                        "UpdateFiles", {120, 4440, 3732, 372}, dpi);
  emptyButton_ = Place(new QPushButton(QStringLiteral("Empty out what's in Between"), client),
                       "ClearFiles", {3960, 4440, 3732, 372}, dpi);

  // Alt and the underlined letter of a label reach its box. The letters
  // clash with no menu (F, H) and no button (A, R, G).
  tagStartLabel->setBuddy(tagStartBox_);
  tagEndLabel->setBuddy(tagEndBox_);
  betweenLabel->setBuddy(betweenBox_);
  filesLabel->setBuddy(fileListBox_);
  // What a screen reader says of each control; the labels and buttons
  // speak for themselves.
  tagStartBox_->setAccessibleName(QStringLiteral("Tag Start"));
  tagEndBox_->setAccessibleName(QStringLiteral("Tag End"));
  betweenBox_->setAccessibleName(QStringLiteral("What's In Between"));
  fileListBox_->setAccessibleName(QStringLiteral("Files"));
  logo_->setAccessibleName(QStringLiteral("Wexpan"));
  logoFrame_->setAccessibleName(QStringLiteral("Wexpan"));
  line->setAccessibleName(QStringLiteral("Separator"));
  textFromLabel_->setAccessibleName(QStringLiteral("Text from"));
  fileCountLabel_->setAccessibleName(QStringLiteral("Files listed"));

  // The tag boxes widen with a larger window and the controls to their
  // right move along; the between text and the file list take the room a
  // larger window gains; Add and Remove keep their size at either end of
  // the list.
  auto* stretch = new StretchLayout(client);
  stretch->Add(tagStartBox_, {0, 0, 1, 0});
  stretch->Add(tagEndBox_, {0, 0, 1, 0});
  stretch->Add(sharedEndTagBox_, {1, 0, 0, 0});
  stretch->Add(logoFrame_, {1, 0, 0, 0});
  stretch->AfterApply([this] { CentreLogo(); });
  stretch->Add(betweenBox_, {0, 0, 1, 0.5});
  stretch->Add(textFromLabel_, {0, 0.5, 1, 0});
  stretch->Add(client->findChild<QWidget*>(QStringLiteral("Label7")), {0, 0.5, 0, 0});
  stretch->Add(fileCountLabel_, {0, 0.5, 0, 0});
  stretch->Add(fileListBox_, {0, 0.5, 1, 0.5});
  stretch->Add(fitLinksBox_, {0, 1, 1, 0});
  stretch->Add(addButton_, {0, 1, 0, 0});
  stretch->Add(removeButton_, {1, 1, 0, 0});
  stretch->Add(line, {0, 1, 1, 0});
  stretch->Add(updateButton_, {0, 1, 0.5, 0});
  stretch->Add(emptyButton_, {0.5, 1, 0.5, 0});

  // The settings together, right after the tags they govern: the fit links
  // box stands lower only because the form has no free row beside the
  // shared end tag box at its table size.
  setTabOrder(tagStartBox_, tagEndBox_);
  setTabOrder(tagEndBox_, sharedEndTagBox_);
  setTabOrder(sharedEndTagBox_, fitLinksBox_);
  setTabOrder(fitLinksBox_, betweenBox_);
  setTabOrder(betweenBox_, fileListBox_);
  setTabOrder(fileListBox_, addButton_);
  setTabOrder(addButton_, removeButton_);
  setTabOrder(removeButton_, updateButton_);
  setTabOrder(updateButton_, emptyButton_);
}

}  // namespace wexpan
