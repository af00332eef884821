/*
 * Tests the bank status window Form2 over files written through TestBank, with a ScriptedPlatform
 * that records any report the window makes. Form_Load counts each of the fifteen files into one
 * label line apiece and sums them into a sixteenth line. The tests check those counts, what
 * happens when a file is missing, that the exit button hides the window while keeping its counts,
 * and the layout in twips. Counts are only read at load time, so a window shows fresh numbers only
 * when it is created anew.
 */
#include "bank/statuswindow.h"

// The stand-in's fallback draw is of the game's Random type.
#include "game/rules.h"

#include "scriptedplatform.h"
#include "testsupport.h"
#include "ui/twips.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

QString line(const Form2 &window, int i)
{
    // Label1(i) holds the line for file i+1 when i is 0 to 14, and the total when i is 15.
    return window.findChild<QLabel *>(QStringLiteral("Label1(%1)").arg(i))->text();
}

QByteArray records(int count)
{
    QByteArray bytes;
    for (int r = 0; r < count; ++r)
        bytes += TestBank::record("Q?", { "A", "B", "C", "D" }, 1);
    return bytes;
}

} // namespace

class TestStatusWindow : public QObject
{
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void missingFileStopsTheCount();
    void exitHidesAndKeeps();
    void layout();
};

void TestStatusWindow::counts_data()
{
    QTest::addColumn<QList<int>>("perFile"); // records in files 1 to 15
    QTest::addColumn<QString>("total");

    QTest::newRow("all empty") << QList<int>(15, 0) << "Total No. of Questions= 0";
    QList<int> last(15, 0);
    last[14] = 4;
    QTest::newRow("4 in file 15 only") << last << "Total No. of Questions= 4";
    QList<int> mixed(15, 0);
    mixed[0] = 1;
    mixed[2] = 12;
    mixed[11] = 44;
    // The three non-empty files hold 1 + 12 + 44 = 57 records.
    QTest::newRow("several files") << mixed << "Total No. of Questions= 57";
}

void TestStatusWindow::counts()
{
    QFETCH(QList<int>, perFile);
    QFETCH(QString, total);

    TestBank bank;
    for (int n = 1; n <= 15; ++n)
        bank.write(n, records(perFile[n - 1]));
    ScriptedPlatform ui;
    QWidget owner;
    Form2 window(ui, &owner);
    // Form_Load fills the lines without showing the window or reporting anything, as the last two
    // checks require.
    window.Form_Load();

    for (int n = 1; n <= 15; ++n)
        QCOMPARE(line(window, n - 1),
            QStringLiteral("Questions %1 Has  %2 entries").arg(n).arg(perFile[n - 1]));
    QCOMPARE(line(window, 15), total);
    QVERIFY(!window.isVisible());
    QVERIFY(ui.events.isEmpty());
}

void TestStatusWindow::missingFileStopsTheCount()
{
    TestBank bank;
    for (int n = 1; n <= 15; ++n)
        bank.write(n, records(1));
    // File 9 is gone, while files 1 to 8 and 10 to 15 still hold one record each.
    QVERIFY(QFile::remove(CategoryPath(9)));
    ScriptedPlatform ui;
    QWidget owner;
    QPointer<Form2> window = new Form2(ui, &owner);

    // As the game's menu opens it: the failure becomes the error report before any showing.
    runHandler(ui, [&] {
        window->Form_Load();
        window->show();
    });
    QCOMPARE(ui.events.size(), 1);
    // The reported file name has a two-digit number, so file 9 appears as Questions09.txt.
    QVERIFY2(ui.events[0].startsWith("error: ") && ui.events[0].contains("Questions09.txt"),
        qPrintable(ui.events[0]));
    QVERIFY(!window->isVisible());
    // Lines for the files before the missing one keep their counts; file 9's line, index 8, stays
    // blank.
    QCOMPARE(line(*window, 7), "Questions 8 Has  1 entries");
    QCOMPARE(line(*window, 8), QString());
    delete window;
}

void TestStatusWindow::exitHidesAndKeeps()
{
    TestBank bank;
    bank.fillAll(2);
    ScriptedPlatform ui;
    QWidget owner;
    QPointer<Form2> window = new Form2(ui, &owner);
    window->Form_Load();
    window->show();

    // Command2 hides the window without deleting it, and the owner, which was never shown, stays
    // hidden.
    QTest::mouseClick(window->findChild<QPushButton *>("Command2"), Qt::LeftButton);
    QVERIFY(window);
    QVERIFY(window->isHidden());
    QVERIFY(!owner.isVisible());

    // Records added meanwhile show only in a window created afresh.
    AppendRecord(3, { "Q?", "A", "B", "C", "D" }, "2");
    window->show();
    // The window still holds the counts it read in Form_Load, so file 3 reads 2, not 3.
    QCOMPARE(line(*window, 2), "Questions 3 Has  2 entries");
    QVERIFY(window->close());
    // close() only schedules the deletion; delivering the posted deferred deletes carries it out,
    // so the QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    Form2 again(ui, &owner);
    again.Form_Load();
    QCOMPARE(line(again, 2), "Questions 3 Has  3 entries");
    // Fifteen files of 2 records plus the one appended: 30 + 1 = 31.
    QCOMPARE(line(again, 15), "Total No. of Questions= 31");
}

void TestStatusWindow::layout()
{
    TestBank bank;
    bank.fillAll(0);
    ScriptedPlatform ui;
    QWidget owner;
    owner.setGeometry(100, 80, 700, 600);
    Form2 window(ui, &owner);
    window.Form_Load();

    QCOMPARE(window.windowTitle(), "Form2");
    // The window's size is given in twips and compared in pixels after conversion.
    QCOMPARE(window.size(), QSize(twipsToPixels(6225), twipsToPixels(7410)));
    // Centred on the owner, give or take the window frame.
    QVERIFY((window.geometry().center() - owner.geometry().center()).manhattanLength() <= 4);
    // Twip rectangles for the heading, the first and last file lines, the total line and the exit
    // button.
    const struct
    {
        const char *name;
        TwipRect twips;
    } expected[] = {
        { "Label2", { 840, 0, 4695, 495 } },
        { "Label1(0)", { 600, 720, 5175, 255 } },
        { "Label1(14)", { 600, 5760, 5175, 255 } },
        { "Label1(15)", { 1560, 6120, 3375, 255 } },
        { "Command2", { 4800, 6840, 1215, 495 } },
    };
    for (const auto &[name, twips] : expected)
        QCOMPARE(window.findChild<QWidget *>(name)->geometry(), toPixels(twips));
}

QTEST_MAIN(TestStatusWindow)
#include "tst_statuswindow.moc"
