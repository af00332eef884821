/*
 * Drives the question bank window with keys and clicks over temporary bank files. It checks what
 * the table shows under the search and level filters, and the exact bytes each level file holds
 * after an edit, a delete, a move, undo and redo. A second test opens the window from the game's
 * menu. A third checks that the window's import preview agrees with the command-line dry run on
 * the same files. The helpers read the question column of the model the table shows and click a
 * row's question cell, and cleanup fails any test that leaves a window alive.
 */
#include "app/bank/bankcommands.h"
#include "app/bank/importfit.h"
#include "app/bank/questionbankwindow.h"
#include "windowfixture.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace quizora;

namespace {

// The questions the table shows, top to bottom.
QStringList shownQuestions(const QuestionBankWindow &window)
{
    QStringList questions;
    // Reads the model the view holds, so the rows are those left after filtering, in the order
    // shown.
    const QAbstractItemModel *model = window.table()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        questions.append(model->index(row, BankTableModel::QuestionColumn).data().toString());
    return questions;
}

void clickRow(QTableView *table, int row)
{
    const QRect cell
        = table->visualRect(table->model()->index(row, BankTableModel::QuestionColumn));
    // Clicks the centre of the row's question cell, selecting the row as a user's click would.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestQuestionBankWindow : public QObject
{
    Q_OBJECT

private slots:
    void filterEditDeleteMoveUndo();
    void menuEntryOpensWindow();
    void importPreviewMatchesDryRun();
    // Runs after each test function, so a window left open fails the test that opened it.
    void cleanup() { QVERIFY(noWindowsLeft()); }
};

// The window on a small bank, driven through its controls as the user does.
void TestQuestionBankWindow::filterEditDeleteMoveUndo()
{
    TestBank bank;
    const QByteArray level2 = record("Capital of France?") + record("Capital of Spain?", 2);
    // The text before the record in the level 3 file is expected to survive a delete of every
    // record, as the check after Delete shows.
    const QByteArray level3 = "Notes\r\n" + record("Longest river?", 3);
    bank.write(2, level2);
    bank.write(3, level3);
    ScriptedDesktop desktop;
    auto *window = new QuestionBankWindow(desktop, TestBank::files(), nullptr);
    window->load();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Question Bank"));
    // Three records across two files, none damaged, so all three rows show.
    QCOMPARE(window->countLine()->text(),
        QStringLiteral("3 questions shown; the bank holds 3 records, 0 of them damaged."));
    QVERIFY(window->backupLine()->text().contains(QStringLiteral("backup")));

    // Ctrl+F, then a search that ignores case; then the level alone.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), window->searchField());
    QTest::keyClicks(window->searchField(), "CAPITAL");
    // Upper-case search text still matches both capitals, so the search ignores case.
    QCOMPARE(shownQuestions(*window), QStringList({ "Capital of France?", "Capital of Spain?" }));
    // Ctrl+A then Backspace clears the search, leaving the level filter alone to act.
    QTest::keyClick(window->searchField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->searchField(), Qt::Key_Backspace);
    // Index 3 leaves just the level 3 question, and index 0 brings back all three rows.
    window->levelCombo()->setCurrentIndex(3);
    QCOMPARE(shownQuestions(*window), QStringList({ "Longest river?" }));
    window->levelCombo()->setCurrentIndex(0);
    QCOMPARE(window->table()->model()->rowCount(), 3);

    // Edit: F2 on a row, a new question typed in the form, OK.
    clickRow(window->table(), 1);
    QTest::keyClick(window->table(), Qt::Key_F2);
    QPointer<QuestionForm> form = window->editForm();
    QVERIFY(form && form->isVisible());
    // Row 1 is the Spain question; the form opens with its text, and the record written with 2
    // shows B as its right answer.
    QCOMPARE(form->field(0)->text(), QStringLiteral("Capital of Spain?"));
    QCOMPARE(form->rightAnswer()->currentText(), QStringLiteral("B"));
    WindowFixture::retype(form->field(0), "capital of Spain, in Europe");
    QTest::mouseClick(form->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // The form is destroyed once OK is pressed; the guarded pointer turns null when it is gone.
    QTRY_VERIFY(!form);
    // Focus goes back to the bank window so the following key clicks reach it.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The saved question comes back normalised, with its first letter upper-cased and a question
    // mark added, and is written inside double quotes; the France record before it is untouched.
    QCOMPARE(bank.read(2),
        record("Capital of France?")
            + TestBank::record(
                "\"Capital of Spain, in Europe?\"", { "Alpha", "Bravo", "Charlie", "Delta" }, 2));

    // Delete: two rows, the Delete key, a confirmation that counts them.
    desktop.yesNoAnswers = { true };
    window->table()->selectAll();
    // With all three rows selected, the one scripted yes confirms a count of three.
    QTest::keyClick(window->table(), Qt::Key_Delete);
    QCOMPARE(desktop.events.value(0), QStringLiteral("ask: Delete these 3 questions?"));
    // Deleting leaves the level 2 file empty and the level 3 file with only its leading notes
    // line.
    QCOMPARE(bank.read(2), QByteArray());
    QCOMPARE(bank.read(3), QByteArray("Notes\r\n"));
    // One Ctrl+Z undoes the whole delete across both files.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(bank.read(3), level3);
    QCOMPARE(window->table()->model()->rowCount(), 3);

    // Move the river to level 2, the target written first.
    clickRow(window->table(), 2);
    QTest::mouseClick(window->moveButton(), Qt::LeftButton);
    QPointer<LevelForm> moveForm = window->moveForm();
    QVERIFY(moveForm && moveForm->isVisible());
    // Index 1 picks level 2, where the record lands unchanged at the end of the file, while level
    // 3 keeps its notes.
    moveForm->levelCombo()->setCurrentIndex(1);
    QTest::mouseClick(moveForm->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!moveForm);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(bank.read(3), QByteArray("Notes\r\n"));
    QVERIFY(bank.read(2).endsWith(record("Longest river?", 3)));

    // Undo, three times: every file back to its bytes.
    QTest::mouseClick(window->undoButton(), Qt::LeftButton);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(bank.read(3), level3);
    QCOMPARE(bank.read(2), level2);
    QVERIFY(!window->undoButton()->isEnabled());
    // Ctrl+Shift+Z redoes the edit.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(bank.read(2).contains("Spain, in Europe"));
    QPointer<QuestionBankWindow> closed = window;
    // Closing deletes the window; the test waits until the guarded pointer turns null.
    window->close();
    QTRY_VERIFY(!closed);
}

void TestQuestionBankWindow::menuEntryOpensWindow()
{
    WindowFixture game;
    game.bank.fillAll();
    game.startGame();
    // The menu entry opens a window that is not modal and lists CategoryCount rows from the filled
    // bank.
    game.choose(game.window.bankAction());
    QPointer<QuestionBankWindow> bankWindow = game.window.bankWindow();
    QVERIFY(bankWindow && bankWindow->isVisible());
    QVERIFY(!bankWindow->isModal());
    QCOMPARE(bankWindow->table()->model()->rowCount(), CategoryCount);
    bankWindow->close();
    QTRY_VERIFY(!bankWindow);
}

// The window's preview says what `quizora import --dry-run` says of the same files.
void TestQuestionBankWindow::importPreviewMatchesDryRun()
{
    TestBank bank;
    // Level 4 already holds the first Aiken question, so only the new question and the one with a
    // comma should import; the question with two answers is left out too.
    bank.write(4, record("Already here?"));
    QTemporaryDir dir;
    const QString aiken = dir.filePath("quiz.txt");
    {
        QFile file(aiken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Already here?\nA) Alpha\nB) Bravo\nC) Charlie\nD) Delta\nANSWER: A\n\n"
                   "New one?\nA) W\nB) X\nC) Y\nD) Z\nANSWER: C\n\n"
                   "Only two?\nA) Yes\nB) No\nANSWER: B\n\n"
                   "Another, with a comma?\nA) W\nB) X\nC) Y\nD) Z\nANSWER: D\n");
    }
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // The command-line dry run writes its report to out; anything written to err fails the test.
    runBankCommand({ "quizora", "import", "--to", "4", "--dry-run", aiken }, out, err);
    QVERIFY2(err.data().isEmpty(), err.data().constData());

    ImportTextFit fit;
    QString error;
    const QStringList preview = importPreview(
        TestBank::files(), 4, { aiken },
        [&fit](const QuestionTexts &texts) { return fit.misfit(texts); }, 1, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList imported = preview;
    imported.removeIf([](const QString &line) { return !line.startsWith("imports: "); });
    QCOMPARE(imported, QStringList({ "imports: New one?", "imports: Another, with a comma?" }));
    // Drops as many leading lines as there are import lines, so this holds when the preview lists
    // its imports first; the rest, joined by newlines with a final one, must equal what the dry
    // run printed.
    QCOMPARE(preview.mid(imported.size()).join(u'\n') + u'\n', QString::fromUtf8(out.data()));
}

QTEST_MAIN(TestQuestionBankWindow)
#include "tst_questionbankwindow.moc"
