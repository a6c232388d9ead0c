// The between text through a real multi-line box: shown and taken back it
// keeps every byte, and typed lines take the text's own line break.
#include "qt_base/multi_line_text.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <string>

#include "qt_test_main.h"

using wexpan::MultiLineText;

namespace {

// Gives the UTF-8 or raw bytes from a std::string as a QByteArray, so QCOMPARE sees the same type
// as the data columns.
QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// A box with its text, kept in step the way the main window keeps its own.
struct Box {
  // Shows the bytes first and connects afterwards, so loading the shown text does not call Take.
  // From then on every edit is passed to Take as it happens, the way the window keeps the text in
  // step.
  explicit Box(const QByteArray& bytes) {
    edit.setPlainText(text.Show(bytes.toStdString()));
    QObject::connect(&edit, &QPlainTextEdit::textChanged,
                     [this] { text.Take(edit.document()->toRawText()); });
  }
  // Calls Take once more on the current raw text and returns its bytes. toRawText, unlike
  // toPlainText, leaves the document's own block separators unconverted.
  QByteArray Taken() { return Bytes(text.Take(edit.document()->toRawText())); }
  // Position counts UTF-16 units, with one unit for each block separator: in "a\nb\r\nc\rd", shown
  // as blocks a|b|c|d, a is 0, its break is 1, b is 2, so 3 is right after b.
  void PutCursorAt(int position) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
  }

  QPlainTextEdit edit;
  MultiLineText text;
};

}  // namespace

class MultiLineTextTest : public QObject {
  Q_OBJECT

 private slots:
  // The lines column is the expected block count. Empty text is still one block. Only CR LF counts
  // as one break, so LF CR in the next rows is two. "\r\n\n\r" has three breaks and so four
  // blocks.
  void showsLinesAndGivesBackEveryByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");

    QTest::newRow("empty") << QByteArray() << 1;
    QTest::newRow("CR LF lines") << QByteArray("one\r\ntwo\r\nthree") << 3;
    QTest::newRow("LF lines") << QByteArray("one\ntwo") << 2;
    QTest::newRow("lone CR") << QByteArray("one\rtwo") << 2;
    QTest::newRow("CR LF, LF and CR mixed") << QByteArray("a\r\nb\nc\rd\r\n") << 5;
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << 3;
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << 3;
    QTest::newRow("only line breaks") << QByteArray("\r\n\n\r") << 4;
    // Unicode paragraph and line separators that were in the bytes stay text, not breaks: each of
    // these rows expects one block and every byte back.
    QTest::newRow("paragraph separator as text") << QByteArray(
                                                        "a\xe2\x80\xa9"
                                                        "b")
                                                 << 1;
    QTest::newRow("line separator as text") << QByteArray(
                                                   "a\xe2\x80\xa8"
                                                   "b")
                                            << 1;
    QTest::newRow("frame marks U+FDD0 and U+FDD1") << QByteArray("\xef\xb7\x90x\xef\xb7\x91") << 1;
    // Passes the length 6 because the literal holds a NUL, which would otherwise end the array at
    // "a\xc2\xa0b".
    QTest::newRow("no-break space and NUL") << QByteArray(
                                                   "a\xc2\xa0"
                                                   "b\0c",
                                                   6)
                                            << 1;
    // The stray bytes E9, FF and FE keep their place, and only the CR LF makes a second block.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("caf\xe9\r\n\xff\xfe") << 2;
  }

  void showsLinesAndGivesBackEveryByte() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    Box box(bytes);
    QCOMPARE(box.edit.document()->blockCount(), lines);
    QCOMPARE(box.Taken(), bytes);
  }

  void typedLineBreakFollowsTheText_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The typed break is CR LF when the text holds a CR LF anywhere, even after an LF, and LF
    // otherwise, including for a lone CR and for empty text.
    QTest::newRow("text with CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("text with LF") << QByteArray("a\nb") << QByteArray("a\nb\n");
    QTest::newRow("text with a lone CR") << QByteArray("a\rb") << QByteArray("a\rb\n");
    QTest::newRow("empty text") << QByteArray() << QByteArray("\n");
    QTest::newRow("mixed text with a CR LF")
        << QByteArray("a\nb\r\n") << QByteArray("a\nb\r\n\r\n");
  }

  void typedLineBreakFollowsTheText() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    Box box(before);
    // Moves to the end first, so Return appends a break instead of splitting a line.
    box.edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&box.edit, Qt::Key_Return);
    QCOMPARE(box.Taken(), after);
  }

  void shiftEnterIsALineBreakToo() {
    Box box(QByteArray("a\r\nb"));
    box.edit.moveCursor(QTextCursor::End);
    // Shift+Return in a plain text edit inserts a line separator rather than a new block. It must
    // still be taken as the text's CR LF.
    QTest::keyClick(&box.edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&box.edit, QStringLiteral("c"));
    QCOMPARE(box.Taken(), QByteArray("a\r\nb\r\nc"));
  }

  // An edit in one line leaves the breaks of every other line as they were.
  void editKeepsTheOtherBreaks() {
    Box box(QByteArray("a\nb\r\nc\rd"));
    box.PutCursorAt(3);  // after "b"
    QTest::keyClicks(&box.edit, QStringLiteral("XY"));
    // XY lands before the CR LF at the end of line b, and the LF before it and the lone CR after
    // it stay.
    QCOMPARE(box.Taken(), QByteArray("a\nbXY\r\nc\rd"));
    QTest::keyClick(&box.edit, Qt::Key_Backspace);
    QTest::keyClick(&box.edit, Qt::Key_Backspace);
    QCOMPARE(box.Taken(), QByteArray("a\nb\r\nc\rd"));
  }

  void deletingABreakJoinsItsLines() {
    Box box(QByteArray("a\rb\r\nc"));
    // Position 1 is after "a", so Delete removes the lone CR. The CR LF between b and c is
    // untouched.
    box.PutCursorAt(1);
    QTest::keyClick(&box.edit, Qt::Key_Delete);
    QCOMPARE(box.Taken(), QByteArray("ab\r\nc"));
  }

  // Two emoji share their first UTF-16 unit: replacing one by the other must
  // not cut either in half.
  void replacingACharacterThatSharesItsFirstUnit() {
    // U+1F600 is the pair D83D DE00, so positions 0 to 2 select both units of it.
    Box box(QByteArray("\xf0\x9f\x98\x80\r\n"));
    QTextCursor cursor = box.edit.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromUtf8("\xf0\x9f\x98\x81"));
    QCOMPARE(box.Taken(), QByteArray("\xf0\x9f\x98\x81\r\n"));
  }

  void invalidBytesNextToAnEditStay() {
    // E9 and FF are not UTF-8, so each is shown as one unit. Position 1 falls between them, and z
    // must go in there with both bytes kept.
    Box box(QByteArray("\xe9\xff"));
    box.PutCursorAt(1);
    QTest::keyClicks(&box.edit, QStringLiteral("z"));
    QCOMPARE(box.Taken(), QByteArray("\xe9z\xff"));
  }
};

WEXPAN_QTEST_CLASS(MultiLineTextTest)
#include "multi_line_text_test.moc"
