// The settings a tag file keeps beyond its four fields, as the window shows
// them: the fit links box, and a block's text taken from a master file
// (shown in the between text box, written back by Save, chosen and given up
// in the File menu).
#include "ui/master_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "qt_test_main.h"
#include "support/temp_dir.h"
#include "window_test_support.h"

using namespace wexpan;
using namespace wexpan::test;

namespace {

constexpr int kNew = 0, kOpen = 1, kSave = 3, kSaveAs = 4;
constexpr int kTakeText = 0, kKeepText = 1;

const char* const kMaster = "<a href=\"../index.html\">Home</a>\n<a href=\"a.html\">A</a>\n";
const char* const kMenuTag =
    "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"\"\r\n\"../*.html\"\r\n"
    "\"text-from:../Library/nav.lbi\"\r\n";

// A site with a block's tag file in blocks/ and its master in Library/.
struct Site {
  Site() {
    std::filesystem::create_directory(dir.File("blocks"));
    std::filesystem::create_directory(dir.File("Library"));
    master = dir.Write("Library/nav.lbi", kMaster);
    tagFile = dir.Write("blocks/menu.tag", kMenuTag);
  }
  TempDir dir;
  std::string master;
  std::string tagFile;
};

// A window that opened the site's tag file with File > Open.
struct OpenOnSite : OpenWindow {
  explicit OpenOnSite(const Site& site) {
    notices.dialogs.push_back({{site.tagFile}});
    FileMenuItem(kOpen)->trigger();
    notices.calls.clear();
  }
};

}  // namespace

class MasterCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // The box shows the setting as the tag file has it, marks the document
  // changed, and Save writes the field in its place among the others.
  void fitLinksBoxFollowsTheTagFile() {
    TempDir dir;
    const std::string four = "\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"b\"\r\n\"/w/a.htm\"\r\n";
    const std::string both = four + "\"shared-end-tag\"\r\n\"fit-links\"\r\n";
    const std::string file = dir.Write("site.tag", both);
    OpenWindow w;
    w.notices.dialogs.push_back({{file}});
    w.FileMenuItem(kOpen)->trigger();
    QVERIFY(w.FitLinksBox()->isChecked());
    QVERIFY(!w.Changed());
    w.FitLinksBox()->click();
    QVERIFY(w.Changed());
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Bytes(ReadBytes(file)), Bytes(four + "\"shared-end-tag\"\r\n"));
    w.FitLinksBox()->click();
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Bytes(ReadBytes(file)), Bytes(both));
    w.FileMenuItem(kNew)->trigger();
    QVERIFY(!w.FitLinksBox()->isChecked());
  }

  // A setting of a newer version is refused whole: the window keeps its
  // document rather than open one that a Save would strip of it.
  void unknownSettingIsRefusedByOpen() {
    TempDir dir;
    const std::string file =
        dir.Write("site.tag", "\"s\"\r\n\"e\"\r\n\"b\"\r\n\"a.html\"\r\n\"colour:red\"\r\n");
    OpenWindow w;
    w.TagStartBox()->setText(QStringLiteral("mine"));
    w.MarkSaved();
    w.notices.dialogs.push_back({{file}});
    w.FileMenuItem(kOpen)->trigger();
    QCOMPARE(Calls(w.notices),
             QStringList({"open: Open",
                          QString::fromStdString("plain: Unknown setting: \"colour:red\": 322 in "
                                                 "file: " +
                                                 file)}));
    QCOMPARE(w.TagStartBox()->text(), QStringLiteral("mine"));
    QVERIFY(w.window->CurrentFile().IsNew());
  }

  // Whether the tag file is named on the command line or opened from the
  // menu, the box shows the master's bytes and the window says where they
  // come from.
  void masterTextIsShownWithItsName_data() {
    QTest::addColumn<bool>("fromCommandLine");
    QTest::newRow("command line") << true;
    QTest::newRow("File > Open") << false;
  }

  void masterTextIsShownWithItsName() {
    QFETCH(bool, fromCommandLine);
    Site site;
    std::unique_ptr<OpenWindow> w;
    if (fromCommandLine) {
      w = std::make_unique<OpenWindow>("/tag/" + site.tagFile + "/tag/");
    } else {
      w = std::make_unique<OpenOnSite>(site);
    }
    QCOMPARE(Calls(w->notices), QStringList());
    QCOMPARE(w->window->Document().betweenText, std::string(kMaster));
    QCOMPARE(w->BetweenBox()->toPlainText(),
             QStringLiteral("<a href=\"../index.html\">Home</a>\n<a href=\"a.html\">A</a>\n"));
    QVERIFY(w->TextFromLabel()->isVisible());
    QVERIFY2(w->TextFromLabel()->text().startsWith(QStringLiteral("Text from ")),
             qPrintable(w->TextFromLabel()->text()));
    QVERIFY2(w->BetweenBox()->toolTip().contains(QStringLiteral("Text from ../Library/nav.lbi")),
             qPrintable(w->BetweenBox()->toolTip()));
    QVERIFY(w->MasterMenuItem(kKeepText)->isEnabled());
    QVERIFY(!w->Changed());
  }

  // Save writes an edited text to the master, byte for byte, and the tag
  // file keeps only the master's name; unedited, the master is not written
  // (another program may have changed it meanwhile, and that stands).
  void saveWritesTheEditedTextToTheMaster() {
    Site site;
    OpenOnSite w(site);
    w.BetweenBox()->setPlainText(QStringLiteral("<a href=\"b.html\">B</a>\n"));
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Calls(w.notices), QStringList());
    QCOMPARE(Bytes(ReadBytes(site.master)), QByteArray("<a href=\"b.html\">B</a>\n"));
    QCOMPARE(Bytes(ReadBytes(site.tagFile)), Bytes(kMenuTag));
    QVERIFY(!w.Changed());

    site.dir.Write("Library/nav.lbi", "from another editor");
    w.FitLinksBox()->click();
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Calls(w.notices), QStringList());
    QCOMPARE(Bytes(ReadBytes(site.master)), QByteArray("from another editor"));
  }

  // A library master's head line is the master's own: the box shows the
  // text without it, and Save puts it back in front of the edited text.
  // A master chosen from the menu is taken the same way.
  void theMastersHeadIsKeptOutOfTheBox() {
    Site site;
    const std::string head =
        "\xEF\xBB\xBF<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=utf-8\">\r\n";
    site.dir.Write("Library/nav.lbi", head + kMaster);
    OpenOnSite w(site);
    QCOMPARE(w.BetweenBox()->toPlainText(), QString::fromUtf8(kMaster));
    QCOMPARE(w.window->Document().masterHead, head);
    w.BetweenBox()->setPlainText(QStringLiteral("<a href=\"b.html\">B</a>\n"));
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Calls(w.notices), QStringList());
    QCOMPARE(Bytes(ReadBytes(site.master)), Bytes(head + "<a href=\"b.html\">B</a>\n"));
    // Saved once more with the text as it is: the master stays as it is.
    w.FitLinksBox()->click();
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Bytes(ReadBytes(site.master)), Bytes(head + "<a href=\"b.html\">B</a>\n"));

    const std::string other = site.dir.Write(
        "Library/foot.lbi", "<meta http-equiv=\"content-type\" content=\"text/html\"><p>foot</p>");
    w.notices.dialogs.push_back({{other}});
    w.MasterMenuItem(kTakeText)->trigger();
    QCOMPARE(w.BetweenBox()->toPlainText(), QStringLiteral("<p>foot</p>"));
    QCOMPARE(w.window->Document().masterHead,
             std::string("<meta http-equiv=\"content-type\" content=\"text/html\">"));
    w.MasterMenuItem(kKeepText)->trigger();
    QCOMPARE(w.window->Document().masterHead, std::string());
  }

  // An edit over a master that another program changed since the window
  // read it is written only when the user says so; otherwise nothing is
  // saved and the edit stays.
  void masterChangedMeanwhileAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("yes") << static_cast<int>(Answer::Yes) << true;
    QTest::newRow("no") << static_cast<int>(Answer::No) << false;
    QTest::newRow("cancel") << static_cast<int>(Answer::Cancel) << false;
  }

  void masterChangedMeanwhileAsksFirst() {
    QFETCH(int, answer);
    QFETCH(bool, written);
    Site site;
    OpenOnSite w(site);
    w.BetweenBox()->setPlainText(QStringLiteral("mine"));
    w.FitLinksBox()->click();
    site.dir.Write("Library/nav.lbi", "theirs");
    w.notices.answers = {static_cast<Answer>(answer)};
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Calls(w.notices),
             QStringList{QString::fromStdString(
                 "ask: The master file " + site.dir.File("blocks/../Library/nav.lbi") +
                 " was changed by another program since Wexpan read it. Replace its text with "
                 "the text shown?")});
    QCOMPARE(Bytes(ReadBytes(site.master)), written ? QByteArray("mine") : QByteArray("theirs"));
    // The tag file is written with the master or not at all.
    QCOMPARE(Bytes(ReadBytes(site.tagFile)).contains("fit-links"), written);
    QCOMPARE(w.Changed(), !written);
    QCOMPARE(w.BetweenBox()->toPlainText(), QStringLiteral("mine"));
  }

  // A master that cannot be read is named, the tag file opens all the same,
  // and Save makes the master from what the user typed.
  void missingMasterIsNamedAndMadeBySave() {
    Site site;
    std::filesystem::remove(site.master);
    OpenWindow w;
    w.notices.dialogs.push_back({{site.tagFile}});
    w.FileMenuItem(kOpen)->trigger();
    const QStringList calls = Calls(w.notices);
    QCOMPARE(calls.size(), 2);
    QVERIFY2(calls[1].startsWith(QStringLiteral("error: Error:  Can't read the master file ")) &&
                 calls[1].contains(QStringLiteral("Library/nav.lbi: File not found")),
             qPrintable(calls[1]));
    QCOMPARE(ShownCaption(*w.window), QString::fromStdString("Wexpan - " + site.tagFile));
    QCOMPARE(w.BetweenBox()->toPlainText(), QString());
    QVERIFY(!w.BetweenBox()->placeholderText().isEmpty());
    QCOMPARE(w.TagStartBox()->text(), QStringLiteral("<!--s-->"));

    w.BetweenBox()->setPlainText(QStringLiteral("new menu"));
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Bytes(ReadBytes(site.master)), QByteArray("new menu"));
    QCOMPARE(Bytes(ReadBytes(site.tagFile)), Bytes(kMenuTag));
    QVERIFY(w.BetweenBox()->placeholderText().isEmpty());
  }

  // The chosen file becomes the master under a name taken from the tag
  // file's folder; its text replaces the box's, and the master itself is
  // not written by the Save that follows.
  void takeTextFromFileMakesItTheMaster() {
    Site site;
    const std::string tagFile =
        site.dir.Write("blocks/foot.tag", "\"<!--f-->\"\r\n\"<!--/f-->\"\r\n\"old\"\r\n\"\"\r\n");
    OpenWindow w("/tag/" + tagFile + "/tag/");
    QVERIFY(!w.MasterMenuItem(kKeepText)->isEnabled());
    w.notices.dialogs.push_back({{site.master}});
    w.MasterMenuItem(kTakeText)->trigger();
    QCOMPARE(Calls(w.notices), QStringList{"open: Take Text from File"});
    QCOMPARE(w.window->Document().textFrom, std::string("../Library/nav.lbi"));
    QCOMPARE(w.window->Document().betweenText, std::string(kMaster));
    QVERIFY(w.TextFromLabel()->isVisible());
    QVERIFY(w.MasterMenuItem(kKeepText)->isEnabled());
    QVERIFY(w.Changed());
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Bytes(ReadBytes(tagFile)),
             QByteArray("\"<!--f-->\"\r\n\"<!--/f-->\"\r\n\"\"\r\n\"\"\r\n"
                        "\"text-from:../Library/nav.lbi\"\r\n"));
    QCOMPARE(Bytes(ReadBytes(site.master)), Bytes(kMaster));
  }

  // Cancelled, or a file that cannot be read: nothing changes.
  void takeTextFromFileThatFailsChangesNothing() {
    Site site;
    OpenWindow w;
    w.BetweenBox()->setPlainText(QStringLiteral("own"));
    w.MarkSaved();
    w.notices.dialogs.push_back(DialogAnswer::Cancel());
    w.notices.dialogs.push_back({{site.dir.File("Library")}});
    w.MasterMenuItem(kTakeText)->trigger();
    w.MasterMenuItem(kTakeText)->trigger();
    const QStringList calls = Calls(w.notices);
    QCOMPARE(calls.size(), 3);
    QVERIFY2(calls[2].startsWith(QStringLiteral("error: Error:  Can't read the master file ")),
             qPrintable(calls[2]));
    QCOMPARE(w.window->Document().textFrom, std::string());
    QCOMPARE(w.BetweenBox()->toPlainText(), QStringLiteral("own"));
    QVERIFY(!w.TextFromLabel()->isVisible());
    QVERIFY(!w.Changed());
  }

  // The text shown becomes the tag file's own again; the master is left.
  void keepTextInTagFileStopsTheMaster() {
    Site site;
    OpenOnSite w(site);
    w.MasterMenuItem(kKeepText)->trigger();
    QVERIFY(w.Changed());
    QVERIFY(!w.TextFromLabel()->isVisible());
    QVERIFY(!w.MasterMenuItem(kKeepText)->isEnabled());
    QCOMPARE(w.BetweenBox()->toolTip(), QString());
    w.FileMenuItem(kSave)->trigger();
    QCOMPARE(Bytes(ReadBytes(site.tagFile)),
             QByteArray("\"<!--s-->\"\r\n\"<!--e-->\"\r\n"
                        "\"<a href=|||CODEQUOTE|||../index.html|||CODEQUOTE|||>Home</a>\n"
                        "<a href=|||CODEQUOTE|||a.html|||CODEQUOTE|||>A</a>\n\"\r\n"
                        "\"../*.html\"\r\n"));
    QCOMPARE(Bytes(ReadBytes(site.master)), Bytes(kMaster));
  }

  // Saved into another folder, the master's name is rewritten to name the
  // same file from there, as the list's names are.
  void saveAsElsewhereKeepsTheSameMaster() {
    Site site;
    std::filesystem::create_directories(site.dir.File("other/deeper"));
    OpenOnSite w(site);
    w.notices.dialogs.push_back({{site.dir.File("other/deeper/menu.tag")}});
    w.FileMenuItem(kSaveAs)->trigger();
    QCOMPARE(Bytes(ReadBytes(site.dir.File("other/deeper/menu.tag"))),
             QByteArray("\"<!--s-->\"\r\n\"<!--e-->\"\r\n\"\"\r\n\"../../*.html\"\r\n"
                        "\"text-from:../../Library/nav.lbi\"\r\n"));
    QVERIFY(w.TextFromLabel()->toolTip().contains(QStringLiteral("../../Library/nav.lbi")));
    QCOMPARE(w.BetweenBox()->toPlainText(), QString::fromUtf8(kMaster));
    QVERIFY(!w.Changed());
  }

  // A chosen master is named from the tag file's folder while the two
  // belong to one tree; across trees, or before the document has a tag
  // file, its whole name is kept.
  void masterNameIsRelativeWithinATree_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("tagFile");
    QTest::addColumn<QString>("stored");
    QTest::newRow("beside") << "/srv/site/blocks/nav.lbi"
                            << "/srv/site/blocks/menu.tag"
                            << "nav.lbi";
    QTest::newRow("climbing out") << "/srv/site/Library/nav.lbi"
                                  << "/srv/site/blocks/menu.tag"
                                  << "../Library/nav.lbi";
    QTest::newRow("below") << "/srv/site/blocks/lib/nav.lbi"
                           << "/srv/site/blocks/menu.tag"
                           << "lib/nav.lbi";
    QTest::newRow("another tree") << "/usr/share/nav.lbi"
                                  << "/srv/site/blocks/menu.tag"
                                  << "/usr/share/nav.lbi";
    QTest::newRow("no tag file yet") << "/srv/site/Library/nav.lbi"
                                     << ""
                                     << "/srv/site/Library/nav.lbi";
  }

  void masterNameIsRelativeWithinATree() {
    QFETCH(QString, chosen);
    QFETCH(QString, tagFile);
    QFETCH(QString, stored);
    QCOMPARE(
        QString::fromStdString(MasterName(chosen.toStdString(), tagFile.toStdString(), "/home/u")),
        stored);
  }
};

WEXPAN_QTEST_CLASS(MasterCommandsTest)
#include "master_commands_test.moc"
