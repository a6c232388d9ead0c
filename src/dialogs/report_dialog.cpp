/*
 * Shows a run's report, or any long text, read-only under a heading, with Copy and Close. The run
 * constructor fills the heading from the summary and joins every report line into one text. For
 * each resulting text line it records a page in pageOfBlock_. PageAtCursor maps the cursor's line
 * back through that list, and the context menu's Open Page and Show in Folder pass that page to
 * the opener. The text constructor passes no opener, so its menu has no page items.
 */
#include "dialogs/report_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/page_opener.h"
#include "qt_base/text_codec.h"
#include "site/run_report.h"

namespace wexpan {

ReportDialog::ReportDialog(const RunSummary& summary, const std::vector<ReportLine>& lines,
                           PageOpener* opener, QWidget* parent)
    : QDialog(parent),
      heading_(new QLabel(this)),
      problems_(new QPlainTextEdit(this)),
      copy_(new QPushButton(QStringLiteral("&Copy"), this)),
      opener_(opener) {
  setObjectName(QStringLiteral("RunReport"));
  // Build sets the title for this kind; a stopped run or a check replaces it just below.
  Build(summary.failed > 0 ? BoxKind::Error : BoxKind::Info);
  // A stopped run is no error of the pages', and its lines already say how
  // far it went and what it wrote: the heading does not count it again.
  if (summary.cancelled) {
    setWindowTitle(QString::fromUtf8(kStoppedRunTitle));
    heading_->setText(QStringLiteral("The run was stopped before its end."));
  } else if (summary.checkOnly) {
    setWindowTitle(QString::fromUtf8(kCheckTitle));
    heading_->setText(ToQString(BoxLines(CheckCountsText(summary))));
  } else {
    // The summary and the further counts are separated by one blank line.
    heading_->setText(ToQString(BoxLines(SummaryText(summary)) + "\n\n" + AccountText(summary)));
  }
  QString text;
  for (const ReportLine& line : lines) {
    // Lines are joined with a single line feed, so each text line becomes one block of the text
    // box.
    if (!text.isEmpty()) text += QLatin1Char('\n');
    const QString shown = ToQString(BoxLines(line.text));
    text += shown;
    // A report line whose shown text has one line break adds two entries, both naming its page.
    // This keeps each block number equal to its index in pageOfBlock_.
    pageOfBlock_.insert(pageOfBlock_.end(), shown.count(QLatin1Char('\n')) + 1, line.page);
  }
  // One block of text, not a line per call: thousands of lines stay quick.
  problems_->setPlainText(text);
}

ReportDialog::ReportDialog(const std::string& heading, const std::string& text, QWidget* parent)
    : QDialog(parent),
      heading_(new QLabel(this)),
      problems_(new QPlainTextEdit(this)),
      copy_(new QPushButton(QStringLiteral("&Copy"), this)),
      opener_(nullptr) {
  setObjectName(QStringLiteral("TextReport"));
  Build(BoxKind::Info);
  heading_->setText(ToQString(heading));
  problems_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QString body = ToQString(text);
  // One trailing line feed is dropped so that the text does not end in an empty line.
  if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
  problems_->setPlainText(body);
  // A table of eight columns wants the room.
  resize(900, 480);
}

void ReportDialog::Build(BoxKind kind) {
  setWindowTitle(QString::fromUtf8(BoxTitle(kind)));
  setModal(true);

  heading_->setObjectName(QStringLiteral("heading"));
  heading_->setTextFormat(Qt::PlainText);

  problems_->setObjectName(QStringLiteral("problems"));
  problems_->setReadOnly(true);
  problems_->setLineWrapMode(QPlainTextEdit::NoWrap);
  problems_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  copy_->setObjectName(QStringLiteral("copy"));
  // Copy is not auto-default, so Enter does not copy.
  copy_->setAutoDefault(false);
  buttons->addButton(copy_, QDialogButtonBox::ActionRole);
  connect(copy_, &QPushButton::clicked, this, &ReportDialog::CopyAll);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // opener_ is set in the initializer list before Build runs, so the text constructor, which
  // passes nullptr, gets no custom menu.
  if (opener_) {
    // The text's own menu, and the page of the line under the cursor.
    problems_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(problems_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
      // The cursor moves to the point clicked first, so PageAtCursor names the line that was
      // right-clicked, not the one clicked last.
      problems_->setTextCursor(problems_->cursorForPosition(at));
      // The unique_ptr owns the menu and deletes it when the lambda returns, after exec has closed
      // it.
      std::unique_ptr<QMenu> menu(problems_->createStandardContextMenu());
      menu->addSeparator();
      const bool page = !PageAtCursor().empty();
      QAction* open = menu->addAction(QStringLiteral("&Open Page"), this, &ReportDialog::OpenPage);
      QAction* folder =
          menu->addAction(QStringLiteral("Show in &Folder"), this, &ReportDialog::ShowPageInFolder);
      // On lines with no page, both items stay in the menu but are disabled.
      open->setEnabled(page);
      folder->setEnabled(page);
      menu->exec(problems_->viewport()->mapToGlobal(at));
    });
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(problems_, 1);
  layout->addWidget(buttons);
  resize(640, 400);
}

std::string ReportDialog::PageAtCursor() const {
  const auto block = static_cast<std::size_t>(problems_->textCursor().blockNumber());
  // A block past the end of the list, or any block of a text report, gives an empty string.
  return block < pageOfBlock_.size() ? pageOfBlock_[block] : std::string();
}

void ReportDialog::OpenPage() {
  // Both of these are public and can be called without the menu, so they check the opener and the
  // page again.
  if (const std::string page = PageAtCursor(); opener_ && !page.empty()) opener_->Open(page);
}

void ReportDialog::ShowPageInFolder() {
  if (const std::string page = PageAtCursor(); opener_ && !page.empty()) {
    opener_->ShowInFolder(page);
  }
}

void ReportDialog::CopyAll() {
  // The clipboard gets the heading, a blank line, the lines and a final line feed.
  QApplication::clipboard()->setText(heading_->text() + QStringLiteral("\n\n") +
                                     problems_->toPlainText() + QLatin1Char('\n'));
}

}  // namespace wexpan
