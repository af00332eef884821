/*
 * Qt Test cases for `QtDesktop`: its line-break conversion, message box, yes-or-no box, name
 * prompt, timed pauses and random numbers. The box tests arm `whenModal` before calling the
 * desktop; the call blocks in the box's own event loop, and the repeating timer reads and closes
 * the box from inside that loop. `cleanup` checks that no window outlived a test.
 */
#include "app/game/qtdesktop.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace std::chrono_literals;
using quizora::QtDesktop;

// The real desktop side of the game: its boxes, prompt, pauses and generator.
class TestQtDesktop : public QObject
{
    Q_OBJECT

private slots:
    void displayText_data();
    void displayText();
    void messageBoxIsPlainWithCaption_data();
    void messageBoxIsPlainWithCaption();
    void askYesNo_data();
    void askYesNo();
    void prompt_data();
    void prompt();
    void pauseSwallowsInputAndLasts();
    void pauseRefusesTheCloseBox();
    void randomStaysInUnitInterval();
    void cleanup();
};

namespace {

// Acts on the modal box once it is up. A repeating timer, since the box may not exist yet when
// a single shot would fire.
void whenModal(std::function<void(QWidget *)> act)
{
    // It has no parent; once a modal box is found, it stops and deletes itself through
    // `deleteLater`, and `act` runs once.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

} // namespace

void TestQtDesktop::cleanup()
{
    QVERIFY(noWindowsLeft());
}

void TestQtDesktop::displayText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // A lone CR, CR LF and each CR of a pair all become LF, so "\r\r" leaves an empty line
    // between.
    QTest::newRow("lone CR") << "one\rtwo"
                             << "one\ntwo";
    QTest::newRow("CR LF") << "one\r\ntwo"
                           << "one\ntwo";
    QTest::newRow("two CRs make an empty line") << "one\r\rtwo"
                                                << "one\n\ntwo";
    QTest::newRow("no break") << "one two"
                              << "one two";
}

void TestQtDesktop::displayText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(QtDesktop::displayText(text), shown);
}

void TestQtDesktop::messageBoxIsPlainWithCaption_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");

    QTest::newRow("no title of its own") << QString() << QStringLiteral("Quizora");
    QTest::newRow("a title of its own")
        << QStringLiteral("Questions 7") << QStringLiteral("Questions 7");
}

void TestQtDesktop::messageBoxIsPlainWithCaption()
{
    QFETCH(QString, title);
    QFETCH(QString, caption);

    QtDesktop desktop(0ms);
    QString seenCaption, seenText;
    // Starts as rich text, so the test passes only if the box really reports plain text.
    Qt::TextFormat seenFormat = Qt::RichText;
    whenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        seenCaption = box->windowTitle();
        seenText = box->text();
        seenFormat = box->textFormat();
        // Clicking OK ends the box's loop, so `message` returns and the checks below run.
        box->button(QMessageBox::Ok)->click();
    });
    desktop.message(QStringLiteral("O.K. <b>Ann</b> Let's Play\r\u00a3500"), title);

    QCOMPARE(seenCaption, caption);
    // The markup must come through as literal characters and the CR as LF; the pound sign must not
    // be touched.
    QCOMPARE(seenText, QStringLiteral("O.K. <b>Ann</b> Let's Play\n\u00a3500"));
    QCOMPARE(seenFormat, Qt::PlainText);
}

void TestQtDesktop::askYesNo_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("yes");

    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
}

void TestQtDesktop::askYesNo()
{
    QFETCH(int, button);
    QFETCH(bool, yes);

    QtDesktop desktop(0ms);
    whenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        // The data column holds the button as an `int`, turned back into a `StandardButton` here.
        box->button(QMessageBox::StandardButton(button))->click();
    });
    QCOMPARE(desktop.askYesNo(QStringLiteral("Are you absolutly sure?")), yes);
}

void TestQtDesktop::prompt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("returned");

    QTest::newRow("a name") << "Ann" << true << "Ann";
    // Blanks come back as typed, not trimmed.
    QTest::newRow("blanks") << "   " << true << "   ";
    QTest::newRow("nothing typed") << "" << true << "";
    // Cancelling gives an empty string even after text was typed.
    QTest::newRow("cancelled after typing") << "Ann" << false << "";
}

void TestQtDesktop::prompt()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, returned);

    QtDesktop desktop(0ms);
    QString seenTitle, seenLabel;
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        seenTitle = dialog->windowTitle();
        seenLabel = dialog->labelText();
        QLineEdit *field = dialog->findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::keyClicks(field, typed);
        // Accepting or rejecting ends the dialog's loop so that `prompt` returns.
        accept ? dialog->accept() : dialog->reject();
    });
    QCOMPARE(desktop.prompt(QStringLiteral("Please Enter Your First Name"),
                 QStringLiteral("Welcome To Quizora")),
        returned);
    QCOMPARE(seenTitle, QStringLiteral("Welcome To Quizora"));
    QCOMPARE(seenLabel, QStringLiteral("Please Enter Your First Name"));
}

void TestQtDesktop::pauseSwallowsInputAndLasts()
{
    QtDesktop desktop(90ms);
    QPushButton button(QStringLiteral("Final Answer"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&] { ++clicks; });

    // A click made during the pause must not act, then or afterwards.
    QTimer::singleShot(20, &button, [&] { QTest::mouseClick(&button, Qt::LeftButton); });
    QElapsedTimer clock;
    clock.start();
    desktop.pause(quizora::Pause::Start);
    // With a 90 ms reveal pause, the Start pause is 90 × 7/3 = 210 ms, and checking 200 leaves a
    // little slack for timers.
    QVERIFY(clock.elapsed() >= 200); // 7/3 of the reveal pause
    // Delivers anything still queued, so a click held back by the pause would show up here.
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0);

    QTest::mouseClick(&button, Qt::LeftButton);
    // After the pause a click acts at once.
    QCOMPARE(clicks, 1);

    clock.restart();
    desktop.pause(quizora::Pause::Reveal);
    // The reveal pause lasts the given 90 ms, less 5 ms of slack.
    QVERIFY(clock.elapsed() >= 85);
}

void TestQtDesktop::pauseRefusesTheCloseBox()
{
    QtDesktop desktop(50ms);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool closedDuringPause = false;
    QTimer::singleShot(10, &window, [&] {
        QCloseEvent close;
        // Marked spontaneous and sent straight to `notify`, the close event arrives as the window
        // system's would, not as a `close()` call.
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(&window, &close); // as the window system delivers it
        closedDuringPause = close.isAccepted();
    });
    desktop.pause(quizora::Pause::Reveal);
    QVERIFY(!closedDuringPause);
    QVERIFY(window.isVisible());

    // Between pauses the close box works as ever.
    QVERIFY(window.close());
}

void TestQtDesktop::randomStaysInUnitInterval()
{
    // Built with its default pause, which this test never uses.
    QtDesktop desktop;
    desktop.seedRandom();
    double low = 1, high = 0, sum = 0;
    constexpr int Draws = 20000;
    for (int i = 0; i < Draws; ++i) {
        const double r = desktop.random();
        QVERIFY(r >= 0.0 && r < 1.0);
        low = std::min(low, r);
        high = std::max(high, r);
        sum += r;
    }
    // If the draws are uniform, the chance that none of 20000 falls below 0.01 is 0.99^20000,
    // about e^-201.
    QVERIFY(low < 0.01);
    QVERIFY(high > 0.99);
    // For uniform draws the mean of 20000 has a spread of about 0.289/√20000 ≈ 0.002, so the 0.02
    // bound is about ten times that.
    QVERIFY(std::abs(sum / Draws - 0.5) < 0.02);
}

QTEST_MAIN(TestQtDesktop)
#include "tst_qtdesktop.moc"
