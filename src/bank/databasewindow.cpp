/*
 * Builds and runs the Database form, a fixed-size top-level window where a question, its four
 * answers, a category and the correct answer are entered and then appended to a category file. The
 * constructor creates the controls in keyboard order, places them from a table of twip rectangles
 * and connects the options and buttons; Form_Load must then be called to reset the choices and
 * show the form. Command1_Click checks the boxes' texts, writes them back, asks for confirmation
 * and calls AppendRecord with Category and AnswerKey. Enter in the answer boxes is swallowed
 * through eventFilter and Text1_KeyPress.
 */
#include "bank/databasewindow.h"

#include "bank/categoryfiles.h"
#include "ui/contact.h"
#include "ui/fonts.h"
#include "ui/optionbutton.h"
#include "ui/platform.h"
#include "ui/twips.h"
#include "ui/windowplace.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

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

// The object name is not zero-padded ("Option6"), unlike the caption the constructor gives options
// 1 to 15 ("Questions06").
OptionButton *makeOption(QWidget *frame, int n, const QString &caption)
{
    auto *option = new OptionButton(caption, frame);
    option->setObjectName(QStringLiteral("Option%1").arg(n));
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

// Named Text1(index): 0 is the question box, and 1 to 4 are the answer boxes A to D inside Frame4.
QPlainTextEdit *makeTextBox(QWidget *parent, int index, const QString &accessibleName)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("Text1(%1)").arg(index));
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

// Parentless, so the form is its own top-level window; owner is used only for centring and for
// returning to when Exit is pressed. With WA_DeleteOnClose a close deletes the form, while Exit
// only hides it.
Database::Database(Platform &ui, QWidget *owner)
    : QWidget(nullptr)
    , ui(ui)
    , owner(owner)
{
    setObjectName(QStringLiteral("Database"));
    setWindowTitle(QStringLiteral("Database"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8.25));
    setFixedClientArea(this, 7365, 6015);

    // Created first so that Frame1, created later, is stacked above it and covers it.
    Label3[1] = makeLabel(this, QStringLiteral("Label3(1)"), QStringLiteral("200"));

    Label4 = makeLabel(this, QStringLiteral("Label4"), QStringLiteral("Quizora"), Qt::AlignCenter);
    Label4->setFont(designedFont(QStringLiteral("Times New Roman"), 18));
    Label1 = makeLabel(
        this, QStringLiteral("Label1"), QStringLiteral("Database Manager"), Qt::AlignCenter);
    Label1->setFont(designedFont(QStringLiteral("MS Sans Serif"), 13.5));
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Question"), Qt::AlignCenter);
    Label2->setFont(designedFont(QStringLiteral("MS Sans Serif"), 12, true));
    Label2->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // Created in the order the keyboard visits them: the question, the answers, the category
    // group, the answer group, then the buttons.
    Text1[0] = makeTextBox(this, 0, QStringLiteral("Question"));
    Frame4 = makeFrame(this, QStringLiteral("Frame4"), QStringLiteral("Answers"));
    // Each answer letter is a read-only box that takes no focus, so Tab goes from one answer box
    // straight to the next; the answer box for that letter is created right after it, in Frame4.
    for (int i = 0; i < 4; ++i) {
        const QString letter(QChar('A' + i));
        Text2[i] = new QLineEdit(letter, Frame4);
        Text2[i]->setObjectName(QStringLiteral("Text2(%1)").arg(i));
        Text2[i]->setReadOnly(true);
        Text2[i]->setAlignment(Qt::AlignCenter);
        Text2[i]->setFocusPolicy(Qt::NoFocus);
        Text2[i]->setTextMargins(0, 0, 0, 0);
        setBackground(Text2[i], 0x0080C0FF);
        Text1[i + 1] = makeTextBox(Frame4, i + 1, QStringLiteral("Answer ") + letter);
    }

    Frame1 = makeFrame(this, QStringLiteral("Frame1"), QStringLiteral("Question Group"));
    // Row n gets the caption Questions with n padded to two digits, and the prize prizes[n - 1]: n
    // = 7 gives "Questions07" beside "4000".
    static const char *const prizes[] = { "100", "200", "300", "500", "1000", "2000", "4000",
        "8000", "16000", "32000", "64000", "125000", "250000", "500000", "1 Million" };
    for (int n = 1; n <= 15; ++n) {
        Option[n] = makeOption(Frame1, n, QStringLiteral("Questions%1").arg(n, 2, 10, QChar('0')));
        // The first row's caption is Label3(0); Label3(1) is the stray one behind the frame.
        const int label = n == 1 ? 0 : n;
        Label3[label] = makeLabel(
            Frame1, QStringLiteral("Label3(%1)").arg(label), QString::fromLatin1(prizes[n - 1]));
    }
    // Option[20] is the category group's focus sink and lies outside Frame1's visible area.
    Option[20] = makeOption(Frame1, 20, QStringLiteral("Option20"));

    Frame3 = makeFrame(this, QStringLiteral("Frame3"), QStringLiteral("Correct Answer"));
    // Frame2 has no caption and holds only the answer options, apart from the Add button that
    // shares Frame3.
    Frame2 = makeFrame(Frame3, QStringLiteral("Frame2"), QString());
    for (int n = 16; n <= 19; ++n)
        Option[n] = makeOption(Frame2, n, QStringLiteral("Answer:") + QChar('A' + n - 16));
    Option[21] = makeOption(Frame2, 21, QStringLiteral("Option21"));
    Command1 = makeButton(Frame3, QStringLiteral("Command1"), QStringLiteral("Add"));
    Command3 = makeButton(this, QStringLiteral("Command3"), QStringLiteral("Instructions"));
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("Exit"));

    // Each rectangle is left, top, width and height in twips, relative to the control's parent:
    // Option[1] at 240, 360 lies inside Frame1, not at the window's corner.
    const struct
    {
        QWidget *control;
        TwipRect twips;
    } layout[] = {
        { Label4, { 0, 0, 7215, 375 } },
        { Label1, { 0, 360, 7215, 375 } },
        { Frame1, { 240, 840, 2295, 4095 } },
        { Option[1], { 240, 360, 1215, 195 } },
        { Option[2], { 240, 600, 1215, 195 } },
        { Option[3], { 240, 840, 1215, 195 } },
        { Option[4], { 240, 1080, 1215, 195 } },
        { Option[5], { 240, 1320, 1215, 195 } },
        { Option[6], { 240, 1560, 1215, 195 } },
        { Option[7], { 240, 1800, 1215, 195 } },
        { Option[8], { 240, 2040, 1215, 195 } },
        { Option[9], { 240, 2280, 1215, 195 } },
        { Option[10], { 240, 2520, 1215, 195 } },
        { Option[11], { 240, 2760, 1215, 195 } },
        { Option[12], { 240, 3000, 1215, 195 } },
        { Option[13], { 240, 3240, 1215, 195 } },
        { Option[14], { 240, 3480, 1215, 195 } },
        { Option[15], { 240, 3720, 1215, 195 } },
        { Label3[0], { 1560, 360, 375, 255 } },
        { Label3[2], { 1560, 600, 375, 255 } },
        { Label3[3], { 1560, 840, 375, 255 } },
        { Label3[4], { 1560, 1080, 375, 255 } },
        { Label3[5], { 1560, 1320, 375, 255 } },
        { Label3[6], { 1560, 1560, 375, 255 } },
        { Label3[7], { 1560, 1800, 375, 255 } },
        { Label3[8], { 1560, 2040, 375, 255 } },
        { Label3[9], { 1560, 2280, 495, 255 } },
        { Label3[10], { 1560, 2520, 495, 255 } },
        { Label3[11], { 1560, 2760, 495, 255 } },
        { Label3[12], { 1560, 3000, 615, 255 } },
        { Label3[13], { 1560, 3240, 615, 255 } },
        { Label3[14], { 1560, 3480, 615, 255 } },
        { Label3[15], { 1560, 3720, 615, 255 } },
        { Option[20], { 360, 4320, 1575, 255 } }, // below Frame1's bottom edge: never seen
        { Label3[1], { 1680, 1680, 375, 255 } }, // on the window, behind Frame1
        { Label2, { 4320, 840, 1335, 375 } },
        { Text1[0], { 2520, 1200, 4575, 765 } },
        { Frame4, { 2520, 2040, 4575, 1935 } },
        { Text2[0], { 360, 360, 255, 285 } },
        { Text2[1], { 360, 720, 255, 285 } },
        { Text2[2], { 360, 1080, 255, 285 } },
        { Text2[3], { 360, 1440, 255, 285 } },
        { Text1[1], { 720, 360, 3495, 285 } },
        { Text1[2], { 720, 720, 3495, 285 } },
        { Text1[3], { 720, 1080, 3495, 285 } },
        { Text1[4], { 720, 1440, 3495, 285 } },
        { Frame3, { 2520, 3960, 4575, 1815 } },
        { Command1, { 2760, 720, 1215, 495 } },
        { Frame2, { 960, 240, 1575, 1335 } },
        { Option[16], { 360, 240, 1095, 195 } },
        { Option[17], { 360, 480, 975, 195 } },
        { Option[18], { 360, 720, 975, 195 } },
        { Option[19], { 360, 960, 1095, 195 } },
        { Option[21], { 240, 1680, 975, 255 } }, // below Frame2's bottom edge: never seen
        { Command3, { 840, 5040, 1215, 375 } },
        { Command2, { 840, 5640, 1215, 255 } },
    };
    for (const auto &[control, twips] : layout)
        place(control, twips);

    // The stored choice; set before the handlers are connected, as the window was saved so.
    Option[6]->setChecked(true);

    using Click = void (Database::*)();
    // Entry n - 1 is the handler of Option[n]; Option[20] and Option[21] have no entry and no
    // connection. These handlers are connected directly, while the buttons below go through
    // runHandler.
    static constexpr Click optionClicks[] = {
        &Database::Option1_Click,
        &Database::Option2_Click,
        &Database::Option3_Click,
        &Database::Option4_Click,
        &Database::Option5_Click,
        &Database::Option6_Click,
        &Database::Option7_Click,
        &Database::Option8_Click,
        &Database::Option9_Click,
        &Database::Option10_Click,
        &Database::Option11_Click,
        &Database::Option12_Click,
        &Database::Option13_Click,
        &Database::Option14_Click,
        &Database::Option15_Click,
        &Database::Option16_Click,
        &Database::Option17_Click,
        &Database::Option18_Click,
        &Database::Option19_Click,
    };
    for (int n = 1; n <= 19; ++n)
        connect(Option[n], &OptionButton::selected, this, optionClicks[n - 1]);
    connect(Command1, &QPushButton::clicked, this,
        [this] { runHandler(this->ui, [this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this,
        [this] { runHandler(this->ui, [this] { Command2_Click(); }); });
    connect(Command3, &QPushButton::clicked, this,
        [this] { runHandler(this->ui, [this] { Command3_Click(); }); });
    // Every box's key presses reach Database::eventFilter before the box sees them.
    for (QPlainTextEdit *box : Text1)
        box->installEventFilter(this);
}

// Category 0 and key "0" mean that nothing is chosen yet. Focusing Option[20] first clears the
// visible category choice left by the checked Option[6], as after Add, and then the question box
// takes the focus.
void Database::Form_Load()
{
    Category = 0;
    AnswerKey = QStringLiteral("0");
    centreOn(this, owner.data());
    show();
    activateWindow();
    Option[20]->takeFocus();
    Text1[0]->setFocus();
}

// Only the answer boxes (Index 1 to 4) lose Enter: KeyAscii 13 becomes 0, which eventFilter turns
// into a swallowed key, so an answer stays on one line while the question box still takes line
// breaks.
void Database::Text1_KeyPress(int Index, int &KeyAscii)
{
    if (Index > 0 && KeyAscii == 13) KeyAscii = 0;
}

void Database::Command1_Click()
{
    QuestionTexts texts = boxTexts();
    const QString refusal = checkQuestion(Category, AnswerKey, texts);
    // Done before the refusal is shown, so the boxes hold the checked texts whether or not the
    // question is accepted.
    showTexts(texts);
    if (!refusal.isEmpty()) {
        ui.message(refusal);
        return;
    }
    // Answering no keeps every box, Category and AnswerKey as they are, so the entry can be
    // corrected and Add pressed again.
    if (!ui.askYesNo(confirmationText(texts, AnswerKey), confirmationTitle(Category))) {
        ui.message(QStringLiteral("Please Re-Enter"));
        return;
    }
    try {
        // Category is the file number and AnswerKey becomes the record's last line. BankError
        // stores its message through toStdString, which is UTF-8, so fromUtf8 below gets the text
        // back.
        AppendRecord(Category, texts, AnswerKey);
    } catch (const BankError &error) {
        // Everything stays as it was, so Add can be pressed again once the cause is put right.
        ui.message(QString::fromUtf8(error.what())
            + QStringLiteral("\rThe question was not added: put this right, then press "
                             "Add again."));
        return;
    }
    // Back to nothing chosen, as in Form_Load, so the next question must pick its category and
    // answer afresh.
    Category = 0;
    AnswerKey = QStringLiteral("0");
    for (QPlainTextEdit *box : Text1)
        box->clear();
    // Focusing the sinks leaves both groups without a visible choice, matching the fields.
    Option[20]->takeFocus();
    Option[21]->takeFocus();
    Text1[0]->setFocus();
    ui.message(QStringLiteral("Question Added To Database"));
}

// Hides rather than closes, so neither Form_Unload nor the delete on close happens and the form
// can be shown again; when owner is null, nothing is shown in its place.
void Database::Command2_Click()
{
    hide();
    if (owner) {
        owner->show();
        owner->raise();
        owner->activateWindow();
    }
}

void Database::Command3_Click()
{
    // On Windows the folder is c:\Program Files\Trivora\, so this reads as designed there.
    ui.message(QStringLiteral("These questions are found in ")
        + QDir::toNativeSeparators(BankFolder()) + QStringLiteral("QuestionsX.txt\r\n")
        + QStringLiteral("If you add to the database please send the database to me\r\n")
        + QStringLiteral("attached to an email to ") + contactEmail() + QStringLiteral(" \r\n"));
}

// Runs from closeEvent, so the reminder appears when the form is closed through its caption's
// close button, but not on Exit.
void Database::Form_Unload()
{
    ui.message(QStringLiteral("Unless You Are Positive About Spellings\r"
                              "It Is Recommended You Run A Spell Checker On Any Changed Files"));
}

void Database::closeEvent(QCloseEvent *event)
{
    runHandler(ui, [this] { Form_Unload(); });
    // The close is always accepted, so with WA_DeleteOnClose the form is then deleted.
    event->accept();
}

bool Database::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter become 13, other keys the first UTF-16 unit of their text, and keys without
    // text pass on untouched. Only a handler result of 0 has an effect, and the key is then eaten;
    // any other change to KeyAscii is ignored.
    if (event->type() == QEvent::KeyPress) {
        const auto box = std::find(Text1.begin(), Text1.end(), watched);
        if (box != Text1.end()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            int KeyAscii = 0;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                KeyAscii = 13;
            else if (!key->text().isEmpty())
                KeyAscii = key->text().at(0).unicode();
            if (KeyAscii != 0) {
                // The box's position in Text1 is the Index the handler sees: 0 for the question, 1
                // to 4 for answers A to D.
                Text1_KeyPress(int(box - Text1.begin()), KeyAscii);
                if (KeyAscii == 0) return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QuestionTexts Database::boxTexts() const
{
    // Index 0 is the question and 1 to 4 are answers A to D, the order in which AppendRecord
    // writes them after the marker.
    QuestionTexts texts;
    for (int i = 0; i < 5; ++i)
        texts[i] = Text1[i]->toPlainText();
    return texts;
}

void Database::showTexts(const QuestionTexts &texts)
{
    for (int i = 0; i < 5; ++i) {
        // Only a box whose text differs is rewritten: setPlainText resets a box's undo history and
        // cursor, so unchanged boxes keep theirs, and a rewritten box gets its cursor at the end.
        if (Text1[i]->toPlainText() == texts[i]) continue;
        Text1[i]->setPlainText(texts[i]);
        Text1[i]->moveCursor(QTextCursor::End);
    }
}
