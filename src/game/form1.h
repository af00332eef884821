#pragma once

#include "game/rules.h"
#include "ui/platform.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class Database;
class Form2;
class OptionButton;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

// The game window: every control of a game, the menu, and the state of the one game a run holds.
// Its handlers are named after the control and event they answer; each runs to its end and asks
// the rules in rules.h for every decision.
class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Form1(Platform &ui);
    ~Form1() override;

    // Runs the load sequence, then shows the window at the centre of the screen, unless the
    // player gave no name.
    void start();

    void Form_Load();
    void Command2_Click(); // Start
    void Option1_Click(int index);
    void Command1_Click(); // Final Answer
    void Command3_Click(); // 50-50
    void Command4_Click(); // Ask The Audience
    void Command7_Click(); // OK on the audience panel
    void Command5_Click(); // Phone A Friend
    void Command8_Click(); // Take The Money
    void Command6_Click(); // Visit Us
    void This_Click();
    void You_Click();
    void Info_Click();
    void Status_Click();
    void Data_Click();
    void Exit_Click();

    // Controls, named as designed. Arrays keep the designed indexes; Label2 has no element 4.
    QLabel *Label4 = nullptr;
    QPushButton *Command2 = nullptr;
    std::array<QWidget *, 5> Text1 {}; // 0 the question box (several lines), 1 to 4 the answers
    std::array<QLabel *, 9> Label2 {};
    std::array<OptionButton *, 5> Option1 {}; // elements 1 to 4
    OptionButton *Option2 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Text3 = nullptr;
    QWidget *Image1 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command8 = nullptr;
    QPushButton *Command6 = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QLabel *, 5> Label5 {};
    std::array<QLineEdit *, 5> Text2 {}; // elements 1 to 4
    std::array<QLabel *, 5> Label3 {}; // elements 1 to 4
    QPushButton *Command7 = nullptr;
    QAction *This = nullptr;
    QAction *Status = nullptr;
    QAction *Data = nullptr;
    QAction *Exit = nullptr;
    QAction *You = nullptr;
    QAction *Info = nullptr;

    QTextEdit *questionBox() const;
    QLineEdit *answerBox(int i) const;
    QString text1(int i) const;

    // The state of the game.
    int QuestionNo = 0;
    int Rung = 0;
    bool Started = false;
    int Chosen = 0;
    qint64 Correct = 0;
    QString PlayerName;
    bool FiftyUsed = false;
    std::array<QString, 5> QLine;

    QPointer<Form2> statusWindow() const { return m_status; }
    QPointer<Database> databaseWindow() const { return m_database; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls(QWidget *client);
    void buildMenu();
    void connectHandlers();
    template<class Handler> void handle(Handler handler);
    template<class Window> void openBankWindow(QPointer<Window> &window);

    void setText1(int i, const QString &text);
    void repaintText1(int i);
    void focusSink();
    bool gatePassed();
    AnswerBoxes boxesWithText() const;
    Random random();
    void setBar(int k, int votes);

    Platform &ui;
    QPointer<Form2> m_status;
    QPointer<Database> m_database;
};
