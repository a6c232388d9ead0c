// Add, Remove, Import and Export: the file list and its list box kept in
// step, with the scripted user choosing the files; the folder walk of Add
// Folder and drops.
#include "ui/file_list_commands.h"

#include <QAction>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <filesystem>

#include "qt_test_main.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

// These are positions in the File menu with separators counted: the menu test lists item 6 as
// Import List of Files and item 7 as Export List of Files.
constexpr int kImport = 6, kExport = 7;

// A window on a new document whose list holds `names`, the first selected.
struct ListedWindow : OpenWindow {
  // Fills the document's names directly, so no duplicate check or notice runs. It shows them so
  // the list box rows mirror them, then clears the changed mark so a later Changed() reports only
  // what the command under test did.
  explicit ListedWindow(const QStringList& names) {
    for (const QString& name : names) doc.files.names.push_back(name.toStdString());
    window->ShowWholeDocument();
    MarkSaved();
  }
};

// Keeps the order of `paths`, so a scripted dialog answer built from it hands Add the files in the
// dialog's own order.
std::vector<std::string> Paths(const QStringList& paths) {
  std::vector<std::string> out;
  for (const QString& path : paths) out.push_back(path.toStdString());
  return out;
}

}  // namespace

class FileListCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // An absolute path is listed as it stands. A bare name is joined to the current folder with one
  // slash, so "a.htm" in "/" becomes "/a.htm", not "//a.htm".
  void listedName_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("currentFolder");
    QTest::addColumn<QString>("listed");
    QTest::newRow("full path") << "/var/www/a.htm"
                               << "/tmp"
                               << "/var/www/a.htm";
    QTest::newRow("root folder") << "/a.htm"
                                 << "/tmp"
                                 << "/a.htm";
    QTest::newRow("bare name") << "a.htm"
                               << "/var/www"
                               << "/var/www/a.htm";
    QTest::newRow("bare name in the root folder") << "a.htm"
                                                  << "/"
                                                  << "/a.htm";
  }

  void listedName() {
    QFETCH(QString, chosen);
    QFETCH(QString, currentFolder);
    QFETCH(QString, listed);
    QCOMPARE(QString::fromStdString(ListedName(chosen.toStdString(), currentFolder.toStdString())),
             listed);
  }

  // The folder walk of Add Folder and of folder drops, over a disk that
  // fails or changes under it (through the double, for any user).
  void nameUnderTagFolder_data() {
    // A page is shortened only when it lies below the tag file's folder. "/srv/site2/a.html"
    // begins with the text "/srv/site" but is not inside that folder, so it stays whole. An empty
    // tag file, as for a new document, leaves every path whole.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tagFile");
    QTest::addColumn<QString>("listed");
    QTest::newRow("in the folder") << "/srv/site/a.html"
                                   << "/srv/site/s.tag"
                                   << "a.html";
    QTest::newRow("below it") << "/srv/site/x/y.html"
                              << "/srv/site/s.tag"
                              << "x/y.html";
    QTest::newRow("a folder whose name goes on") << "/srv/site2/a.html"
                                                 << "/srv/site/s.tag"
                                                 << "/srv/site2/a.html";
    QTest::newRow("above it") << "/srv/a.html"
                              << "/srv/site/s.tag"
                              << "/srv/a.html";
    QTest::newRow("tag file in the root folder") << "/a/b.html"
                                                 << "/s.tag"
                                                 << "a/b.html";
    QTest::newRow("new document") << "/srv/site/a.html"
                                  << ""
                                  << "/srv/site/a.html";
  }

  void nameUnderTagFolder() {
    QFETCH(QString, path);
    QFETCH(QString, tagFile);
    QFETCH(QString, listed);
    QCOMPARE(QString::fromStdString(NameUnderTagFolder(path.toStdString(), tagFile.toStdString())),
             listed);
  }

  void pagesUnder_data() {
    // An empty fault splits into a single word, so the double never fails a call in the first row.
    QTest::addColumn<QString>("fault");  // "CALL NAME": that call on NAME fails
    QTest::addColumn<QStringList>("pages");
    // This is the sorted walk of the tree that pagesUnder builds. It holds the hidden folder,
    // upper-case and mixed-case extensions, the inside of a folder named folder.html and the link
    // to a file. It leaves out notes.txt, a file named just ".html", folder.html itself and the
    // link "up". Byte order puts ".hidden" before "A.HTM" before "b.html".
    const QStringList all{"site/.hidden/d.htm",      "site/A.HTM",     "site/b.html",
                          "site/folder.html/e.html", "site/link.html", "site/sub/c.html",
                          "site/sub/deeper/f.HtMl"};
    QTest::newRow("every page below, hidden ones too, sorted") << QString() << all;
    // The two pages under sub sort last, so taking the first five drops both sub/c.html and
    // sub/deeper/f.HtMl. The walk skips the whole unreadable subtree and keeps the rest.
    const QStringList withoutSub = all.mid(0, 5);
    QTest::newRow("subfolder that cannot be opened") << "open sub" << withoutSub;
    QTest::newRow("subfolder that cannot be listed") << "list sub" << withoutSub;
    QStringList withoutA = all;
    withoutA.removeAll("site/A.HTM");
    // The fault deletes A.HTM only when its facts are asked for, after the folder was listed. The
    // walk drops the vanished page and still returns the others.
    QTest::newRow("page that vanishes after the listing") << "vanish A.HTM" << withoutA;
    // When the top folder cannot be opened, the result is simply an empty list.
    QTest::newRow("folder that cannot be opened") << "open site" << QStringList();
  }

  void pagesUnder() {
    QFETCH(QString, fault);
    QFETCH(QStringList, pages);
    TempDir dir;
    for (const char* folder : {"site/sub/deeper", "site/.hidden", "site/folder.html"}) {
      std::filesystem::create_directories(dir.File(folder));
    }
    for (const char* file :
         {"site/b.html", "site/A.HTM", "site/notes.txt", "site/.html", "site/sub/c.html",
          "site/sub/deeper/f.HtMl", "site/.hidden/d.htm", "site/folder.html/e.html"}) {
      dir.Write(file, "x");
    }
    // A link to a file counts as a page under the link's own name, site/link.html.
    std::filesystem::create_symlink("b.html", dir.File("site/link.html"));
    // A link to a folder is not followed: this one would lead round for ever.
    std::filesystem::create_symlink("..", dir.File("site/up"));
    const QStringList words = fault.split(' ');
    // The callback sees each file-system call with the entry's bare name. Returning EACCES makes
    // that call fail, and returning 0 lets it go ahead.
    FaultyFileSystem faulty([&](const FaultyFileSystem::Event& e, std::size_t&) {
      // Names are matched whole, so "sub" picks out that folder and not its children.
      if (words.size() != 2 || e.name != words[1].toStdString()) return 0;
      using Call = FaultyFileSystem::Call;
      if (words[0] == u"open" && e.call == Call::OpenFolder) return EACCES;
      if (words[0] == u"list" && e.call == Call::ListFolder) return EACCES;
      // The file is removed before the call runs, and 0 is returned, so the call itself proceeds
      // on a path that is now gone.
      if (words[0] == u"vanish" && e.call == Call::FactsOfPath) {
        std::filesystem::remove(dir.File("site/" + e.name));
      }
      return 0;
    });
    // PagesUnder answers with full paths inside the temporary folder, so the expected names are
    // built the same way.
    QStringList expected;
    for (const QString& page : pages)
      expected << QString::fromStdString(dir.File(page.toStdString()));
    QCOMPARE(Strings(PagesUnder(faulty, dir.File("site"))), expected);
  }

  void add_data() {
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("notices");

    QTest::newRow("one file") << QStringList() << QStringList{"/w/a.htm"} << QStringList{"/w/a.htm"}
                              << QStringList();
    QTest::newRow("three files, in the dialog's order")
        << QStringList{"/w/old.htm"} << QStringList{"/w/c.htm", "/w/a.htm", "/w/b.html"}
        << QStringList{"/w/old.htm", "/w/c.htm", "/w/a.htm", "/w/b.html"} << QStringList();
    // The duplicate check ignores letter case: INDEX.HTML matches the listed Index.html. It is
    // skipped with one notice, while a.htm and b.htm around it are still added in order.
    QTest::newRow("a duplicate in another letter case")
        << QStringList{"/w/Index.html"} << QStringList{"/w/a.htm", "/w/INDEX.HTML", "/w/b.htm"}
        << QStringList{"/w/Index.html", "/w/a.htm", "/w/b.htm"}
        << QStringList{"info: /w/INDEX.HTML is already in the list!"};
    // When nothing is added, the only result is the notice.
    QTest::newRow("only duplicates")
        << QStringList{"/w/a.htm"} << QStringList{"/w/A.htm"} << QStringList{"/w/a.htm"}
        << QStringList{"info: /w/A.htm is already in the list!"};
  }

  void add() {
    QFETCH(QStringList, listed);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, notices);
    ListedWindow w(listed);
    // This queues one answer holding the chosen paths, which the Add button's open dialog takes.
    w.notices.dialogs.push_back({Paths(chosen)});

    w.AddButton()->click();

    QCOMPARE(w.Rows(), rows);
    QCOMPARE(Strings(w.doc.files.names), rows);
    // The dialog comes first, then one info notice for each skipped duplicate, in the order they
    // were chosen.
    QCOMPARE(Calls(w.notices), QStringList{"open: Add Filename"} + notices);
    // Marked changed even when nothing was added.
    QVERIFY(w.Changed());
    // If anything was added, the newest (last) row is selected. With three files added after
    // old.htm there are four rows, so row 3 is selected. Otherwise the first row stays selected,
    // or none when the list is empty.
    const bool added = rows.size() > listed.size();
    QCOMPARE(w.window->SelectedRow(), added ? rows.size() - 1 : (listed.isEmpty() ? -1 : 0));
    QCOMPARE(w.RemoveButton()->isEnabled(), w.window->SelectedRow() >= 0);
    // DialogAsked spells out the request: the title, the filters, the filter shown first, multiple
    // selection, and that files must exist.
    QCOMPARE(DialogAsked(w.notices.calls.front()),
             QStringLiteral("Add Filename | All Files: *.*, HTML Files: *.htm *.html"
                            " | shows HTML Files | several | must exist"));
  }

  void cancelledDialogsChangeNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Add") << QStringLiteral("add");
    QTest::newRow("Import") << QStringLiteral("import");
    QTest::newRow("Export") << QStringLiteral("export");
  }

  void cancelledDialogsChangeNothing() {
    QFETCH(QString, command);
    ListedWindow w({"/w/a.htm"});
    // A cancelled answer means the command must stop after the dialog: no notice, no row and no
    // change mark.
    w.notices.dialogs.push_back(DialogAnswer::Cancel());
    if (command == u"add") w.AddButton()->click();
    if (command == u"import") w.FileMenuItem(kImport)->trigger();
    if (command == u"export") w.FileMenuItem(kExport)->trigger();
    QCOMPARE(w.Rows(), QStringList{"/w/a.htm"});
    QVERIFY(!w.Changed());
    // The one call is the dialog itself.
    QCOMPARE(w.notices.calls.size(), 1u);
  }

  void remove_data() {
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selectedAfter");
    const QStringList three{"/w/a.htm", "/w/b.htm", "/w/c.htm"};
    // The row that took the removed row's place is selected; after the
    // last row, the new last one.
    QTest::newRow("first row") << three << 0 << QStringList{"/w/b.htm", "/w/c.htm"} << 0;
    QTest::newRow("middle row") << three << 1 << QStringList{"/w/a.htm", "/w/c.htm"} << 1;
    // Removing the last of three leaves two rows, so the selection moves to the new last index, 1.
    QTest::newRow("last row") << three << 2 << QStringList{"/w/a.htm", "/w/b.htm"} << 1;
    // Removing the only row leaves no selection and turns Remove off.
    QTest::newRow("only row") << QStringList{"/w/a.htm"} << 0 << QStringList() << -1;
  }

  void remove() {
    QFETCH(QStringList, listed);
    QFETCH(int, selected);
    QFETCH(QStringList, rows);
    QFETCH(int, selectedAfter);
    ListedWindow w(listed);
    w.window->SelectRow(selected);

    w.RemoveButton()->click();

    QCOMPARE(w.Rows(), rows);
    QCOMPARE(Strings(w.doc.files.names), rows);
    QCOMPARE(w.window->SelectedRow(), selectedAfter);
    QCOMPARE(w.RemoveButton()->isEnabled(), selectedAfter >= 0);
    QVERIFY(w.Changed());
    // Remove asks nothing and tells nothing, even though it marks the document changed.
    QCOMPARE(Calls(w.notices), QStringList());
  }

  // With nothing selected Remove does nothing, not even mark a change; the
  // list taking the focus selects nothing either.
  void removeWithoutSelectionDoesNothing() {
    ListedWindow w({"/w/a.htm", "/w/b.htm"});
    // A row of -1 clears the selection, which turns Remove off.
    w.window->SelectRow(-1);
    QVERIFY(!w.RemoveButton()->isEnabled());
    // Taking the focus must not select a first row on its own, or the Remove click below would
    // delete it.
    w.FileListBox()->setFocus();
    QCOMPARE(w.window->SelectedRow(), -1);
    QVERIFY(!w.RemoveButton()->isEnabled());
    w.RemoveButton()->click();
    QCOMPARE(w.Rows(), QStringList({"/w/a.htm", "/w/b.htm"}));
    QVERIFY(!w.Changed());
  }

  void importReplacesTheListWholesale() {
    TempDir dir;
    // The list file holds all names in one quoted field, split by CRLF. It repeats one name
    // exactly and once in other letter case, and Import keeps all three, unlike Add.
    const std::string list = dir.Write("list.txt", "\"/w/x.htm\r\n/w/X.HTM\r\n/w/x.htm\"\r\n");
    ListedWindow w({"/w/a.htm"});
    // A named tag file lets the test show that importing a list keeps the current file name and
    // only adds the changed star to the caption.
    w.window->SetCurrentFile("/w/site.tag");
    w.notices.dialogs.push_back({{list}});

    w.FileMenuItem(kImport)->trigger();

    QCOMPARE(w.Rows(), QStringList({"/w/x.htm", "/w/X.HTM", "/w/x.htm"}));
    QCOMPARE(w.window->SelectedRow(), 0);
    QVERIFY(w.Changed());
    QCOMPARE(w.window->CurrentFile().TagFile(), std::string("/w/site.tag"));
    QCOMPARE(ShownCaption(*w.window), QStringLiteral("Wexpan - /w/site.tag*"));
    QCOMPARE(DialogAsked(w.notices.calls.front()),
             QStringLiteral("Import List of Files | All Files: *.*, Text Files: *.txt"
                            " | shows Text Files | must exist"));
  }

  void importOfAMissingFileFails() {
    TempDir dir;
    ListedWindow w({"/w/a.htm"});
    w.notices.dialogs.push_back({{dir.File("gone.txt")}});
    w.FileMenuItem(kImport)->trigger();
    QCOMPARE(Calls(w.notices),
             QStringList({"open: Import List of Files", "error: Import failed."}));
    // The failed import leaves the old rows and the saved state as they were.
    QCOMPARE(w.Rows(), QStringList{"/w/a.htm"});
    QVERIFY(!w.Changed());
  }

  void exportWritesTheListAlone_data() {
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QByteArray>("bytes");
    // Export writes the names in one quoted field joined by CRLF, then a final CRLF. This is the
    // same shape Import reads in importReplacesTheListWholesale.
    QTest::newRow("two names") << QStringList{"/w/a.htm", "/w/b.htm"}
                               << QByteArray("\"/w/a.htm\r\n/w/b.htm\"\r\n");
    // An empty list still writes a pair of quotes and the line end.
    QTest::newRow("empty list") << QStringList() << QByteArray("\"\"\r\n");
  }

  void exportWritesTheListAlone() {
    QFETCH(QStringList, listed);
    QFETCH(QByteArray, bytes);
    TempDir dir;
    ListedWindow w(listed);
    w.notices.dialogs.push_back({{dir.File("list.txt")}});
    w.FileMenuItem(kExport)->trigger();
    QCOMPARE(Bytes(ReadBytes(dir.File("list.txt"))), bytes);
    // Exporting writes only the list file, so the document stays unchanged.
    QVERIFY(!w.Changed());
    QCOMPARE(DialogAsked(w.notices.calls.front()),
             QStringLiteral("Export List of Files | All Files: *.*, Text Files: *.txt"
                            " | shows Text Files | asks before overwriting | adds .txt"));
  }

  void exportThatCannotWriteSaysWhy() {
    TempDir dir;
    ListedWindow w({"/w/a.htm"});
    // The folder does not exist, so the write fails after the save dialog.
    w.notices.dialogs.push_back({{dir.File("no-folder/list.txt")}});
    w.FileMenuItem(kExport)->trigger();
    QCOMPARE(Calls(w.notices),
             QStringList({"save: Export List of Files", "error: Error:  Path not found 76"}));
    QVERIFY(!w.Changed());
  }
};

WEXPAN_QTEST_CLASS(FileListCommandsTest)
#include "file_list_commands_test.moc"
