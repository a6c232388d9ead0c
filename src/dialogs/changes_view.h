// A page's change as a unified diff, read only, in a fixed-width font: the
// lines a run would add on a green ground, those it would remove on a red
// one, the hunk and file headers in grey. Kept to itself so that any window
// that shows a change (the list's Show Changes, a site's pages) shows it
// alike.
#pragma once

#include <QPlainTextEdit>
#include <string>

namespace wexpan {

class ChangesView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ChangesView(QWidget* parent = nullptr);

  // Shows `diff`, its bytes decoded as the list shows names (text_codec.h).
  void ShowDiff(const std::string& diff);

  // What a line of a diff is, by its first characters.
  enum class LineKind { Context, Added, Removed, Header };
  static LineKind KindOf(const QString& line);
  // The background a line of `kind` is shown on; none for context.
  static QColor Background(LineKind kind);
};

}  // namespace wexpan
