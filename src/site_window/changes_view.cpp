#include "site_window/changes_view.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>

#include "ui/text_codec.h"

namespace wexpan {

namespace {

// Colours a unified diff line by line, as a terminal's diff does.
class DiffColours : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  void highlightBlock(const QString& line) override {
    QTextCharFormat format;
    if (line.startsWith(QLatin1String("+++")) || line.startsWith(QLatin1String("---"))) {
      format.setFontWeight(QFont::Bold);
    } else if (line.startsWith(QLatin1Char('+'))) {
      format.setForeground(QColor(0x1a, 0x7f, 0x37));
      format.setBackground(QColor(0xe6, 0xff, 0xec));
    } else if (line.startsWith(QLatin1Char('-'))) {
      format.setForeground(QColor(0xcf, 0x22, 0x2e));
      format.setBackground(QColor(0xff, 0xeb, 0xe9));
    } else if (line.startsWith(QLatin1String("@@"))) {
      format.setForeground(QColor(0x09, 0x69, 0xda));
    } else {
      return;
    }
    setFormat(0, static_cast<int>(line.size()), format);
  }
};

}  // namespace

ChangesView::ChangesView(const std::string& diff, const QString& title, const QString& unchanged,
                         QWidget* parent)
    : QDialog(parent), diff_(diff), text_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("ChangesView"));
  setWindowTitle(title);
  text_->setObjectName(QStringLiteral("txtChanges"));
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A carriage return before a line feed is the page's own: shown, it
  // would only make every line look odd.
  QString shown = ToQString(diff);
  shown.remove(QLatin1Char('\r'));
  // Coloured as it is set, not later from the event loop.
  new DiffColours(text_->document());
  text_->setPlainText(diff.empty() ? unchanged : shown);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  resize(720, 480);
}

}  // namespace wexpan
