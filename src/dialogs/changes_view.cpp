/*
 * Shows a unified diff as read-only fixed-width text and colours each line by its kind. ShowDiff
 * decodes the bytes, drops carriage returns and the final newline, then sets the text and walks
 * every block. For each block, KindOf picks a kind from the line's first characters and Background
 * maps it to a colour; an invalid colour leaves context lines plain.
 */
#include "dialogs/changes_view.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "qt_base/text_codec.h"

namespace wexpan {

ChangesView::ChangesView(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("changes"));
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void ChangesView::ShowDiff(const std::string& diff) {
  QString text = ToQString(diff);
  // A page's CR LF would show as a stray mark at each line's end.
  text.remove(QLatin1Char('\r'));
  // Without this chop, a diff ending in a newline would show an empty last line.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  setPlainText(text);
  // A block's ground spans the view's whole width, not just its text.
  QTextCursor cursor(document());
  // All block formats are set inside one edit block, so the document takes them as a single
  // change.
  cursor.beginEditBlock();
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    const QColor ground = Background(KindOf(block.text()));
    if (!ground.isValid()) continue;
    QTextBlockFormat format;
    format.setBackground(ground);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
  }
  cursor.endEditBlock();
}

ChangesView::LineKind ChangesView::KindOf(const QString& line) {
  // Headers are tested first, since "+++" and "---" would otherwise count as an added or removed
  // line.
  if (line.startsWith(QLatin1String("+++")) || line.startsWith(QLatin1String("---")) ||
      line.startsWith(QLatin1String("@@"))) {
    return LineKind::Header;
  }
  if (line.startsWith(QLatin1Char('+'))) return LineKind::Added;
  if (line.startsWith(QLatin1Char('-'))) return LineKind::Removed;
  return LineKind::Context;
}

QColor ChangesView::Background(LineKind kind) {
  switch (kind) {
    case LineKind::Added:
      return QColor(0xd7, 0xf5, 0xdd);
    case LineKind::Removed:
      return QColor(0xfb, 0xdc, 0xdc);
    case LineKind::Header:
      return QColor(0xe8, 0xe8, 0xe8);
    case LineKind::Context:
      break;
  }
  return {};
}

}  // namespace wexpan
