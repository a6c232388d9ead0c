// New, Open, Save, Save As, Exit and the close query, with the question
// that guards unsaved changes, answered by a scripted user.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>

#include "base/error.h"
#include "qt_test_main.h"
#include "support/temp_dir.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

// Positions handed to FileMenuItem, counted down the File menu. Numbers that are skipped belong to
// items these tests never trigger, so a change to the menu's order must change these too.
constexpr int kNew = 0, kOpen = 1, kSave = 3, kSaveAs = 4, kExit = 10;

// Four quoted fields, each followed by CRLF: start tag, end tag, between text and file list. The
// between text holds its own CRLF inside its quotes, and the file list names the single file
// "/w/a.htm" that the failed-open test expects still to see listed.
const char* const kSiteTag =
    "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"line 1\r\nline 2\"\r\n\"/w/a.htm\"\r\n";

// What the user does with the save that the question may start.
enum class SaveGoes { Works, Fails, DialogCancelled };

// A window open on a tag file of `dir`, with an unsaved edit in its start tag.
struct ChangedNamedDocument : OpenWindow {
  // The window starts on the site.tag just written into dir, which becomes its current file. The
  // edit below is what makes it changed.
  explicit ChangedNamedDocument(const TempDir& dir)
      : OpenWindow("/tag/" + dir.Write("site.tag", kSiteTag) + "/tag/") {
    // The edit differs from the saved "<!--s-->" only in case, so any later write of the file can
    // be recognised because it starts with "\"<!--S-->\"".
    TagStartBox()->setText(QStringLiteral("<!--S-->"));
  }
};

// Makes the next write of the tag file fail: its name now runs through a
// file as if it were a folder, which nobody can write to, root included.
void MakeWritesFail(OpenWindow& w) {
  // A path that continues below an existing regular file can never be created, whatever the user's
  // rights. The document is marked changed again after the rename so that commands still treat it
  // as unsaved.
  w.window->SetCurrentFile(w.window->CurrentFile().TagFile() + "/in-a-file/site.tag");
  w.window->MarkChanged();
}

}  // namespace

class DocumentCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // On a document without edits, New and Open ask no question. The only recorded call is Open's
  // dialog, and close() succeeds with nothing further asked.
  void cleanDocumentAsksNothing() {
    TempDir dir;
    const std::string other = dir.Write("other.tag", kSiteTag);
    OpenWindow w;
    w.notices.dialogs.push_back({{other}});
    w.FileMenuItem(kNew)->trigger();
    w.FileMenuItem(kOpen)->trigger();
    QCOMPARE(Calls(w.notices), QStringList{"open: Open"});
    QVERIFY(w.window->close());
    QCOMPARE(Calls(w.notices), QStringList{"open: Open"});
  }

  // With a tag file, the question names its full path. An unnamed window gets the short wording,
  // and an edit in the between box alone is enough to count as a change.
  void questionNamesTheTagFile() {
    TempDir dir;
    ChangedNamedDocument named(dir);
    named.notices.answers = {Answer::Cancel};
    named.FileMenuItem(kNew)->trigger();
    QCOMPARE(Calls(named.notices),
             QStringList{QString::fromStdString("ask: Do you want to save your changes to " +
                                                dir.File("site.tag") + "?")});

    OpenWindow fresh;
    fresh.BetweenBox()->setPlainText(QStringLiteral("x"));
    fresh.notices.answers = {Answer::Cancel};
    fresh.FileMenuItem(kNew)->trigger();
    QCOMPARE(Calls(fresh.notices), QStringList{"ask: Do you want to save your changes?"});
  }

  // New after the question, for every answer and every way the save goes.
  void newAfterTheQuestion_data() {
    // namedDocument picks ChangedNamedDocument or an unnamed window with the same edit. emptied
    // means New cleared the window. written means the target file holds the edit. errorBox is the
    // text an error notice must start with, or "" for none.
    QTest::addColumn<bool>("namedDocument");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("save");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("errorBox");

    // Answer and SaveGoes travel through int columns and are cast back in the test.
    const int yes = int(Answer::Yes), no = int(Answer::No), cancel = int(Answer::Cancel);
    const int works = int(SaveGoes::Works), fails = int(SaveGoes::Fails),
              dialogCancelled = int(SaveGoes::DialogCancelled);
    QTest::newRow("No drops the changes") << true << no << works << true << false << "";
    QTest::newRow("Cancel keeps everything") << true << cancel << works << false << false << "";
    QTest::newRow("Yes saves, then empties") << true << yes << works << true << true << "";
    // A failed save leaves New undone: the edits, the changed mark and the caption all stay, and
    // the last call is an error box.
    QTest::newRow("Yes, but the save fails")
        << true << yes << fails << false << false << "Error:  ";
    // An unnamed document has nowhere to save, so Yes goes through Save As and needs a scripted
    // dialog answer. Cancelling that dialog also cancels New.
    QTest::newRow("Yes on a new document saves as") << false << yes << works << true << true << "";
    QTest::newRow("Yes, but Save As is cancelled")
        << false << yes << dialogCancelled << false << false << "";
  }

  void newAfterTheQuestion() {
    QFETCH(bool, namedDocument);
    QFETCH(int, answer);
    QFETCH(int, save);
    QFETCH(bool, emptied);
    QFETCH(bool, written);
    QFETCH(QString, errorBox);
    TempDir dir;
    // Held through the base type so that both kinds of window run the same steps below.
    std::unique_ptr<OpenWindow> w;
    if (namedDocument) {
      w = std::make_unique<ChangedNamedDocument>(dir);
    } else {
      w = std::make_unique<OpenWindow>();
      w->TagStartBox()->setText(QStringLiteral("<!--S-->"));
    }
    // Taken before MakeWritesFail renames the document. On a failing save it therefore still
    // points at the real site.tag, which must keep kSiteTag's bytes.
    const std::string target =
        namedDocument ? w->window->CurrentFile().TagFile() : dir.File("new.tag");
    w->notices.answers = {Answer(answer)};
    if (!namedDocument) {
      // Only the unnamed document needs a dialog; a named one saves in place without asking.
      w->notices.dialogs.push_back(save == int(SaveGoes::DialogCancelled) ? DialogAnswer::Cancel()
                                                                          : DialogAnswer{{target}});
    }
    // The caption is read after the rename, so a failed save compares against the caption the
    // window showed just before New.
    if (save == int(SaveGoes::Fails)) MakeWritesFail(*w);
    const QString captionBefore = ShownCaption(*w->window);

    w->FileMenuItem(kNew)->trigger();

    // Trace for "Yes, but the save fails": emptied is false, so the start box keeps "<!--S-->",
    // Changed() stays true, the caption is unchanged and the file on disk still equals kSiteTag.
    QCOMPARE(w->TagStartBox()->text().isEmpty(), emptied);
    QCOMPARE(w->Changed(), !emptied);
    QCOMPARE(ShownCaption(*w->window),
             emptied ? QStringLiteral("Wexpan - new tag") : captionBefore);
    if (written) QVERIFY(ReadBytes(target).starts_with("\"<!--S-->\"\r\n"));
    if (!written && namedDocument) QCOMPARE(Bytes(ReadBytes(target)), QByteArray(kSiteTag));
    const QStringList calls = Calls(w->notices);
    // Every row asks the question, so calls is never empty here.
    QCOMPARE(calls.last().startsWith(QStringLiteral("error: ") + errorBox), !errorBox.isEmpty());
    QCOMPARE(w->notices.unexpected.size(), 0u);
  }

  // Open after the question: a save that did not happen stops the command
  // before its dialog; otherwise the chosen file is opened.
  void openAfterTheQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("opened");
    // opened says whether the chosen file ends up in the window.
    QTest::newRow("No opens without saving") << int(Answer::No) << false << true;
    QTest::newRow("Yes saves, then opens") << int(Answer::Yes) << false << true;
    QTest::newRow("Cancel opens nothing") << int(Answer::Cancel) << false << false;
    QTest::newRow("Yes, but the save fails") << int(Answer::Yes) << true << false;
  }

  void openAfterTheQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, opened);
    TempDir dir;
    const std::string other =
        dir.Write("other.tag", "\"<b>\"\r\n\"</b>\"\r\n\"bold\"\r\n\"/w/x.htm\r\n/w/y.htm\"\r\n");
    ChangedNamedDocument w(dir);
    w.notices.answers = {Answer(answer)};
    // A dialog is queued only where Open reaches it. After Cancel or a failed save, the command
    // must stop before asking, which is checked by the missing "open: Open".
    if (opened) w.notices.dialogs.push_back({{other}});
    if (saveFails) MakeWritesFail(w);

    w.FileMenuItem(kOpen)->trigger();

    if (opened) {
      QCOMPARE(ShownCaption(*w.window), QString::fromStdString("Wexpan - " + other));
      QCOMPARE(w.TagStartBox()->text(), QStringLiteral("<b>"));
      // The other file's list field holds two names separated by CRLF, shown as two rows with the
      // first one selected.
      QCOMPARE(w.Rows(), QStringList({"/w/x.htm", "/w/y.htm"}));
      QCOMPARE(w.window->SelectedRow(), 0);
      QVERIFY(!w.Changed());
    } else {
      QCOMPARE(w.TagStartBox()->text(), QStringLiteral("<!--S-->"));
      QVERIFY(w.Changed());
      QVERIFY(!Calls(w.notices).contains(QStringLiteral("open: Open")));
    }
    QCOMPARE(w.notices.unexpected.size(), 0u);
  }

  // No discards the edits only once something replaces them. A cancelled Open dialog keeps the
  // edits, the changed mark and the file name.
  void openDialogCancelledAfterNoKeepsTheEdits() {
    TempDir dir;
    ChangedNamedDocument w(dir);
    w.notices.answers = {Answer::No};
    w.notices.dialogs.push_back(DialogAnswer::Cancel());
    w.FileMenuItem(kOpen)->trigger();
    QCOMPARE(w.TagStartBox()->text(), QStringLiteral("<!--S-->"));
    QVERIFY(w.Changed());
    QCOMPARE(w.window->CurrentFile().TagFile(), dir.File("site.tag"));
  }

  // Nothing of a tag file that failed to load reaches the window: the
  // document, its name, caption and changed mark stay exactly as they were.
  void openOfATagFileThatFailsChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    // Only two of the four fields are present. An empty "said" accepts any message start, so for
    // the UTF-16 row only the " in file: " ending is checked.
    QTest::newRow("too few fields")
        << QByteArray("\"<b>\"\r\n\"</b>\"\r\n") << QStringLiteral("Input past end of file: 62");
    // The length is given because the bytes contain NULs: a two-byte mark, then five characters of
    // two bytes each, 12 bytes in all.
    QTest::newRow("saved as UTF-16") << QByteArray("\xff\xfe\"\0<\0b\0>\0\"\0", 12) << QString();
  }

  void openOfATagFileThatFailsChangesNothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    // Runs once with a changed document (No is answered so Open reaches its dialog) and once with
    // a saved one.
    for (const bool changed : {true, false}) {
      TempDir dir;
      const std::string broken = dir.Write("broken.tag", bytes.toStdString());
      ChangedNamedDocument w(dir);
      if (!changed) w.MarkSaved();
      // The snapshot is taken after MarkSaved, so it is exactly what must survive the failed load.
      const TagDocument before = w.doc;
      const QString title = ShownCaption(*w.window);
      if (changed) w.notices.answers = {Answer::No};
      w.notices.dialogs.push_back({{broken}});
      w.FileMenuItem(kOpen)->trigger();
      const NoticeCall& last = w.notices.calls.back();
      // A file that fails to load is reported as a plain notice, not as an error box like a failed
      // save.
      QCOMPARE(QString::fromStdString(last.kind), QStringLiteral("plain"));
      QVERIFY(QString::fromStdString(last.text).startsWith(said));
      QVERIFY(QString::fromStdString(last.text).endsWith(
          QString::fromStdString(" in file: " + broken)));
      QCOMPARE(ShownCaption(*w.window), title);
      QCOMPARE(w.window->CurrentFile().TagFile(), dir.File("site.tag"));
      QCOMPARE(w.Changed(), changed);
      QCOMPARE(w.TagStartBox()->text(), QString::fromStdString(before.tagStart));
      QCOMPARE(Bytes(w.doc.tagEnd), Bytes(before.tagEnd));
      QCOMPARE(Bytes(w.doc.betweenText), Bytes(before.betweenText));
      QCOMPARE(Strings(w.doc.files.names), Strings(before.files.names));
      QCOMPARE(w.Rows(), QStringList{"/w/a.htm"});
    }
  }

  // Relative names are taken from the tag file's folder: Save As elsewhere
  // rewrites them to name the same files; absolute names stay as written.
  void saveAsIntoAnotherFolderKeepsNamingTheSameFiles() {
    // Save As from site/ into the parent folder turns "a.htm" into "site/a.htm" so it names the
    // same file, while "/w/b.htm" is written unchanged.
    TempDir dir;
    std::filesystem::create_directory(dir.File("site"));
    const std::string tagFile = dir.Write(
        "site/site.tag", "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"x\"\r\n\"a.htm\r\n/w/b.htm\"\r\n");
    OpenWindow w("/tag/" + tagFile + "/tag/");
    w.notices.dialogs.push_back({{dir.File("copy.tag")}});
    w.FileMenuItem(kSaveAs)->trigger();
    QCOMPARE(w.Rows(), QStringList({"site/a.htm", "/w/b.htm"}));
    QVERIFY(!w.Changed());
    QCOMPARE(Bytes(ReadBytes(dir.File("copy.tag"))),
             QByteArray("\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"x\"\r\n\"site/a.htm\r\n/w/b.htm\"\r\n"));
    // The file it came from keeps its own names.
    QCOMPARE(Bytes(ReadBytes(tagFile)),
             QByteArray("\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"x\"\r\n\"a.htm\r\n/w/b.htm\"\r\n"));
  }

  // With both dialogs cancelled, exactly two calls are recorded. The caption has no changed mark
  // because nothing was edited.
  void dialogsAreAskedAsTheCommandsSay() {
    OpenWindow w;
    w.notices.dialogs = {DialogAnswer::Cancel(), DialogAnswer::Cancel()};
    w.FileMenuItem(kOpen)->trigger();
    w.FileMenuItem(kSaveAs)->trigger();
    QCOMPARE(w.notices.calls.size(), 2u);
    QCOMPARE(DialogAsked(w.notices.calls[0]),
             QStringLiteral("Open | All Files: *.*, TAG Files: *.tag | shows TAG Files"
                            " | must exist"));
    QCOMPARE(DialogAsked(w.notices.calls[1]),
             QStringLiteral("Save As | All Files: *.*, TAG Files: *.tag | shows TAG Files"
                            " | asks before overwriting | adds .tag"));
    QCOMPARE(ShownCaption(*w.window), QStringLiteral("Wexpan - new tag"));
  }

  // Open and Save give back the tag file byte for byte.
  void openThenSaveRoundTrip() {
    // The between text mixes CRLF, a lone LF, a lone CR and a non-ASCII byte, and all of it must
    // come back unchanged.
    TempDir dir;
    const std::string bytes =
        "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"a "
        "|||CODEQUOTE|||quoted|||CODEQUOTE|||\r\nb\nc\rd\xe9\"\r\n"
        "\"/w/a.htm\r\n/w/b.htm\"\r\n";
    const std::string file = dir.Write("site.tag", bytes);
    OpenWindow w;
    w.notices.dialogs.push_back({{file}});
    w.FileMenuItem(kOpen)->trigger();
    // Overwriting the file on disk proves that Save writes the window's document and does not
    // leave the old file in place.
    dir.Write("site.tag", "overwritten");
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Bytes(ReadBytes(file)), Bytes(bytes));
    // Saving a named document opens no dialog, so Open's dialog is the only recorded call.
    QCOMPARE(Calls(w.notices), QStringList{"open: Open"});
    QCOMPARE(ShownCaption(*w.window), QString::fromStdString("Wexpan - " + file));
    QVERIFY(!w.Changed());
  }

  // The shared end tag box shows the tag file's fifth field, marks the
  // document changed, and Save writes the field only while it is on.
  void sharedEndTagBoxFollowsTheTagFile() {
    TempDir dir;
    // A fifth field holding "shared-end-tag" marks shared end tags; without it a file has four
    // fields.
    const std::string four = "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"b\"\r\n\"/w/a.htm\"\r\n";
    const std::string five = four + "\"shared-end-tag\"\r\n";
    const std::string file = dir.Write("site.tag", five);
    OpenWindow w;
    w.notices.dialogs.push_back({{file}});
    w.FileMenuItem(kOpen)->trigger();
    QVERIFY(w.SharedEndTagBox()->isChecked());
    QVERIFY(!w.Changed());
    w.SharedEndTagBox()->click();
    QVERIFY(w.Changed());
    w.FileMenuItem(kSave)->trigger();
    // Unticking the box and saving drops the fifth field, and ticking it again writes the field
    // back. New then resets the box to unticked.
    QCOMPARE(Bytes(ReadBytes(file)), Bytes(four));
    w.SharedEndTagBox()->click();
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Bytes(ReadBytes(file)), Bytes(five));
    w.FileMenuItem(kNew)->trigger();
    QVERIFY(!w.SharedEndTagBox()->isChecked());
  }

  void saveOnANewDocumentIsSaveAs() {
    TempDir dir;
    OpenWindow w;
    w.TagStartBox()->setText(QStringLiteral("<i>"));
    w.notices.dialogs.push_back({{dir.File("new.tag")}});
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Calls(w.notices), QStringList{"save: Save As"});
    // A new document's first save writes the typed start tag and three empty fields, with no fifth
    // field because the shared box is off.
    QCOMPARE(Bytes(ReadBytes(dir.File("new.tag"))),
             QByteArray("\"<i>\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"));
    QCOMPARE(ShownCaption(*w.window), QString::fromStdString("Wexpan - " + dir.File("new.tag")));
    QVERIFY(!w.window->CurrentFile().IsNew());
    QVERIFY(!w.Changed());
  }

  void failedSaveIsReportedAndKeepsTheChanges() {
    TempDir dir;
    ChangedNamedDocument w(dir);
    MakeWritesFail(w);
    const QString caption = ShownCaption(*w.window);
    w.FileMenuItem(kSave)->trigger();
    const QStringList calls = Calls(w.notices);
    // A named document saves without a dialog, so the error box is the only call, and it names the
    // unwritable path MakeWritesFail set.
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls[0].startsWith(QStringLiteral("error: Error:  ")), qPrintable(calls[0]));
    // The box says which file could not be written.
    QVERIFY2(
        calls[0].endsWith(QString::fromStdString(" in file: " + w.window->CurrentFile().TagFile())),
        qPrintable(calls[0]));
    QVERIFY(w.Changed());
    QCOMPARE(ShownCaption(*w.window), caption);
  }

  // Save As where nothing can be written (a folder that is a file: no
  // permission bits stop root) keeps the description and number and names
  // the file.
  void saveAsThatCannotWriteNamesTheFile() {
    TempDir dir;
    // Write returns the path of an empty regular file, and "/site.tag" below it cannot be created.
    const std::string blocked = dir.Write("blocked", "") + "/site.tag";
    OpenWindow w;
    w.TagStartBox()->setText(QStringLiteral("<i>"));
    w.notices.dialogs.push_back({{blocked}});
    w.FileMenuItem(kSaveAs)->trigger();
    const QStringList calls = Calls(w.notices);
    // The first call is the Save As dialog, the second the error box. The box carries a number
    // (optionally negative) before " in file: " and ends with the chosen path. The document stays
    // new.
    QCOMPARE(calls.size(), 2);
    const QString box = calls[1];
    QVERIFY2(box.startsWith(QStringLiteral("error: Error:  ")), qPrintable(box));
    QVERIFY2(box.contains(QRegularExpression(QStringLiteral(" -?\\d+ in file: "))),
             qPrintable(box));
    QVERIFY2(box.endsWith(QString::fromStdString(" in file: " + blocked)), qPrintable(box));
    QVERIFY(w.window->CurrentFile().IsNew());
  }

  // A new document lists whole names; its first save lists those under its
  // folder relative to it, and leaves the others whole.
  void firstSaveMakesTheNamesUnderItsFolderRelative() {
    TempDir dir;
    const std::string site = dir.File("site");
    std::filesystem::create_directory(site);
    OpenWindow w;
    // dir/elsewhere.html lies outside site/, so after saving into site/ it stays whole rather than
    // becoming a relative name that climbs out of the folder.
    w.doc.files.names = {site + "/a.html", site + "/sub/b.html", dir.File("elsewhere.html"),
                         "/srv/other/c.html"};
    // The names were set directly on the document, so the window is told to show it again before
    // the rows are compared.
    w.window->ShowWholeDocument();
    w.notices.dialogs.push_back({{site + "/site.tag"}});
    w.FileMenuItem(kSaveAs)->trigger();
    QCOMPARE(w.Rows(), QStringList({"a.html", "sub/b.html",
                                    QString::fromStdString(dir.File("elsewhere.html")),
                                    "/srv/other/c.html"}));
    // Relative names are written to the file as well, one per line inside the list field.
    QVERIFY(ReadBytes(site + "/site.tag").find("\"a.html\r\nsub/b.html\r\n") != std::string::npos);
  }

  void saveAs_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("writeFails");
    QTest::newRow("file chosen") << false << false;
    QTest::newRow("dialog cancelled") << true << false;
    QTest::newRow("write fails") << false << true;
  }

  // Save As gives the document its new name only once it is written there.
  void saveAs() {
    QFETCH(bool, cancelled);
    QFETCH(bool, writeFails);
    TempDir dir;
    ChangedNamedDocument w(dir);
    const std::string before = w.window->CurrentFile().TagFile();
    const QString captionBefore = ShownCaption(*w.window);
    // no-folder is never created, so writing copy.tag inside it fails.
    const std::string target = writeFails ? dir.File("no-folder/copy.tag") : dir.File("copy.tag");
    w.notices.dialogs.push_back(cancelled ? DialogAnswer::Cancel() : DialogAnswer{{target}});

    w.FileMenuItem(kSaveAs)->trigger();

    const bool saved = !cancelled && !writeFails;
    QCOMPARE(w.window->CurrentFile().TagFile(), saved ? target : before);
    QCOMPARE(ShownCaption(*w.window),
             saved ? QString::fromStdString("Wexpan - " + target) : captionBefore);
    // The document already had a name, so even a failed or cancelled Save As leaves it not new.
    QVERIFY(!w.window->CurrentFile().IsNew());
    QCOMPARE(w.Changed(), !saved);
    const QStringList calls = Calls(w.notices);
    QCOMPARE(calls.size(), writeFails ? 2 : 1);
    if (writeFails) {
      // A failed write adds an error box after the dialog; it ends with 76 and the target path.
      QVERIFY2(calls[1].startsWith(QStringLiteral("error: Error:  ")) &&
                   calls[1].endsWith(QStringLiteral("76") +
                                     " in file: " + QString::fromStdString(target)),
               qPrintable(calls[1]));
    }
    if (saved) QVERIFY(ReadBytes(target).starts_with("\"<!--S-->\""));
  }

  void saveAsOfANewDocumentThatFailsStaysNew() {
    TempDir dir;
    OpenWindow w;
    w.TagEndBox()->setText(QStringLiteral("x"));
    w.notices.dialogs.push_back({{dir.File("no-folder/new.tag")}});
    w.FileMenuItem(kSaveAs)->trigger();
    // A failed first Save As gives the document no name: it stays new with an empty tag file name,
    // and the caption keeps its "*".
    QVERIFY(w.window->CurrentFile().IsNew());
    QVERIFY(w.window->CurrentFile().TagFile().empty());
    // Still unsaved: the caption keeps its mark.
    QCOMPARE(ShownCaption(*w.window), QStringLiteral("Wexpan - new tag*"));
    QVERIFY(w.Changed());
  }

  // Exit and the close box take the same path through the question.
  void closing_data() {
    QTest::addColumn<bool>("byExit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("closes");
    // Four answers for each path gives eight rows. The window closes only after No, or after Yes
    // with a save that works.
    for (bool byExit : {true, false}) {
      const char* how = byExit ? "Exit" : "close box";
      QTest::addRow("%s, Cancel", how) << byExit << int(Answer::Cancel) << false << false;
      QTest::addRow("%s, No", how) << byExit << int(Answer::No) << false << true;
      QTest::addRow("%s, Yes", how) << byExit << int(Answer::Yes) << false << true;
      QTest::addRow("%s, Yes but the save fails", how)
          << byExit << int(Answer::Yes) << true << false;
    }
  }

  void closing() {
    QFETCH(bool, byExit);
    QFETCH(int, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, closes);
    TempDir dir;
    ChangedNamedDocument w(dir);
    w.notices.answers = {Answer(answer)};
    if (saveFails) MakeWritesFail(w);
    if (byExit) {
      w.FileMenuItem(kExit)->trigger();
    } else {
      // The close box path: close() asks the same question through the window's close handling.
      w.window->close();
    }
    QCOMPARE(w.window->isVisible(), !closes);
    // After No the window closes with its changed mark still set, because the edits were dropped,
    // not saved. After a successful Yes the mark is cleared, and a window that stays open keeps
    // its edits.
    QCOMPARE(w.Changed(), !closes || answer == int(Answer::No));
    if (answer == int(Answer::Yes) && !saveFails) {
      QVERIFY(ReadBytes(dir.File("site.tag")).starts_with("\"<!--S-->\""));
    }
  }
};

// The QObject test class is declared in this source file, which is why its generated .moc file is
// included right after.
WEXPAN_QTEST_CLASS(DocumentCommandsTest)
#include "document_commands_test.moc"
