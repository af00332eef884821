#include "windowfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using quizora::BankStatusWindow;

namespace {

QByteArray records(int count)
{
    QByteArray bytes;
    for (int r = 0; r < count; ++r)
        bytes += TestBank::record("Q?", { "A", "B", "C", "D" }, 1);
    return bytes;
}

QString categoryText(const BankStatusWindow &window, int n)
{
    return window.categoryLine(n)->text();
}

} // namespace

// The bank status window opened from the game's menu: the counts it shows, a file that cannot
// be counted, Exit and the close box, and where its lines lie.
class TestBankStatusWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void counts_data();
    void counts();
    void missingFileEndsTheProgram();
    void exitHidesAndKeeps();
    void linesKeepTheirPlaces();

private:
    std::unique_ptr<WindowFixture> f;
};

void TestBankStatusWindow::init()
{
    f = std::make_unique<WindowFixture>();
}

void TestBankStatusWindow::cleanup()
{
    f.reset();
    QVERIFY(noWindowsLeft());
}

void TestBankStatusWindow::counts_data()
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
    QTest::newRow("several files") << mixed << "Total No. of Questions= 57";
}

void TestBankStatusWindow::counts()
{
    QFETCH(QList<int>, perFile);
    QFETCH(QString, total);

    for (int n = 1; n <= quizora::CategoryCount; ++n)
        f->bank.write(n, records(perFile[n - 1]));
    f->startGame();
    const QPointer<BankStatusWindow> window = f->openStatusWindow();
    QVERIFY(window && window->isVisible());

    for (int n = 1; n <= quizora::CategoryCount; ++n)
        QCOMPARE(categoryText(*window, n),
            QStringLiteral("Questions %1 Has  %2 entries").arg(n).arg(perFile[n - 1]));
    QCOMPARE(window->totalLine()->text(), total);
    QVERIFY(f->desktop.events.isEmpty());
}

// The failure becomes the error report, which ends the program before the window is seen.
void TestBankStatusWindow::missingFileEndsTheProgram()
{
    f->bank.fillAll();
    QVERIFY(QFile::remove(TestBank::path(9)));
    f->startGame();
    f->choose(f->window.statusAction());

    QCOMPARE(f->desktop.events.size(), 1);
    QVERIFY2(f->desktop.events[0].startsWith("error: ")
            && f->desktop.events[0].contains("Questions09.txt"),
        qPrintable(f->desktop.events[0]));
    QVERIFY(!f->window.statusWindow() || !f->window.statusWindow()->isVisible());
}

// Exit only hides the window, counts and all; the menu brings back the same one until the
// close box discards it, and only a window made afresh counts again.
void TestBankStatusWindow::exitHidesAndKeeps()
{
    f->bank.fillAll(2);
    f->startGame();
    const QPointer<BankStatusWindow> window = f->openStatusWindow();
    QVERIFY(window);
    f->window.hide();
    f->click(window->exitButton());
    QVERIFY(window);
    QVERIFY(window->isHidden());
    QVERIFY(!f->window.isVisible());

    TestBank::files().appendRecord(3, { "Q?", "A", "B", "C", "D" }, "2");
    f->window.show();
    QCOMPARE(f->openStatusWindow(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(categoryText(*window, 3), "Questions 3 Has  2 entries");

    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    const QPointer<BankStatusWindow> again = f->openStatusWindow();
    QVERIFY(again);
    QCOMPARE(categoryText(*again, 3), "Questions 3 Has  3 entries");
    QCOMPARE(again->totalLine()->text(), "Total No. of Questions= 31");
    QVERIFY(f->desktop.events.isEmpty());
}

// The heading over fifteen lines in file order, one under another in one column, the total
// under them and Exit at the foot; all inside a fixed window centred on the game.
void TestBankStatusWindow::linesKeepTheirPlaces()
{
    f->bank.fillAll(0);
    f->startGame();
    const QPointer<BankStatusWindow> window = f->openStatusWindow();
    QVERIFY(window);

    QCOMPARE(window->windowTitle(), "Form2");
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(centredOn(window, &f->window));

    for (const QWidget *control : controlsOf(window))
        QVERIFY2(insideParent(control), qPrintable(control->objectName()));
    QCOMPARE(overlappingPairs(window), QStringList());

    const QWidget *heading = window->findChild<QLabel *>(QStringLiteral("heading"));
    QVERIFY(heading);
    QVERIFY(heading->geometry().bottom() < window->categoryLine(1)->y());
    for (int n = 2; n <= quizora::CategoryCount; ++n) {
        const QRect above = window->categoryLine(n - 1)->geometry();
        const QRect line = window->categoryLine(n)->geometry();
        QCOMPARE(line.left(), above.left());
        QCOMPARE(line.width(), above.width());
        QVERIFY(above.bottom() < line.top());
    }
    const QRect last = window->categoryLine(quizora::CategoryCount)->geometry();
    const QRect total = window->totalLine()->geometry();
    QVERIFY(last.bottom() < total.top());
    QVERIFY(last.left() < total.left() && total.right() < last.right());
    QVERIFY(total.bottom() < window->exitButton()->y());
}

QTEST_MAIN(TestBankStatusWindow)
#include "tst_bankstatuswindow.moc"
