// The Qt side of the notices: message boxes as set up (never shown: a box
// left open under the offscreen platform would wait for ever), the file
// dialogs' filters and flags, the help page, the About and Working
// windows, and the boxes of a run closing on a signal.
#include "dialogs/qt_notices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <string>

#include "base/interruption.h"
#include "dialogs/about_window.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/help_file.h"
#include "dialogs/pattern_dialog.h"
#include "dialogs/working_window.h"
#include "qt_base/program_pictures.h"
#include "qt_base/twips.h"
#include "qt_test_main.h"
#include "support/temp_dir.h"
#include "wexpan/version.h"

using namespace wexpan;

// Registers the enum with Qt's meta-type system, so that the message box table can hold an icon in
// a column through QTest::addColumn and read it back with QFETCH.
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// Filters written compactly for the tables: "All Files: *.* | HTML Files:
// *.htm *.html".
std::vector<FileFilter> Filters(const QString& compact) {
  // Splits on "|" first, then each entry on ":". For example, "All Files: *.* | HTML Files: *.htm
  // *.html" gives "All Files" with {"*.*"} and "HTML Files" with {"*.htm", "*.html"}. Label and
  // patterns are trimmed or split on spaces, so the table's spacing does not matter.
  std::vector<FileFilter> filters;
  for (const QString& entry : compact.split(u'|')) {
    const QStringList parts = entry.split(u':');
    FileFilter filter{parts[0].trimmed().toStdString(), {}};
    // An entry with no colon, such as "Anything", keeps an empty pattern list. An entry beginning
    // with a colon, such as ": *.tag", gets an empty label; the name filter rows rely on both
    // cases.
    if (parts.size() > 1) {
      for (const QString& pattern : parts[1].split(u' ', Qt::SkipEmptyParts)) {
        filter.patterns.push_back(pattern.toStdString());
      }
    }
    filters.push_back(filter);
  }
  return filters;
}

// Reads the names shown in the dialog's child list view named "listView". It returns an empty list
// while that view or its model is absent, so QTRY_COMPARE keeps polling instead of failing on a
// null pointer.
QStringList ListedNames(QFileDialog& dialog) {
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  QStringList names;
  if (!view || !view->model()) return names;
  // Only rows under the view's root index are counted, which are the entries of the folder on
  // show, not the whole file system model.
  const QModelIndex root = view->rootIndex();
  for (int r = 0; r < view->model()->rowCount(root); ++r) {
    names << view->model()->index(r, 0, root).data().toString();
  }
  // Sorted so that the comparison does not depend on the order the model fills its rows.
  names.sort();
  return names;
}

}  // namespace

class QtNoticesTest : public QObject {
  Q_OBJECT

 private slots:
  // Same size on the screen at every density, drawn with its device pixels.
  void picturesAreSharpOnHighDensityScreens_data() {
    QTest::addColumn<bool>("logo");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSize>("shown");
    // The device pixels are the shown size times the ratio: 32 by 32 at ratio 2.0 is 64 by 64
    // pixels.
    QTest::newRow("icon, ordinary screen") << false << 1.0 << QSize(32, 32) << QSize(32, 32);
    QTest::newRow("icon, high density") << false << 2.0 << QSize(64, 64) << QSize(32, 32);
    QTest::newRow("logo, ordinary screen") << true << 1.0 << QSize(185, 65) << QSize(185, 65);
    QTest::newRow("logo, high density") << true << 2.0 << QSize(370, 130) << QSize(185, 65);
  }

  void picturesAreSharpOnHighDensityScreens() {
    QFETCH(bool, logo);
    QFETCH(double, ratio);
    QFETCH(QSize, pixels);
    QFETCH(QSize, shown);
    const QPixmap picture = logo ? LogoPixmap(ratio) : ProgramIconPixmap(ratio);
    QCOMPARE(picture.size(), pixels);
    // deviceIndependentSize divides the pixel size by the pixmap's ratio, so 370 by 130 at 2.0
    // must come back as the logo's 185 by 65.
    QCOMPARE(picture.deviceIndependentSize().toSize(), shown);
  }

  // Several tests close the last window they show. This keeps the application from quitting when
  // that happens.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  void messageBoxes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<int>("buttons");
    // The buttons column is the flags as an int. The question's row combines Yes, No and Cancel
    // into one value.
    QTest::newRow("information") << int(BoxKind::Info) << "Wexpan" << QMessageBox::Information
                                 << int(QMessageBox::Ok);
    QTest::newRow("plain") << int(BoxKind::Plain) << "Wexpan" << QMessageBox::NoIcon
                           << int(QMessageBox::Ok);
    QTest::newRow("error") << int(BoxKind::Error) << "Wexpan error" << QMessageBox::Critical
                           << int(QMessageBox::Ok);
    QTest::newRow("question") << int(BoxKind::Question) << "Wexpan" << QMessageBox::Question
                              << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  }

  void messageBoxes() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(int, buttons);
    // The text carries a Windows line break pair and markup. The box must turn "\r\n" into "\n"
    // and show the tags and the ampersand literally.
    const auto box = MakeMessageBox(BoxKind(kind), "Files updated: 1\r\n\r\n<b>a & b</b>", nullptr);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->icon(), icon);
    QCOMPARE(int(box->standardButtons()), buttons);
    // Plain text format is what keeps "<b>" from being drawn as bold.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QStringLiteral("Files updated: 1\n\n<b>a & b</b>"));
  }

  // Escape and the close box of the question give its escape button:
  // Cancel.
  void questionAnswers() {
    const auto box =
        MakeMessageBox(BoxKind::Question, "Do you want to save your changes?", nullptr);
    // Escape and the close box give the escape button, so Cancel must be it. Yes is what Return
    // chooses.
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
    QCOMPARE(ToAnswer(QMessageBox::Yes), Answer::Yes);
    QCOMPARE(ToAnswer(QMessageBox::No), Answer::No);
    QCOMPARE(ToAnswer(QMessageBox::Cancel), Answer::Cancel);
    // A box closed by its title bar's button can report Close. That counts as Cancel, like Escape.
    QCOMPARE(ToAnswer(QMessageBox::Close), Answer::Cancel);
  }

  void nameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qtFilters");
    // Qt's form is "Label (patterns)". The DOS "*.*" becomes "*", so that names without a dot are
    // listed under All Files too.
    QTest::newRow("Add") << "All Files: *.* | HTML Files: *.htm *.html"
                         << QStringList{"All Files (*)", "HTML Files (*.htm *.html)"};
    QTest::newRow("Open") << "All Files: *.* | TAG Files: *.tag"
                          << QStringList{"All Files (*)", "TAG Files (*.tag)"};
    // "*.*" and "*" both become "*", and the duplicate is dropped, leaving one pattern.
    QTest::newRow("every name twice over") << "Any: *.* *" << QStringList{"Any (*)"};
    // A filter with no patterns matches every name.
    QTest::newRow("no patterns is every name") << "Anything" << QStringList{"Anything (*)"};
    // With an empty label, the patterns stand in as the label.
    QTest::newRow("no label shows the patterns") << ": *.tag" << QStringList{"*.tag (*.tag)"};
  }

  void nameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, qtFilters);
    QCOMPARE(NameFilters(Filters(filter)), qtFilters);
  }

  void fileDialogSetUp_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("several");
    QTest::addColumn<bool>("mustExist");
    QTest::addColumn<bool>("askOverwrite");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("confirmOverwrite");
    // The file mode follows from the flags: several files gives ExistingFiles, one file that must
    // exist gives ExistingFile, anything else gives AnyFile. Only the save that does not ask sets
    // DontConfirmOverwrite; open dialogs leave it unset.
    QTest::newRow("Add: several files")
        << false << true << true << false << int(QFileDialog::ExistingFiles) << true;
    QTest::newRow("Open: file must exist")
        << false << false << true << false << int(QFileDialog::ExistingFile) << true;
    QTest::newRow("open: any name")
        << false << false << false << false << int(QFileDialog::AnyFile) << true;
    QTest::newRow("Save As: ask before overwriting")
        << true << false << false << true << int(QFileDialog::AnyFile) << true;
    QTest::newRow("save that does not ask")
        << true << false << false << false << int(QFileDialog::AnyFile) << false;
  }

  void fileDialogSetUp() {
    QFETCH(bool, save);
    QFETCH(bool, several);
    QFETCH(bool, mustExist);
    QFETCH(bool, askOverwrite);
    QFETCH(int, fileMode);
    QFETCH(bool, confirmOverwrite);
    QFileDialog dialog;
    // The fields in order are: kind, title, filters, selected filter index, several, must exist,
    // ask before overwriting, default extension. Index 1 is zero-based, so it picks the TAG filter
    // checked below.
    FileDialogRequest request{save ? DialogKind::Save : DialogKind::Open,
                              "Save As",
                              Filters(QStringLiteral("All Files: *.* | TAG Files: *.tag")),
                              1,
                              several,
                              mustExist,
                              askOverwrite,
                              save ? ".tag" : ""};
    ConfigureFileDialog(dialog, request);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save As"));
    QCOMPARE(int(dialog.fileMode()), fileMode);
    QCOMPARE(dialog.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(!dialog.testOption(QFileDialog::DontConfirmOverwrite), confirmOverwrite);
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("TAG Files (*.tag)"));
    // The extension ".tag" is given with its dot; the dialog's default suffix is "tag" without it.
    QCOMPARE(dialog.defaultSuffix(), save ? QStringLiteral("tag") : QString());
  }

  // The dialog lists names in any letter case, .htm and .html together, and
  // names without a dot under "All Files".
  void fileDialogListsNamesInAnyCase_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("listed");
    // The shown column is the filter index. Index 1 must list only the three HTML names in their
    // mixed case; index 0 must list all five, "noext" included.
    QTest::newRow("HTML Files") << 1 << QStringList{"A.HTM", "b.htm", "c.Html"};
    QTest::newRow("All Files") << 0 << QStringList{"A.HTM", "b.htm", "c.Html", "d.txt", "noext"};
  }

  void fileDialogListsNamesInAnyCase() {
    QFETCH(int, shown);
    QFETCH(QStringList, listed);
    test::TempDir dir;
    // Each file is empty; only the names matter to the listing.
    for (const char* name : {"A.HTM", "b.htm", "c.Html", "d.txt", "noext"}) dir.Write(name, "");
    QFileDialog dialog;
    FileDialogRequest request =
        TypedRequest(DialogKind::Open, "Add Filename", {"HTML Files", {"*.htm", "*.html"}});
    request.selectedFilter = static_cast<std::size_t>(shown);
    request.multiSelect = true;
    ConfigureFileDialog(dialog, request);
    dialog.setDirectory(QString::fromStdString(dir.path()));
    // The dialog is shown so that its view fills in. QTRY_COMPARE then waits while the folder is
    // read.
    dialog.show();
    QTRY_COMPARE(ListedNames(dialog), listed);
    // Rejecting the dialog leaves no open dialog behind for later tests.
    dialog.reject();
  }

  void helpIsLookedForBesideTheProgramFirst() {
    // For a program in /opt/wexpan/bin, the first folder is its own. The second is
    // share/doc/wexpan under the prefix /opt/wexpan, the parent of bin.
    const QStringList folders = HelpFolders(QStringLiteral("/opt/wexpan/bin"));
    QVERIFY(folders.size() >= 2);
    QCOMPARE(folders[0], QStringLiteral("/opt/wexpan/bin"));
    QCOMPARE(folders[1], QStringLiteral("/opt/wexpan/share/doc/wexpan"));
    // The window program, installed two folders below the prefix, finds the
    // page under its own prefix, whatever prefix the build was made for.
    QVERIFY(HelpFolders(QStringLiteral("/opt/wexpan/libexec/wexpan"))
                .contains(QStringLiteral("/opt/wexpan/share/doc/wexpan")));
  }

  void helpOpensAtTheTopOrAtTheIndex() {
    const QString page = QStringLiteral(WEXPAN_HELP_PAGE);
    // Contents opens the bare file URL. Index adds only the fragment "index", which must exist as
    // an id on the page.
    QCOMPARE(HelpUrl(page, HelpTopic::Contents), QUrl::fromLocalFile(page));
    QCOMPARE(HelpUrl(page, HelpTopic::Index).fragment(), QStringLiteral("index"));
    // The page has the place the search opens at.
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("id=\"index\""));
    // The page names the version the program runs as.
    QVERIFY(text.contains(QByteArray("Version ") + kVersion));
  }

  void workingWindowClosesItselfAfter700ms() {
    QtNotices notices;
    QElapsedTimer clock;
    QString caption;
    // ShowWorking blocks in its own event loop, so this timer fires 100 ms in, while the window is
    // up. It records the modal window's caption for the check after it returns.
    QTimer::singleShot(100, [&caption] {
      if (QWidget* shown = QApplication::activeModalWidget()) caption = shown->windowTitle();
    });
    clock.start();
    notices.ShowWorking("Wexpan will clear /w/site.tag");
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(caption, QStringLiteral("Wexpan will clear /w/site.tag"));
    // The window closes itself after 700 ms. The 650 ms floor leaves room for timer slack, and
    // 3000 ms bounds a window that closes late.
    QVERIFY2(elapsed >= 650 && elapsed < 3000, qPrintable(QString::number(elapsed)));
  }

  // A box of a run waits for no click once SIGTERM comes (cron, `timeout`):
  // it closes, a question is answered Cancel, and no later box of the run
  // opens. A box that stays open is closed after 5 s so that the test fails
  // instead of hanging.
  void boxOfARunClosesOnASignal_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("message") << QStringLiteral("message");
    QTest::newRow("question") << QStringLiteral("question");
    QTest::newRow("report") << QStringLiteral("report");
  }
  void boxOfARunClosesOnASignal() {
    QFETCH(QString, box);
    QtNotices notices;
    const InterruptionGuard guard;
    // The signal is raised from the event loop 200 ms after the box opens, while the box is
    // waiting.
    QTimer::singleShot(200, [] { std::raise(SIGTERM); });
    // Being a local, it stops when this test function returns, before any later test opens a box.
    QTimer stuck;  // goes with this test: it must close no later test's box
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, [] {
      if (QWidget* left = QApplication::activeModalWidget()) left->close();
    });
    stuck.start(5000);
    QElapsedTimer clock;
    clock.start();
    // The answer starts as Yes, so only a Cancel the question really returned passes the check
    // below.
    Answer answer = Answer::Yes;
    if (box == QLatin1String("message")) {
      notices.ShowMessage(BoxKind::Error, "Disk full 61 in file: a.html");
    } else if (box == QLatin1String("question")) {
      answer = notices.AskYesNoCancel("Save changes to site.tag?");
    } else {
      notices.ShowRunReport(RunSummary{}, {{BoxKind::Error, "Disk full 61 in file: a.html"}});
    }
    // Under 4000 ms shows the signal closed the box, not the 5 s timer.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(notices.ClosedBySignal());
    QCOMPARE(InterruptSignal(), SIGTERM);
    if (box == QLatin1String("question")) QCOMPARE(answer, Answer::Cancel);
    clock.restart();
    notices.ShowMessage(BoxKind::Info, "A later notice.");
    // A box opened after the signal would stay until the 5 s timer fired. Returning within a
    // second shows no box opened.
    QVERIFY(clock.elapsed() < 1000);
  }

  void workingWindowLayout() {
    WorkingWindow working(QStringLiteral("Wexpan"));
    const Dpi dpi = LogicalDpi(working);
    // The sizes are the tables' twips, converted with the window's own logical DPI. At 96 DPI a
    // twip, 1/1440 inch, is a fifteenth of a pixel, so 4140 twips comes to 276 pixels.
    QCOMPARE(working.size(), ToPixels({0, 0, 4140, 456}, dpi).size());
    // The window has no close button; it goes away by itself.
    QVERIFY(!(working.windowFlags() & Qt::WindowCloseButtonHint));
    auto* label = working.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Working ..."));
    QCOMPARE(label->geometry(), ToPixels({120, 120, 3855, 255}, dpi));
  }

  void aboutWindowLayout() {
    AboutWindow about;
    const Dpi dpi = LogicalDpi(about);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Wexpan"));
    // The table's height; its width or more, so that a title bar holds
    // the whole title beside the window manager's icon and buttons.
    const QSize table = ToPixels({0, 0, 2760, 1572}, dpi).size();
    QCOMPARE(about.height(), table.height());
    QFont titleFont = about.font();
    titleFont.setBold(true);
    const int titleBar = about.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &about);
    // The width is at least the table's and at least the bold title plus three title bar heights,
    // room for the window manager's icon and buttons.
    QVERIFY(about.width() >= table.width());
    QVERIFY(about.width() >=
            QFontMetrics(titleFont).horizontalAdvance(about.windowTitle()) + 3 * titleBar);
    QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
    const struct {
      const char* name;
      std::string text;
    } labels[] = {{"Label1", "Wexpan"}, {"Label3", "version " + std::string(kVersion)}};
    for (const auto& l : labels) {
      auto* label = about.findChild<QLabel*>(QLatin1String(l.name));
      QVERIFY2(label, l.name);
      QCOMPARE(label->text(), QString::fromStdString(l.text));
    }
    auto* image = about.findChild<QLabel*>(QStringLiteral("Image1"));
    QCOMPARE(image->size(), QSize(32, 32));
    // The picture is fixed at 32 by 32 pixels, whatever the DPI; only its position comes from
    // twips.
    QCOMPARE(image->pos(), ToPixels({2040, 120, 0, 0}, dpi).topLeft());
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOk"));
    QCOMPARE(ok->text(), QStringLiteral("&Ok"));
    // The Ok button is widened by whatever the window grew beyond the table width, keeping the
    // same margins on both sides.
    QCOMPARE(
        ok->geometry(),
        ToPixels({120, 1080, 2535, 375}, dpi).adjusted(0, 0, about.width() - table.width(), 0));
  }

  // The Add Pattern box says what the text typed matches once typing
  // pauses, counted off the window's thread; Ok gives the text, Cancel
  // nothing.
  void patternBoxCountsAsItIsTyped() {
    std::atomic<int> counted{0};
    const Qt::HANDLE windowThread = QThread::currentThreadId();
    std::atomic<bool> offThread{true};
    PatternDialog dialog([&](const std::string& typed) {
      ++counted;
      if (QThread::currentThreadId() == windowThread) offThread = false;
      return std::to_string(typed.size()) + " characters";
    });
    dialog.show();
    QTest::keyClicks(dialog.patternBox(), QStringLiteral("**/*.html"));
    QTRY_COMPARE(dialog.countLabel()->text(), QStringLiteral("9 characters"));
    // One count for the pause, not one per key.
    QVERIFY2(counted <= 2, qPrintable(QString::number(counted)));
    QVERIFY(offThread);
    // Deleting a character must start a fresh count, bringing the label to "8 characters".
    QTest::keyClick(dialog.patternBox(), Qt::Key_Backspace);
    QTRY_COMPARE(dialog.countLabel()->text(), QStringLiteral("8 characters"));
  }

  void patternBoxAnswers_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("Ok") << true;
    QTest::newRow("Cancel") << false;
  }

  void patternBoxAnswers() {
    QFETCH(bool, ok);
    QtNotices notices;
    // This runs inside AskPattern's modal loop. It types into the box, then Return accepts or
    // Escape cancels.
    QTimer::singleShot(50, [ok] {
      auto* shown = qobject_cast<PatternDialog*>(QApplication::activeModalWidget());
      if (!shown) return;
      QTest::keyClicks(shown->patternBox(), QStringLiteral("!old/*.html"));
      QTest::keyClick(shown->patternBox(), ok ? Qt::Key_Return : Qt::Key_Escape);
    });
    // If the keys never reach the box, the dialog is closed after 3 s so that the test ends.
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, [] {
      if (QWidget* shown = QApplication::activeModalWidget()) shown->close();
    });
    fallback.start(3000);
    const std::optional<std::string> typed =
        notices.AskPattern([](const std::string&) { return std::string("counted"); });
    // Ok gives back exactly what was typed; Cancel gives no value.
    QCOMPARE(typed, ok ? std::optional<std::string>("!old/*.html") : std::nullopt);
  }

  // The About window waits, modal, until its Ok button is pressed.
  void aboutWindowClosesOnOk() {
    QtNotices notices;
    bool pressed = false;
    QTimer::singleShot(50, [&pressed] {
      QWidget* shown = QApplication::activeModalWidget();
      if (!shown) return;
      // Ok must already have the keyboard focus when the window opens, so Return presses it.
      QCOMPARE(shown->focusWidget(), shown->findChild<QPushButton*>(QStringLiteral("cmdOk")));
      shown->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
      pressed = true;
    });
    // Should the Ok button not close it, the test must still end.
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, [] {
      if (QWidget* shown = QApplication::activeModalWidget()) shown->close();
    });
    fallback.start(3000);
    notices.ShowAbout();
    // pressed is set only if a modal window was found, so this shows the click ran while ShowAbout
    // was waiting.
    QVERIFY(pressed);
  }
};

WEXPAN_QTEST_CLASS(QtNoticesTest)
#include "qt_notices_test.moc"
