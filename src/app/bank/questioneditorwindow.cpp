/*
 * Builds the question editor window out of controls placed by hand in twips, and serves as the
 * view of the QuestionEditor model it owns. The constructor creates the controls, lays them out,
 * connects the category and answer choices and the buttons to the model, and filters keys in the
 * answer boxes. Add gathers the five boxes into QuestionTexts for the model, which answers back
 * through showTexts and clearForm. Two option buttons placed outside their groups act as sinks:
 * focusing them leaves no visible choice in the group.
 */
#include "app/bank/questioneditorwindow.h"

#include "app/appidentity.h"
#include "app/fonts.h"
#include "app/game/keyboardplay.h"
#include "app/game/optionbutton.h"
#include "app/screenfit.h"
#include "app/twips.h"
#include "app/windowplace.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace quizora {

namespace {

    // Gives every label an object name, by which it can be found later, and left, vertically
    // centred text unless told otherwise.
    QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text,
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
    {
        auto *label = new QLabel(text, parent);
        label->setObjectName(name);
        label->setAlignment(alignment);
        return label;
    }

    QGroupBox *makeFrame(QWidget *parent, const QString &name, const QString &caption)
    {
        auto *frame = new QGroupBox(caption, parent);
        frame->setObjectName(name);
        // A frame is opaque: it hides whatever of the window lies behind it.
        frame->setAutoFillBackground(true);
        return frame;
    }

    // The caption doubles as the accessible name, so a screen reader reads an option as, for
    // example, "Answer:B" or "Questions07".
    OptionButton *makeOption(QWidget *frame, const QString &name, const QString &caption)
    {
        auto *option = new OptionButton(caption, frame);
        option->setObjectName(name);
        option->setAccessibleName(caption);
        // The captions were sized for a narrow gap after the indicator; "Answer:B" is clipped with
        // the style's wider one.
        option->setStyleSheet(QStringLiteral("QRadioButton { spacing: 3px; }"));
        return option;
    }

    QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
    {
        auto *button = new QPushButton(caption, parent);
        button->setObjectName(name);
        button->setAccessibleName(caption);
        return button;
    }

    // Builds the question box and the four answer boxes. No scroll bars are shown, even when the
    // text outgrows the box.
    QPlainTextEdit *makeTextBox(QWidget *parent, const QString &name, const QString &accessibleName)
    {
        auto *box = new QPlainTextEdit(parent);
        box->setObjectName(name);
        box->setAccessibleName(accessibleName);
        // Tab moves on to the next control, as in any form, rather than typing a tab.
        box->setTabChangesFocus(true);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The answer boxes are one text line high.
        box->document()->setDocumentMargin(1);
        return box;
    }

} // namespace

// Passing nullptr as the Qt parent makes the window top-level. The owner is held only in a
// QPointer, which turns null if the owner is destroyed. The editor model gets this window as its
// view.
QuestionEditorWindow::QuestionEditorWindow(
    Desktop &desktop, const QuestionFiles &files, QWidget *owner)
    : QWidget(nullptr)
    , m_owner(owner)
    , m_editor(desktop, files, *this)
{
    setObjectName(QStringLiteral("questionEditorWindow"));
    setWindowTitle(QStringLiteral("Database"));
    // The close box deletes the window. Exit only hides it, so the editor's state lasts until the
    // window is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Fixes the client area in the same twips that the layout table below uses.
    setFixedClientArea(this, 7365, 6015);

    // Created first so that the category group, created later, is stacked above it and covers
    // it.
    m_hiddenPrizeLabel = makeLabel(this, QStringLiteral("hiddenPrizeLabel"), QStringLiteral("200"));

    m_title = makeLabel(this, QStringLiteral("title"), QStringLiteral("Quizora"), Qt::AlignCenter);
    m_title->setFont(designedFont(QStringLiteral("Times New Roman"), 18));
    m_heading = makeLabel(
        this, QStringLiteral("heading"), QStringLiteral("Database Manager"), Qt::AlignCenter);
    m_heading->setFont(designedFont(QStringLiteral("MS Sans Serif"), 13.5));
    m_questionCaption = makeLabel(
        this, QStringLiteral("questionCaption"), QStringLiteral("Question"), Qt::AlignCenter);
    m_questionCaption->setFont(designedFont(QStringLiteral("MS Sans Serif"), 12, true));
    m_questionCaption->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // Created in the order the keyboard visits them: the question, the answers, the category
    // group, the answer group, then the buttons.
    m_textBoxes[0] = makeTextBox(this, QStringLiteral("questionBox"), QStringLiteral("Question"));
    m_answersFrame = makeFrame(this, QStringLiteral("answersFrame"), QStringLiteral("Answers"));
    for (int i = 0; i < 4; ++i) {
        // With i from 0 to 3 the letters run A to D. Answer i goes in box i + 1, because box 0 is
        // the question.
        const QString letter(QChar(u'A' + i));
        m_answerLetters[i] = new QLineEdit(letter, m_answersFrame);
        m_answerLetters[i]->setObjectName(QStringLiteral("answerLetter") + letter);
        // The letter boxes are read-only and never take the focus, so Tab goes from one answer box
        // straight to the next.
        m_answerLetters[i]->setReadOnly(true);
        m_answerLetters[i]->setAlignment(Qt::AlignCenter);
        m_answerLetters[i]->setFocusPolicy(Qt::NoFocus);
        m_answerLetters[i]->setTextMargins(0, 0, 0, 0);
        setBackground(m_answerLetters[i], 0x0080C0FF);
        m_textBoxes[i + 1] = makeTextBox(m_answersFrame, QStringLiteral("answerBox") + letter,
            QStringLiteral("Answer ") + letter);
    }

    m_categoryGroup
        = makeFrame(this, QStringLiteral("categoryGroup"), QStringLiteral("Question Group"));
    // One prize caption per category, indexed by n - 1. The table therefore needs an entry for
    // every category up to CategoryCount.
    static const char *const prizes[] = { "100", "200", "300", "500", "1000", "2000", "4000",
        "8000", "16000", "32000", "64000", "125000", "250000", "500000", "1 Million" };
    for (int n = 1; n <= CategoryCount; ++n) {
        // Captions are padded to two digits: category 7 reads "Questions07", and category 12 reads
        // "Questions12".
        m_categoryButtons[n - 1]
            = makeOption(m_categoryGroup, QStringLiteral("categoryButton%1").arg(n),
                QStringLiteral("Questions%1").arg(n, 2, 10, QLatin1Char('0')));
        m_prizeLabels[n - 1] = makeLabel(m_categoryGroup, QStringLiteral("prizeLabel%1").arg(n),
            QString::fromLatin1(prizes[n - 1]));
    }
    m_categorySink
        = makeOption(m_categoryGroup, QStringLiteral("categorySink"), QStringLiteral("Option20"));

    m_correctAnswerFrame
        = makeFrame(this, QStringLiteral("correctAnswerFrame"), QStringLiteral("Correct Answer"));
    // The answer group has no caption. It sits inside the correct answer frame, beside Add.
    m_answerGroup = makeFrame(m_correctAnswerFrame, QStringLiteral("answerGroup"), QString());
    for (int i = 0; i < 4; ++i)
        m_answerButtons[i]
            = makeOption(m_answerGroup, QStringLiteral("answerButton") + QChar(u'A' + i),
                QStringLiteral("Answer:") + QChar(u'A' + i));
    m_answerSink
        = makeOption(m_answerGroup, QStringLiteral("answerSink"), QStringLiteral("Option21"));
    m_addButton
        = makeButton(m_correctAnswerFrame, QStringLiteral("addButton"), QStringLiteral("Add"));
    m_instructionsButton
        = makeButton(this, QStringLiteral("instructionsButton"), QStringLiteral("Instructions"));
    m_exitButton = makeButton(this, QStringLiteral("exitButton"), QStringLiteral("Exit"));

    // Prize labels widen as the amounts grow longer. Categories 1 to 8 are 375 twips wide, 9 to 11
    // are 495 and the rest 615. Category 9, "16000", is 495 wide.
    const auto prizeWidth = [](int n) { return n <= 8 ? 375 : n <= 11 ? 495 : 615; };
    for (int n = 1; n <= CategoryCount; ++n) {
        // Each category row lies 240 twips below the last inside the group: category 1 at 360,
        // category 2 at 600, category 3 at 840.
        const int top = 120 + 240 * n;
        place(m_categoryButtons[n - 1], { 240, top, 1215, 195 });
        place(m_prizeLabels[n - 1], { 1560, top, prizeWidth(n), 255 });
    }
    // Every rectangle is relative to the control's own parent. The letters and answer boxes sit in
    // the answers frame, Add and the answer group in the correct answer frame, and the answer
    // buttons in the answer group.
    const struct
    {
        QWidget *control;
        TwipRect twips;
    } layout[] = {
        { m_title, { 0, 0, 7215, 375 } },
        { m_heading, { 0, 360, 7215, 375 } },
        { m_categoryGroup, { 240, 840, 2295, 4095 } },
        { m_categorySink, { 360, 4320, 1575, 255 } }, // below the group's bottom edge
        { m_hiddenPrizeLabel, { 1680, 1680, 375, 255 } }, // on the window, behind the group
        { m_questionCaption, { 4320, 840, 1335, 375 } },
        { m_textBoxes[0], { 2520, 1200, 4575, 765 } },
        { m_answersFrame, { 2520, 2040, 4575, 1935 } },
        { m_answerLetters[0], { 360, 360, 255, 285 } },
        { m_answerLetters[1], { 360, 720, 255, 285 } },
        { m_answerLetters[2], { 360, 1080, 255, 285 } },
        { m_answerLetters[3], { 360, 1440, 255, 285 } },
        { m_textBoxes[1], { 720, 360, 3495, 285 } },
        { m_textBoxes[2], { 720, 720, 3495, 285 } },
        { m_textBoxes[3], { 720, 1080, 3495, 285 } },
        { m_textBoxes[4], { 720, 1440, 3495, 285 } },
        { m_correctAnswerFrame, { 2520, 3960, 4575, 1815 } },
        { m_addButton, { 2760, 720, 1215, 495 } },
        { m_answerGroup, { 960, 240, 1575, 1335 } },
        { m_answerButtons[0], { 360, 240, 1095, 195 } },
        { m_answerButtons[1], { 360, 480, 975, 195 } },
        { m_answerButtons[2], { 360, 720, 975, 195 } },
        { m_answerButtons[3], { 360, 960, 1095, 195 } },
        { m_answerSink, { 240, 1680, 975, 255 } }, // below the group's bottom edge
        { m_instructionsButton, { 840, 5040, 1215, 375 } },
        { m_exitButton, { 840, 5640, 1215, 255 } },
    };
    for (const auto &[control, twips] : layout)
        place(control, twips);

    // A new window shows the sixth category chosen, though nothing is chosen until the user
    // picks one: load() clears it. Set before the choices are connected.
    m_categoryButtons[5]->setChecked(true);

    // Each lambda captures its 1-based number, which is the form chooseCategory and chooseAnswer
    // take.
    for (int n = 1; n <= CategoryCount; ++n)
        connect(m_categoryButtons[n - 1], &OptionButton::selected, this,
            [this, n] { m_editor.chooseCategory(n); });
    for (int answer = 1; answer <= 4; ++answer)
        connect(m_answerButtons[answer - 1], &OptionButton::selected, this,
            [this, answer] { m_editor.chooseAnswer(answer); });
    // Add reads the boxes when it is clicked: index 0 holds the question, and 1 to 4 hold answers
    // A to D.
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        QuestionTexts texts;
        for (int i = 0; i < 5; ++i)
            texts[i] = m_textBoxes[i]->toPlainText();
        m_editor.add(texts);
    });
    connect(
        m_instructionsButton, &QPushButton::clicked, this, [this] { m_editor.showInstructions(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QuestionEditorWindow::onExitClicked);
    // The filter goes on all five boxes. eventFilter itself lets the question box's keys through.
    for (QPlainTextEdit *box : m_textBoxes)
        box->installEventFilter(this);
    fitToScreen(this, owner);
    setWindowIcon(applicationIcon());
    enableKeyboardPlay(this);
}

// Order matters here. The model resets first. The window is shown and activated so that it can
// take the focus. The category sink then takes the focus, dropping the choice the constructor
// showed. Finally the focus ends in the question box.
void QuestionEditorWindow::load()
{
    m_editor.reset();
    centreOn(this, m_owner.data());
    show();
    activateWindow();
    m_categorySink->takeFocus();
    m_textBoxes[0]->setFocus();
}

// The model calls this with all five texts. A box that already holds its text is left alone, so
// the user's cursor and selection stay put. A changed box is rewritten and its cursor moved to the
// end.
void QuestionEditorWindow::showTexts(const QuestionTexts &texts)
{
    for (int i = 0; i < 5; ++i) {
        if (m_textBoxes[i]->toPlainText() == texts[i]) continue;
        m_textBoxes[i]->setPlainText(texts[i]);
        m_textBoxes[i]->moveCursor(QTextCursor::End);
    }
}

void QuestionEditorWindow::clearForm()
{
    // All five boxes are emptied before the sinks take the focus, and the focus ends back in the
    // question box.
    for (QPlainTextEdit *box : m_textBoxes)
        box->clear();
    // Focusing the sinks leaves both groups without a visible choice, matching the editor.
    m_categorySink->takeFocus();
    m_answerSink->takeFocus();
    m_textBoxes[0]->setFocus();
}

// Hides rather than closes: the window is not deleted, closeEvent's goodbye is not said, and the
// next opening brings back the same window. The owner may be gone by now, which is why the
// QPointer is checked.
void QuestionEditorWindow::onExitClicked()
{
    hide();
    if (m_owner) {
        m_owner->show();
        m_owner->raise();
        m_owner->activateWindow();
    }
}

// Only the close box gets here. Because of WA_DeleteOnClose, the accepted close deletes the
// window, and any QPointer to it turns null.
void QuestionEditorWindow::closeEvent(QCloseEvent *event)
{
    m_editor.sayGoodbye();
    event->accept();
}

// Enter starts a new line in the question box, which Add then refuses; an answer box is one line
// and ignores it.
bool QuestionEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Acts only on key presses sent to answer boxes 1 to 4. The find checks that the watched
    // object is one of the five boxes, and the first test excludes the question box.
    if (event->type() == QEvent::KeyPress && watched != m_textBoxes[0]
        && std::find(m_textBoxes.begin(), m_textBoxes.end(), watched) != m_textBoxes.end()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true swallows Return and Enter, so the box never sees them. Every other key
        // goes on to the default handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quizora
