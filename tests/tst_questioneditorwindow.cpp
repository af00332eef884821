/*
 * Tests the question editor window opened from the game, driven through a WindowFixture that
 * starts a game. The fixture records each message and yes/no question the window puts up as a
 * string in desktop.events, and answers questions from desktop.yesNoAnswers. init builds a fresh
 * fixture and opens the editor before each test, and cleanup destroys the fixture before checking
 * that no window is left, so no state passes from one test to the next. The behaviour tests fill
 * boxes and choices through fill, press Add, and compare the events, the boxes, the visible
 * choices and the bank files. The layout tests compare geometry, captions and accessible names.
 */
#include "app/game/optionbutton.h"
#include "windowfixture.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using quizora::QuestionEditorWindow;

namespace {

// Typed in lower case with a leading space on the second answer; the confirmation below is what
// the window shows for these texts once normalised with answer 3 chosen, whose text is Paris.
const QStringList Paris = { "what is the capital of france", "berlin", " madrid", "paris", "rome" };
// Other tests drop its last five characters, Paris, and append the text of the answer they chose.
const QString ParisConfirmation = "Question= What is the capital of france?\r\rAnswer 1=Berlin\r"
                                  "Answer 2= madrid\rAnswer 3=Paris\rAnswer 4=Rome\r\r"
                                  "And the Answer Paris";
const QString Added = "message: Question Added To Database";

// A control of the window, not a part Qt builds a widget of nor an overlay.
bool isControl(const QWidget *widget)
{
    // Unnamed widgets are dropped before controlsOf is asked about the parent.
    return !widget->objectName().isEmpty() && controlsOf(widget->parentWidget()).contains(widget);
}

} // namespace

// The question editor opened from the game's menu: what Add does with what the boxes and
// choices hold, the Enter key, Exit and the close box, and where its controls lie.
class TestQuestionEditorWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadClearsTheStoredChoice();
    void refusals_data();
    void refusals();
    void enterKey_data();
    void enterKey();
    void noKeepsEverything();
    void yesAppendsAndResets();
    void appendFailureKeepsEverything_data();
    void appendFailureKeepsEverything();
    void exitHidesAndKeeps();
    void closeBoxWarnsAndDiscards();
    void instructions();

    void controlsKeepTheirPlaces();
    void captions();
    void accessibleNames();

private:
    // The five boxes as plain text, question first.
    QStringList texts() const;
    // Picks the choices (0 leaves a group alone) and types the texts, as the user would.
    void fill(int category, int answer, const QStringList &texts) const;
    // The captions of the options, in both groups, that the user sees chosen.
    QStringList visibleChoices() const;
    // Presses Add the way the fixture clicks any button.
    void add() const { f->click(editor->addButton()); }

    // Held by pointer so cleanup can destroy the fixture, and its windows with it, before checking
    // none remain; editor turns null once its window is deleted.
    std::unique_ptr<WindowFixture> f;
    QPointer<QuestionEditorWindow> editor;
};

void TestQuestionEditorWindow::init()
{
    f = std::make_unique<WindowFixture>();
    f->startGame();
    // Opening the editor must raise no message.
    editor = f->openEditorWindow();
    QVERIFY(editor);
    QVERIFY(f->desktop.events.isEmpty());
}

void TestQuestionEditorWindow::cleanup()
{
    f.reset();
    QVERIFY(noWindowsLeft());
}

QStringList TestQuestionEditorWindow::texts() const
{
    QStringList out;
    for (int i = 0; i < 5; ++i)
        out << editor->textBox(i)->toPlainText();
    return out;
}

void TestQuestionEditorWindow::fill(int category, int answer, const QStringList &texts) const
{
    if (category) f->click(editor->categoryButton(category));
    if (answer) f->click(editor->answerButton(answer));
    // Texts go into the boxes in order; a shorter list leaves the later boxes as they are.
    for (int i = 0; i < texts.size(); ++i)
        QTest::keyClicks(editor->textBox(i), texts[i]);
}

QStringList TestQuestionEditorWindow::visibleChoices() const
{
    QStringList out;
    // Category buttons are numbered from 1 to CategoryCount and answer buttons from 1 to 4.
    for (int n = 1; n <= quizora::CategoryCount; ++n)
        if (editor->categoryButton(n)->isChecked()) out << editor->categoryButton(n)->text();
    for (int answer = 1; answer <= 4; ++answer)
        if (editor->answerButton(answer)->isChecked()) out << editor->answerButton(answer)->text();
    return out;
}

// A new window shows a category chosen that the editor does not hold; loading clears it.
void TestQuestionEditorWindow::loadClearsTheStoredChoice()
{
    // Built on the stack with the game window as parent, so it is destroyed at the end of the
    // test.
    QuestionEditorWindow window(f->desktop, TestBank::files(), &f->window);
    QVERIFY(window.categoryButton(6)->isChecked());

    // load shows the window, moves the check to the hidden category sink, resets the editor's
    // category to 0 and puts focus in the question box.
    window.load();
    QVERIFY(window.isVisible());
    QVERIFY(!window.categoryButton(6)->isChecked());
    QVERIFY(window.categorySink()->isChecked());
    QCOMPARE(window.editor().category(), 0);
    QCOMPARE(window.focusWidget(), window.textBox(0));
    QVERIFY(f->desktop.events.isEmpty());
}

void TestQuestionEditorWindow::refusals_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("after");

    // With nothing chosen or typed, the category refusal comes first.
    QTest::newRow("fresh window") << 0 << 0 << QStringList() << "Select a Questions category!!"
                                  << QStringList { "", "", "", "", "" };
    QTest::newRow("no answer chosen") << 4 << 0 << Paris << "Select An Answer!!" << Paris;
    QTest::newRow("B and D empty")
        << 4 << 2 << QStringList { "q", "a", "", "c", "" } << "Please Fill In Answer Box:B"
        << QStringList { "q", "a", "", "c", "" };
    QTest::newRow("comma in C, earlier boxes normalised")
        << 4 << 2 << QStringList { "which one", "this", "that", "the, other", "none" }
        << "Invalid Character in BOX:C\rNo commas or Enter characters"
        << QStringList { "Which one", "This", "That", "the, other", "none" };
    QTest::newRow("answer A a single *")
        << 4 << 2 << QStringList { "which one", "*", "that", "other", "none" }
        << "Invalid Answer in BOX:A\rAn answer cannot be a single *"
        << QStringList { "Which one", "*", "that", "other", "none" };
}

void TestQuestionEditorWindow::refusals()
{
    QFETCH(int, category);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);

    fill(category, answer, texts);
    add();
    // A refusal is a single message with no question asked, the boxes stay as checkQuestion left
    // them, and the level 4 file is never created.
    QCOMPARE(f->desktop.events, QStringList { "message: " + refusal });
    QCOMPARE(this->texts(), after);
    QVERIFY(!QFile::exists(TestBank::path(4)));
}

void TestQuestionEditorWindow::enterKey_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
}

// Enter starts a new line in the question box, which Add then refuses; an answer box ignores it.
void TestQuestionEditorWindow::enterKey()
{
    QFETCH(Qt::Key, key);

    fill(3, 1, { "first", "a", "b", "c", "d" });
    // In an answer box Enter adds nothing, so the x lands right after the letter.
    for (int i = 1; i <= 4; ++i) {
        QTest::keyClick(editor->textBox(i), key);
        QTest::keyClicks(editor->textBox(i), "x");
    }
    // In the question box Enter starts a new line, which Add then refuses.
    QTest::keyClick(editor->textBox(0), key);
    QTest::keyClicks(editor->textBox(0), "second");
    QCOMPARE(texts(), (QStringList { "first\nsecond", "ax", "bx", "cx", "dx" }));

    add();
    QCOMPARE(f->desktop.events,
        QStringList { "message: Invalid Character in BOX:Question Box\r"
                      "No commas or Enter characters" });
}

void TestQuestionEditorWindow::noKeepsEverything()
{
    // With no yes scripted, the confirmation is declined each time and answered by Please
    // Re-Enter.
    fill(12, 3, Paris);
    add();
    // The second Add asks the same question again because the boxes keep the texts the first check
    // normalised.
    add();
    const QString ask = "ask[Questions 12]: " + ParisConfirmation;
    QCOMPARE(f->desktop.events,
        (QStringList { ask, "message: Please Re-Enter", ask, "message: Please Re-Enter" }));
    QCOMPARE(texts()[0], "What is the capital of france?");
    // The choices stay visible and nothing is written to level 12.
    QCOMPARE(visibleChoices(), (QStringList { "Questions12", "Answer:C" }));
    QVERIFY(!QFile::exists(TestBank::path(12)));
}

void TestQuestionEditorWindow::yesAppendsAndResets()
{
    QVERIFY(QTest::qWaitForWindowActive(editor));
    // An existing record, so the new one must be appended after it.
    const QByteArray before = TestBank::record("Old?", { "1", "2", "3", "4" }, 2);
    f->bank.write(7, before);
    fill(7, 3, Paris);
    f->desktop.yesNoAnswers = { true };
    // What the window shows while the last message is up.
    QStringList textsShown;
    QStringList choicesShown;
    // onEvent runs as each event is recorded; catching the Added message shows that the boxes and
    // choices are already cleared while it is up.
    f->desktop.onEvent = [&](const QString &event) {
        if (event == Added) {
            textsShown = texts();
            choicesShown = visibleChoices();
        }
    };
    add();
    f->desktop.onEvent = nullptr;

    QCOMPARE(f->desktop.events, (QStringList { "ask[Questions 7]: " + ParisConfirmation, Added }));
    // The appended record is a * line, the question, the four answers and the key digit, each
    // ended by CR LF; the leading space of " madrid" is written as typed.
    QCOMPARE(f->bank.read(7),
        before
            + "*\r\nWhat is the capital of france?\r\nBerlin\r\n madrid\r\nParis\r\nRome\r\n"
              "3\r\n");
    // Read back as the second record of level 7, the answer comes without its leading space and
    // the key is 3.
    const quizora::QuestionRecord record = TestBank::files().readRecord(7, 2);
    QCOMPARE(QStringList(record.texts.begin(), record.texts.end()),
        (QStringList { "What is the capital of france?", "Berlin", "madrid", "Paris", "Rome" }));
    QCOMPARE(record.key, 3);
    QCOMPARE(textsShown, (QStringList { "", "", "", "", "" }));
    QCOMPARE(choicesShown, QStringList());
    // After the reset, focus is back in the question box.
    QCOMPARE(QApplication::focusWidget(), editor->textBox(0));

    f->desktop.events.clear();
    // The choices were cleared, so a second Add is refused for lack of a category.
    add();
    QCOMPARE(f->desktop.events, QStringList { "message: Select a Questions category!!" });
}

void TestQuestionEditorWindow::appendFailureKeepsEverything_data()
{
    QTest::addColumn<bool>("folderMissing");
    QTest::newRow("bank folder missing") << true;
    QTest::newRow("a folder where the file should be") << false;
}

void TestQuestionEditorWindow::appendFailureKeepsEverything()
{
    QFETCH(bool, folderMissing);

    const QString file = TestBank::path(9);
    // Either the whole bank folder is gone or a directory sits at the level 9 file's path, and
    // both make the append fail.
    if (folderMissing)
        QVERIFY(QDir(f->bank.folder()).removeRecursively());
    else
        QVERIFY(QDir().mkpath(file));
    fill(9, 4, Paris);
    // Two yes answers: one for the failing attempt and one for the retry below.
    f->desktop.yesNoAnswers = { true, true };
    add();

    // Only the confirmation and the failure message appear.
    QCOMPARE(f->desktop.events.size(), 2);
    const QString failure = f->desktop.events[1];
    // The failure message names the file with native separators.
    QVERIFY2(failure.startsWith("message: ") && failure.contains(QDir::toNativeSeparators(file)),
        qPrintable(failure));
    // The failure keeps the normalised boxes and the chosen options, and no file appears at the
    // path.
    QCOMPARE(texts(),
        (QStringList { "What is the capital of france?", "Berlin", " madrid", "Paris", "Rome" }));
    QCOMPARE(visibleChoices(), (QStringList { "Questions09", "Answer:D" }));
    QCOMPARE(QFileInfo(file).isFile(), false);

    // Once the cause is put right, pressing Add again adds the same record.
    if (folderMissing)
        QVERIFY(QDir().mkpath(f->bank.folder()));
    else
        QVERIFY(QDir().rmdir(file));
    f->desktop.events.clear();
    add();
    QCOMPARE(f->desktop.events,
        (QStringList { "ask[Questions 9]: " + ParisConfirmation.chopped(5) + "Rome", Added }));
    QCOMPARE(TestBank::files().countRecords(9), 1);
}

// Exit hides the window and brings the game back; the menu then shows the same window, boxes
// and choices as they were.
void TestQuestionEditorWindow::exitHidesAndKeeps()
{
    fill(5, 1, Paris);
    // The game window is hidden first so the test sees Exit bring it back.
    f->window.hide();
    f->click(editor->exitButton());
    QVERIFY(editor);
    QVERIFY(editor->isHidden());
    QVERIFY(f->window.isVisible());

    // The menu hands back the same window, not a new one, with the typed texts unchanged and still
    // unnormalised because nothing was added.
    QCOMPARE(f->openEditorWindow(), editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(texts(), Paris);
    QCOMPARE(visibleChoices(), (QStringList { "Questions05", "Answer:A" }));
    add();
    // Answer A makes the last line Berlin; with no yes scripted, the confirmation is declined.
    QCOMPARE(f->desktop.events,
        (QStringList { "ask[Questions 5]: " + ParisConfirmation.chopped(5) + "Berlin",
            "message: Please Re-Enter" }));
}

// The close box warns and discards the window; the menu then opens a new, empty one.
void TestQuestionEditorWindow::closeBoxWarnsAndDiscards()
{
    fill(5, 1, Paris);
    // close is accepted after the spelling warning; the window is deleted later, so the deferred
    // delete is run before checking the guarded pointer.
    QVERIFY(editor->close());
    QCOMPARE(f->desktop.events,
        QStringList { "message: Unless You Are Positive About Spellings\r"
                      "It Is Recommended You Run A Spell Checker On Any "
                      "Changed Files" });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(editor.isNull());

    // The menu now builds a new window with empty boxes and no choice shown.
    editor = f->openEditorWindow();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(texts(), (QStringList { "", "", "", "", "" }));
    QCOMPARE(visibleChoices(), QStringList());
}

void TestQuestionEditorWindow::instructions()
{
    f->click(editor->instructionsButton());
    // The message joins the native folder name directly to the file pattern.
    QCOMPARE(f->desktop.events,
        QStringList { "message: These questions are found in "
            + QDir::toNativeSeparators(f->bank.folder())
            + "QuestionsX.txt\r\nIf you add to the database please send the "
              "database to me\r\nattached to an email to quiz@quizora.example \r\n" });
}

// The relations the layout keeps: a fixed window centred on the game; every control inside its
// frame but the two focus sinks, which lie below their groups where they are never seen; the
// category choices one a row with their prizes beside them; the answer choices one a row; each
// answer box beside its letter; and the stray prize caption hidden behind the category group.
void TestQuestionEditorWindow::controlsKeepTheirPlaces()
{
    // Equal minimum and maximum sizes fix the window's size.
    QCOMPARE(editor->minimumSize(), editor->maximumSize());
    QVERIFY(centredOn(editor, &f->window));

    const QList<const QWidget *> sinks = { editor->categorySink(), editor->answerSink() };
    // Each named control is checked: the two sinks must lie wholly outside their parent's
    // rectangle, and all others wholly inside it.
    for (QWidget *control : editor->findChildren<QWidget *>()) {
        if (!isControl(control)) continue;
        if (sinks.contains(control))
            QVERIFY2(!control->parentWidget()->rect().intersects(control->geometry()),
                qPrintable(control->objectName()));
        else
            QVERIFY2(insideParent(control), qPrintable(control->objectName()));
    }

    // Each prize label shares its option's top edge and starts to its right; each option shares
    // the left edge of the one before and starts below it.
    for (int n = 1; n <= quizora::CategoryCount; ++n) {
        const QRect option = editor->categoryButton(n)->geometry();
        const QRect prize = editor->prizeLabel(n)->geometry();
        QCOMPARE(editor->categoryButton(n)->parentWidget(), editor->categoryGroup());
        QCOMPARE(editor->prizeLabel(n)->parentWidget(), editor->categoryGroup());
        QCOMPARE(prize.top(), option.top());
        QVERIFY(option.right() < prize.left());
        if (n > 1) {
            QCOMPARE(option.left(), editor->categoryButton(n - 1)->x());
            QVERIFY(editor->categoryButton(n - 1)->geometry().bottom() < option.top());
        }
    }
    // The category sink lies below the last option.
    QVERIFY(editor->categoryButton(quizora::CategoryCount)->geometry().bottom()
        < editor->categorySink()->y());
    for (int answer = 1; answer <= 4; ++answer) {
        QCOMPARE(editor->answerButton(answer)->parentWidget(), editor->answerGroup());
        if (answer > 1)
            QVERIFY(editor->answerButton(answer - 1)->geometry().bottom()
                < editor->answerButton(answer)->y());
        // Text boxes 1 to 4 hold answers A to D, and each box's letter is the QLineEdit of the
        // matching name in the same parent; for example, answer 3 gives 'A' + 2, answerLetterC.
        const QWidget *box = editor->textBox(answer);
        const auto *letter = box->parentWidget()->findChild<QLineEdit *>(
            QStringLiteral("answerLetter") + QChar(u'A' + answer - 1));
        QVERIFY(letter);
        QCOMPARE(letter->y(), box->y());
        QVERIFY(letter->geometry().right() < box->x());
        if (answer > 1) QVERIFY(editor->textBox(answer - 1)->geometry().bottom() < box->y());
    }
    // The answer choices and Add sit in the correct-answer frame, with the answer sink below the
    // last choice.
    QCOMPARE(editor->answerGroup()->parentWidget(), editor->correctAnswerFrame());
    QCOMPARE(editor->addButton()->parentWidget(), editor->correctAnswerFrame());
    QVERIFY(editor->answerSink()->y() > editor->answerButton(4)->geometry().bottom());

    // No control lies over another, in a frame or on the window, but the stray caption that
    // the category group covers.
    const QList<const QWidget *> frames = { editor->categoryGroup(), editor->answerGroup(),
        editor->correctAnswerFrame(), editor->textBox(1)->parentWidget() };
    // overlappingPairs names each overlapping pair as first+second; an empty list means nothing
    // overlaps within the frame.
    for (const QWidget *frame : frames)
        QCOMPARE(overlappingPairs(frame), QStringList());
    // On the window itself, the only overlap allowed is the stray prize label under the category
    // group.
    QCOMPARE(overlappingPairs(editor), QStringList { "categoryGroup+hiddenPrizeLabel" });

    const QLabel *stray = editor->hiddenPrizeLabel();
    QCOMPARE(stray->parentWidget(), editor.data());
    QVERIFY(editor->categoryGroup()->geometry().contains(stray->geometry()));
    // Grabbing the label's area, hiding the label and grabbing again gives the same image, so the
    // group paints over the label and it is never seen.
    const QImage covered = editor->grab(stray->geometry()).toImage();
    editor->hiddenPrizeLabel()->hide();
    QCOMPARE(editor->grab(stray->geometry()).toImage(), covered);
}

// What the window says: its caption, the category files and the prize beside each, row by row,
// the correct-answer choices, and the stray caption behind the group.
void TestQuestionEditorWindow::captions()
{
    QCOMPARE(editor->windowTitle(), QStringLiteral("Database"));
    const QStringList prizes = { "100", "200", "300", "500", "1000", "2000", "4000", "8000",
        "16000", "32000", "64000", "125000", "250000", "500000", "1 Million" };
    for (int n = 1; n <= quizora::CategoryCount; ++n) {
        // Captions pad the number to two digits, so n = 9 gives Questions09, while the prize
        // labels follow the list by index n - 1.
        QCOMPARE(editor->categoryButton(n)->text(),
            QStringLiteral("Questions%1").arg(n, 2, 10, QLatin1Char('0')));
        QCOMPARE(editor->prizeLabel(n)->text(), prizes[n - 1]);
    }
    // The stray label carries a prize caption of its own.
    QCOMPARE(editor->hiddenPrizeLabel()->text(), QStringLiteral("200"));
    for (int answer = 1; answer <= 4; ++answer)
        QCOMPARE(editor->answerButton(answer)->text(),
            QStringLiteral("Answer:") + QChar(u'A' + answer - 1));
    QCOMPARE(editor->categoryGroup()->title(), QStringLiteral("Question Group"));
    QCOMPARE(editor->correctAnswerFrame()->title(), QStringLiteral("Correct Answer"));
}

// Every control the keyboard reaches has a name of its own for screen readers.
void TestQuestionEditorWindow::accessibleNames()
{
    QStringList names;
    for (const QWidget *control : editor->findChildren<QWidget *>()) {
        // Controls that cannot take focus are skipped.
        if (!isControl(control) || control->focusPolicy() == Qt::NoFocus) continue;
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        names << control->accessibleName();
    }
    QVERIFY(names.contains(QStringLiteral("Question")));
    QVERIFY(names.contains(QStringLiteral("Answer D")));
    // removeDuplicates returns how many names it removed, so 0 means every name is distinct.
    QCOMPARE(names.removeDuplicates(), 0);
}

QTEST_MAIN(TestQuestionEditorWindow)
#include "tst_questioneditorwindow.moc"
