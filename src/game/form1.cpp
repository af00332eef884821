/*
 * Builds the game window from a table of designed twip placements, sends every control and menu
 * event through handle, and runs one game whose state lives in Form1's fields. Start reads a
 * random record from the category file for the next question number, reveals the question and four
 * answers one at a time, and stores the key in Correct. Option1 stores a choice in Chosen and
 * Final Answer compares it with Correct, then either moves up a rung and draws the next question
 * or ends the program. The lifelines pass Correct, the score shown in Text3 and the answers still
 * showing to the rules functions. start must run Form_Load before the window shows, and the
 * lifelines refuse to run until Started is set.
 */
#include "game/form1.h"

#include "bank/categoryfiles.h"
#include "bank/databasewindow.h"
#include "bank/numbertext.h"
#include "bank/statuswindow.h"
#include "game/information.h"
#include "ui/fonts.h"
#include "ui/optionbutton.h"
#include "ui/twips.h"
#include "ui/windowplace.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSvgWidget>
#include <QTextEdit>

namespace {

// At 96 dots per inch these give a client area of 505 by 500 pixels, at 15 twips a pixel.
constexpr int ClientWidth = 7575;
constexpr int ClientHeight = 7500;
constexpr int BarBaseline = 2880; // the line the audience's bars stand on, in the panel
// Each vote adds 25 twips to a bar's height, so 40 votes make a bar 1000 twips tall.
constexpr int TwipsPerVote = 25;
constexpr quint32 White = 0x00FFFFFF;
constexpr quint32 ConfirmedOrange = 0x000080FF;

enum class Font { Window, Small, Letter, ScoreCaption, Score, Title, Percent };

// Ties the object name that buildControls gives a widget to its designed rectangle and font; the
// name is the key that findChild uses to find the widget.
struct Placement
{
    const char *name;
    TwipRect rect;
    Font font;
};

// Every control of the window, left, top, width, height in twips; the panel's children are
// placed inside the panel.
constexpr Placement controls[] = {
    { "Label4", { 1320, 0, 5655, 375 }, Font::Title },
    { "Command2", { 3120, 480, 1575, 375 }, Font::Small },
    { "Text1(0)", { 360, 960, 6975, 645 }, Font::Small },
    { "Label2(0)", { 2160, 1680, 255, 255 }, Font::Letter },
    { "Label2(1)", { 5280, 1680, 255, 255 }, Font::Letter },
    { "Label2(2)", { 2160, 2520, 255, 255 }, Font::Letter },
    { "Label2(3)", { 5280, 2520, 255, 255 }, Font::Letter },
    { "Option1(1)", { 600, 2040, 255, 375 }, Font::Small },
    { "Option1(2)", { 3840, 2040, 255, 375 }, Font::Small },
    { "Option1(3)", { 600, 2880, 255, 375 }, Font::Small },
    { "Option1(4)", { 3840, 2880, 255, 375 }, Font::Small },
    { "Text1(1)", { 960, 2040, 2535, 405 }, Font::Small },
    { "Text1(2)", { 4200, 2040, 2535, 405 }, Font::Small },
    { "Text1(3)", { 960, 2880, 2535, 405 }, Font::Small },
    { "Text1(4)", { 4200, 2880, 2535, 405 }, Font::Small },
    { "Label1", { 1320, 3480, 1575, 375 }, Font::ScoreCaption },
    { "Text3", { 1080, 3960, 2055, 495 }, Font::Score },
    { "Image1", { 4560, 3360, 1695, 1935 }, Font::Window },
    { "Command3", { 1200, 4560, 1695, 375 }, Font::Small },
    { "Command4", { 1200, 5040, 1695, 375 }, Font::Small },
    { "Command5", { 1200, 5520, 1695, 375 }, Font::Small },
    { "Command1", { 4800, 5160, 1215, 375 }, Font::Small },
    { "Command8", { 240, 6360, 3135, 420 }, Font::Window },
    { "Command6", { 120, 7080, 1215, 375 }, Font::Window },
    { "Frame1", { 3480, 3360, 3975, 3855 }, Font::Window },
    { "Option2", { 240, 9240, 1455, 255 }, Font::Small },
    { "Label5(0)", { 600, 8880, 375, 135 }, Font::Window },
    { "Label5(1)", { 120, 2880, 375, 135 }, Font::Window },
    { "Label5(2)", { 960, 2880, 375, 135 }, Font::Window },
    { "Label5(3)", { 1800, 2880, 375, 135 }, Font::Window },
    { "Label5(4)", { 2640, 2880, 375, 135 }, Font::Window },
    { "Text2(1)", { 120, 3090, 375, 405 }, Font::Small },
    { "Text2(2)", { 960, 3090, 375, 405 }, Font::Small },
    { "Text2(3)", { 1800, 3090, 375, 405 }, Font::Small },
    { "Text2(4)", { 2640, 3120, 375, 405 }, Font::Small },
    { "Label3(1)", { 600, 3120, 255, 375 }, Font::Percent },
    { "Label3(2)", { 1440, 3120, 255, 375 }, Font::Percent },
    { "Label3(3)", { 2280, 3120, 255, 375 }, Font::Percent },
    { "Label3(4)", { 3000, 3000, 255, 375 }, Font::Percent },
    { "Label2(5)", { 240, 3480, 255, 255 }, Font::Letter },
    { "Label2(6)", { 1080, 3480, 255, 255 }, Font::Letter },
    { "Label2(7)", { 1920, 3480, 255, 255 }, Font::Letter },
    { "Label2(8)", { 2760, 3480, 255, 255 }, Font::Letter },
    { "Command7", { 3120, 3480, 735, 300 }, Font::Window },
};

// Searches the table linearly by name; setBar uses it to read the designed left edge and width of
// each audience bar.
const TwipRect &designed(const char *name)
{
    for (const Placement &p : controls)
        if (qstrcmp(p.name, name) == 0) return p.rect;
    Q_UNREACHABLE();
}

// Element k - 1 colours audience bar k, for k from 1 to 4.
constexpr quint32 barColours[] = { 0x0000C0C0, 0x00008080, 0x00008080, 0x00004040 };

// Turns each font kind of the table into a family, a point size and a boldness through
// designedFont.
QFont fontFor(Font font)
{
    const auto make = [](const char *family, double points, bool bold = false) {
        return designedFont(QLatin1String(family), points, bold);
    };
    switch (font) {
    case Font::Window:
        return make("MS Sans Serif", 12);
    case Font::Small:
        return make("MS Sans Serif", 8.25);
    case Font::Letter:
        return make("Times New Roman", 12, true);
    case Font::ScoreCaption:
        return make("Times New Roman", 14.25);
    case Font::Score:
        return make("Times New Roman", 21.75);
    case Font::Title:
        return make("Old English Text MT", 18);
    case Font::Percent:
        return make("MS Sans Serif", 13.5);
    }
    return {};
}

// Builds the array-style object names the table uses, so indexed("Text1", 0) gives "Text1(0)".
QString indexed(const char *name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

// Sets the object name that the placement loop looks up and, when a non-empty name is given, the
// accessible name; it returns the same widget so creation and naming fit in one assignment.
template<class W> W *named(W *widget, const QString &name, const QString &accessible = {})
{
    widget->setObjectName(name);
    if (!accessible.isEmpty()) widget->setAccessibleName(accessible);
    return widget;
}

QLabel *centredLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLineEdit *centredLine(QWidget *parent, bool readOnly)
{
    auto *line = new QLineEdit(parent);
    line->setAlignment(Qt::AlignCenter);
    line->setReadOnly(readOnly);
    return line;
}

} // namespace

// Controls must exist before connectHandlers wires them, and the fixed size constraint is applied
// only after the menu bar and the client area are both in place.
Form1::Form1(Platform &ui)
    : ui(ui)
{
    setWindowTitle(QStringLiteral("Quizora"));
    setCloseButtonOnly(this);
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(fontFor(Font::Window));
    client->setFixedSize(twipsToPixels(ClientWidth), twipsToPixels(ClientHeight));
    setCentralWidget(client);
    buildControls(client);
    buildMenu();
    connectHandlers();
    // The window takes exactly the size of its menu bar and client area, and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    pinAtCentre(this);
}

Form1::~Form1()
{
    delete m_status;
    delete m_database;
}

void Form1::buildControls(QWidget *client)
{
    static const char *const letters[] = { "A", "B", "C", "D" };

    Label4 = named(centredLabel(QStringLiteral("Quizora?"), client), QStringLiteral("Label4"),
        QStringLiteral("Quizora?"));
    Command2 = named(new QPushButton(QStringLiteral("Start"), client), QStringLiteral("Command2"),
        QStringLiteral("Start"));
    setBackground(Command2, 0x00FF8080);

    auto *question = new QTextEdit(client);
    question->setReadOnly(true);
    question->setAcceptRichText(false);
    question->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    question->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    question->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // The question box is a QTextEdit so that long questions can wrap over several lines;
    // questionBox relies on element 0 having this type.
    Text1[0] = named(question, indexed("Text1", 0), QStringLiteral("Question"));

    for (int i = 0; i < 4; ++i)
        Label2[i] = named(centredLabel(QLatin1String(letters[i]), client), indexed("Label2", i),
            QLatin1String(letters[i]));
    // Indexes 1 to 4 match the answer numbers that Chosen and Correct hold, and letters[i - 1]
    // labels each one.
    for (int i = 1; i <= 4; ++i) {
        Option1[i] = named(new OptionButton(QString(), client), indexed("Option1", i),
            QLatin1String(letters[i - 1]));
        Text1[i] = named(centredLine(client, true), indexed("Text1", i),
            QStringLiteral("Answer ") + QLatin1String(letters[i - 1]));
    }
    Label1 = named(centredLabel(QStringLiteral("Your Score"), client), QStringLiteral("Label1"),
        QStringLiteral("Your Score"));
    Text3 = named(centredLine(client, false), QStringLiteral("Text3"), QStringLiteral("Score"));
    Text3->setText(QStringLiteral("0"));
    Image1 = named(new QSvgWidget(QStringLiteral(":/title.svg"), client), QStringLiteral("Image1"),
        QStringLiteral("Quizora"));

    const auto button = [&](const char *name, const QString &caption) {
        return named(new QPushButton(caption, client), QLatin1String(name), caption);
    };
    Command3 = button("Command3", QStringLiteral("50-50"));
    Command4 = button("Command4", QStringLiteral("Ask The Audience"));
    Command5 = button("Command5", QStringLiteral("Phone A Friend"));
    Command1 = button("Command1", QStringLiteral("Final Answer"));
    setBackground(Command1, ConfirmedOrange);
    Command1->setEnabled(false);
    Command8 = button("Command8", QStringLiteral("Take The Money"));
    Command6 = button("Command6", QStringLiteral("Visit Us"));

    Frame1 = named(new QGroupBox(QStringLiteral("Ask The Audience"), client),
        QStringLiteral("Frame1"), QStringLiteral("Ask The Audience"));
    Option2 = named(new OptionButton(QStringLiteral("Option2"), client), QStringLiteral("Option2"));
    Label5[0] = named(new QLabel(client), indexed("Label5", 0));
    setBackground(Label5[0], 0x0000FFFF);
    Label5[0]->hide();

    for (int k = 1; k <= 4; ++k) {
        const QString letter = QLatin1String(letters[k - 1]);
        Label5[k]
            = named(new QLabel(Frame1), indexed("Label5", k), QStringLiteral("Bar ") + letter);
        setBackground(Label5[k], barColours[k - 1]);
        Text2[k]
            = named(new QLineEdit(Frame1), indexed("Text2", k), QStringLiteral("Votes ") + letter);
        Label3[k] = named(
            new QLabel(QStringLiteral("%"), Frame1), indexed("Label3", k), QStringLiteral("%"));
        // Panel letters use Label2 elements 5 to 8, so element 4 is never created.
        Label2[4 + k] = named(centredLabel(letter, Frame1), indexed("Label2", 4 + k), letter);
    }
    Command7 = named(new QPushButton(QStringLiteral("OK"), Frame1), QStringLiteral("Command7"),
        QStringLiteral("OK"));

    // Every name in the table must match an object name set above; a missing one trips the
    // assertion, and place then positions each panel child relative to the panel.
    for (const Placement &p : controls) {
        auto *widget = findChild<QWidget *>(QLatin1String(p.name));
        Q_ASSERT(widget);
        place(widget, p.rect);
        widget->setFont(fontFor(p.font));
    }
    // The panel covers the picture and Final Answer while it is up.
    Frame1->setAutoFillBackground(true);
    Frame1->raise();
    Frame1->hide();

    // The keyboard order as designed; hidden and disabled controls are passed over.
    const QList<QWidget *> tabOrder = { Text1[0], Text1[1], Text1[2], Text1[3], Option1[1],
        Option1[2], Option1[3], Command1, Text3, Command2, Text1[4], Option1[4], Command3, Command4,
        Command5, Option2, Command6, Text2[4], Text2[3], Text2[2], Text2[1], Command7, Command8 };
    // Chains each pair of neighbours in the list, so focus moves through the controls in the order
    // the list gives.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void Form1::buildMenu()
{
    QMenuBar *bar = menuBar();
    const auto entry = [](QAction *action, const char *name) {
        action->setObjectName(QLatin1String(name));
        return action;
    };
    This = entry(bar->addAction(QStringLiteral("Declaration")), "This");
    QMenu *menu = bar->addMenu(QStringLiteral("Menu"));
    menu->setObjectName(QStringLiteral("Menu"));
    Status = entry(menu->addAction(QStringLiteral("Database Status")), "Status");
    Data = entry(menu->addAction(QStringLiteral("Database Manager")), "Data");
    Exit = entry(menu->addAction(QStringLiteral("Exit")), "Exit");
    You = entry(menu->addAction(QStringLiteral("For You")), "You");
    Info = entry(menu->addAction(QStringLiteral("Info")), "Info");
}

template<class Handler> void Form1::handle(Handler handler)
{
    runHandler(ui, handler);
}

void Form1::connectHandlers()
{
    // Every signal reaches its member handler wrapped in handle, so each handler runs through
    // runHandler with the platform.
    const auto wire = [this](auto *sender, auto signal, void (Form1::*handler)()) {
        connect(sender, signal, this,
            [this, handler] { handle([this, handler] { (this->*handler)(); }); });
    };
    wire(Command2, &QPushButton::clicked, &Form1::Command2_Click);
    wire(Command1, &QPushButton::clicked, &Form1::Command1_Click);
    wire(Command3, &QPushButton::clicked, &Form1::Command3_Click);
    wire(Command4, &QPushButton::clicked, &Form1::Command4_Click);
    wire(Command5, &QPushButton::clicked, &Form1::Command5_Click);
    wire(Command7, &QPushButton::clicked, &Form1::Command7_Click);
    wire(Command8, &QPushButton::clicked, &Form1::Command8_Click);
    wire(Command6, &QPushButton::clicked, &Form1::Command6_Click);
    wire(This, &QAction::triggered, &Form1::This_Click);
    wire(Status, &QAction::triggered, &Form1::Status_Click);
    wire(Data, &QAction::triggered, &Form1::Data_Click);
    wire(Exit, &QAction::triggered, &Form1::Exit_Click);
    wire(You, &QAction::triggered, &Form1::You_Click);
    wire(Info, &QAction::triggered, &Form1::Info_Click);
    // Option buttons carry their index into Option1_Click, so one handler serves all four.
    for (int i = 1; i <= 4; ++i)
        connect(Option1[i], &OptionButton::selected, this,
            [this, i] { handle([this, i] { Option1_Click(i); }); });
}

// The load sequence runs inside handle as well, and the window is centred before it is shown.
void Form1::start()
{
    handle([this] {
        Form_Load();
        centreOnScreen(this);
        show();
    });
}

QTextEdit *Form1::questionBox() const
{
    // The static casts are valid only because buildControls puts a QTextEdit at index 0 and line
    // edits at 1 to 4.
    return static_cast<QTextEdit *>(Text1[0]);
}

QLineEdit *Form1::answerBox(int i) const
{
    return static_cast<QLineEdit *>(Text1[i]);
}

QString Form1::text1(int i) const
{
    // Index 0 reads the plain text of the multi-line box; 1 to 4 read the answer lines.
    return i == 0 ? questionBox()->toPlainText() : answerBox(i)->text();
}

void Form1::setText1(int i, const QString &text)
{
    if (i == 0)
        questionBox()->setPlainText(text);
    else
        answerBox(i)->setText(text);
}

void Form1::repaintText1(int i)
{
    // A QTextEdit draws its text in its viewport, so the question box also needs the viewport
    // repainted for new text to appear at once.
    if (i == 0) questionBox()->viewport()->repaint();
    Text1[i]->repaint();
}

void Form1::focusSink()
{
    // Option2 is placed at a top of 9240 twips, below the 7500-twip client height, so it can take
    // focus away from the answers without showing.
    Option2->takeFocus();
}

Random Form1::random()
{
    // Each call of the returned function draws a new number from the platform.
    return [this] { return ui.random(); };
}

AnswerBoxes Form1::boxesWithText() const
{
    AnswerBoxes has {};
    // Element i - 1 is true while answer i still has text, so once 50-50 has cleared two answers
    // the other lifelines see only the answers that remain.
    for (int i = 1; i <= 4; ++i)
        has[i - 1] = !answerBox(i)->text().isEmpty();
    return has;
}

void Form1::Form_Load()
{
    // Rung starts at 1 here, and Final Answer raises it before each ladderStep lookup, so the
    // first correct answer looks up rung 2.
    ui.seedRandom();
    Rung = 1;
    ui.message(
        QStringLiteral("            Welcome To Quizora\r\rThis Program Will Continue As Long "
                       "As You Keep\rGetting The Questions Right, As Soon As you Get A\r"
                       "Question Wrong The Game Ends"));
    PlayerName = ui.prompt(
        QStringLiteral("Please Enter Your First Name"), QStringLiteral("Welcome To Quizora"));
    // An empty name, whether none was typed or the prompt was dismissed, ends the program before
    // the window is shown.
    if (PlayerName.isEmpty()) ui.endProgram();
}

void Form1::Command2_Click()
{
    focusSink();
    for (int i = 0; i <= 4; ++i)
        setText1(i, QString());
    // The greeting plays only on the first press; later calls come from Final Answer and go
    // straight to clearing the boxes and drawing the next question.
    if (!Started) {
        ui.play(Sound::OLE1);
        ui.pause(Pause::Start);
        ui.message(QStringLiteral("O.K. ") + PlayerName + QStringLiteral(" Let's Play Quizora"));
    }
    Started = true;
    for (int i = 1; i <= 4; ++i)
        setBackground(Text1[i], White);
    // QuestionNo picks the category file, so each new question reads the file for the next
    // question number.
    ++QuestionNo;
    const QString path = CategoryPath(QuestionNo);
    const qint64 count = CountRecords(QuestionNo);
    // For a random value in [0, 1) this gives 1 to count: with 0.5 and 40 records it gives 21, and
    // that record is the one read.
    const qint64 drawn = static_cast<qint64>(ui.random() * count) + 1;
    FieldReader reader(path);
    reader.skipToRecord(drawn);
    // Hiding Start means later questions can only be drawn by Final Answer calling this handler.
    Command2->hide();
    repaint();
    // Each text is repainted and followed by a sound and a pause before the next is read, so the
    // question and answers appear one by one.
    for (int i = 0; i <= 4; ++i) {
        QLine[i] = reader.readText();
        setText1(i, QLine[i]);
        repaintText1(i);
        ui.play(Sound::OLE4);
        ui.pause(Pause::Reveal);
        ui.stop(Sound::OLE4);
    }
    // The key read after the five texts is the number, 1 to 4, of the correct answer.
    Correct = reader.readInteger();
    focusSink();
}

void Form1::Option1_Click(int index)
{
    // Before the first question, choosing an answer only points the player to Start.
    if (!Started) {
        ui.message(QStringLiteral("Press Start"));
        focusSink();
        return;
    }
    ui.message(QStringLiteral("If You're Sure Sure Press Final Answer"));
    // Choosing enables Final Answer, and only Final Answer acts on the choice; Chosen keeps the
    // last pick made.
    Chosen = index;
    Command1->setEnabled(true);
}

void Form1::Command1_Click()
{
    focusSink();
    // The range check keeps the initial Chosen of 0 from indexing the question box; the orange is
    // cleared when the next question resets the backgrounds to white.
    if (Chosen >= 1 && Chosen <= 4) setBackground(Text1[Chosen], ConfirmedOrange);
    if (Correct == Chosen) {
        ui.message(QStringLiteral("Correct"));
        ++Rung;
        const LadderStep &step = ladderStep(Rung);
        Text3->setText(step.score);
        if (step.sound) ui.play(*step.sound);
        // The step may add a sound, a milestone message or the top prize; the top prize ends the
        // program before the score message.
        if (!step.milestone.isEmpty()) ui.message(step.milestone);
        if (step.topPrize) ui.endProgram();
        ui.message(QStringLiteral("You Now Have ") + Text3->text() + QStringLiteral(" Points"));
    } else {
        ui.message(
            QStringLiteral("OH! You are WRONG\rHard Luck And That's The End Of The Program"));
        ui.play(Sound::OLE3);
        // Only the numeric value of the score text goes to the farewell rules.
        const QString farewell = wrongAnswerFarewell(scoreNumber(Text3->text()));
        ui.play(Sound::OLE3);
        ui.message(farewell);
        ui.endProgram();
    }
    // A correct answer leads straight into the next question, and Final Answer stays disabled
    // until a new choice is made.
    Command2_Click();
    Command1->setEnabled(false);
}

bool Form1::gatePassed()
{
    // Shared by 50-50, Ask The Audience and Phone A Friend; the other buttons check no such gate.
    if (Started) return true;
    ui.message(QStringLiteral("Press Start"));
    return false;
}

void Form1::Command3_Click()
{
    if (!gatePassed()) return;
    ui.play(Sound::OLE1);
    FiftyUsed = true;
    Command3->setEnabled(false);
    // The rules return which answer indexes to clear from the answers that still have text;
    // FiftyUsed is kept for Phone A Friend.
    for (const int i : fiftyFiftyRemovals(int(Correct), boxesWithText(), random()))
        setText1(i, QString());
}

void Form1::setBar(int k, int votes)
{
    static const char *const bars[] = { "Label5(1)", "Label5(2)", "Label5(3)", "Label5(4)" };
    const TwipRect &bar = designed(bars[k - 1]);
    // The bar keeps its foot on the baseline and grows upward: 40 votes give a height of 1000 and
    // a top of 1880; 0 votes give a bar of no height.
    const int height = TwipsPerVote * votes;
    place(Label5[k], { bar.left, BarBaseline - height, bar.width, height });
}

void Form1::Command4_Click()
{
    if (!gatePassed()) return;
    Command4->setEnabled(false);
    Frame1->show();
    for (int k = 1; k <= 4; ++k) {
        setBar(k, 0);
        // Answers stay disabled while the panel is up; OK on the panel enables them again.
        Option1[k]->setEnabled(false);
    }
    ui.play(Sound::OLE2);
    // The bars are first set to zero, then given the votes the rules produce from the correct
    // answer, the score and the answers still showing.
    const auto votes
        = audienceVotes(int(Correct), scoreNumber(Text3->text()), boxesWithText(), random());
    for (int k = 1; k <= 4; ++k) {
        setBar(k, votes[k - 1]);
        Text2[k]->setText(plainNumber(votes[k - 1]));
    }
}

void Form1::Command7_Click()
{
    Frame1->hide();
    // This is the only handler that enables the answers after Ask The Audience disables them.
    for (int k = 1; k <= 4; ++k)
        Option1[k]->setEnabled(true);
}

void Form1::Command5_Click()
{
    if (!gatePassed()) return;
    Command5->setEnabled(false);
    // The friend's reply depends on the score, the correct answer, whether 50-50 was used and
    // which answers remain.
    ui.message(friendsAnswer(
        scoreNumber(Text3->text()), int(Correct), FiftyUsed, boxesWithText(), random()));
}

void Form1::Command8_Click()
{
    const QString score = Text3->text();
    // A score still at its initial "0" means no question has been answered, so leaving is refused.
    if (score == QLatin1String("0")) {
        ui.message(QStringLiteral("At least play one round!!"));
        return;
    }
    // Answering no leaves the game running unchanged.
    if (!ui.askYesNo(QStringLiteral("Are you absolutly sure?"))) return;
    const QString farewell = takeTheMoneyMessage(score);
    ui.play(Sound::OLE3);
    ui.message(farewell);
    ui.endProgram();
}

void Form1::Command6_Click()
{
    ui.message(visitUsText());
}

void Form1::This_Click()
{
    ui.message(declarationText());
}

void Form1::You_Click()
{
    ui.message(forYouText());
}

void Form1::Info_Click()
{
    ui.message(infoText());
}

// A question-bank window is created on its first opening, which runs its load handler (and a
// file that cannot be counted ends the program before it is seen); later openings bring back
// the same window, state and all, until its close box discards it.
template<class Window> void Form1::openBankWindow(QPointer<Window> &window)
{
    if (!window) {
        window = new Window(ui, this);
        window->Form_Load();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void Form1::Status_Click()
{
    openBankWindow(m_status);
}

void Form1::Data_Click()
{
    openBankWindow(m_database);
}

void Form1::Exit_Click()
{
    ui.endProgram();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing the game window ends the game, and with it every other window of the program.
    event->accept();
    // The event is accepted first, then the platform ends the program through the same handler
    // path as every other event.
    handle([this] { ui.endProgram(); });
}
