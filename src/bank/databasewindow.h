#pragma once

#include "bank/questioncheck.h"

#include <QPointer>
#include <QWidget>

#include <array>

class Platform;
class OptionButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The question-bank manager: the user types a question and four answers, picks the category
// file and the correct answer, and Add checks, normalises, confirms and appends the record.
// A top-level window without a Qt parent; `owner` is the game window, which it is centred on
// and which Exit brings back to the front. The close box discards the window.
class Database : public QWidget
{
    Q_OBJECT
public:
    Database(Platform &ui, QWidget *owner);

    // Resets the fields, shows the window centred on its owner and clears the category group's
    // stored choice through its focus sink; the question box then has the focus.
    void Form_Load();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Option1_Click() { Category = 1; }
    void Option2_Click() { Category = 2; }
    void Option3_Click() { Category = 3; }
    void Option4_Click() { Category = 4; }
    void Option5_Click() { Category = 5; }
    void Option6_Click() { Category = 6; }
    void Option7_Click() { Category = 7; }
    void Option8_Click() { Category = 8; }
    void Option9_Click() { Category = 9; }
    void Option10_Click() { Category = 10; }
    void Option11_Click() { Category = 11; }
    void Option12_Click() { Category = 12; }
    void Option13_Click() { Category = 13; }
    void Option14_Click() { Category = 14; }
    void Option15_Click() { Category = 15; }
    void Option16_Click() { AnswerKey = QStringLiteral("1"); }
    void Option17_Click() { AnswerKey = QStringLiteral("2"); }
    void Option18_Click() { AnswerKey = QStringLiteral("3"); }
    void Option19_Click() { AnswerKey = QStringLiteral("4"); }
    // Sets KeyAscii to 0 to discard the key.
    void Text1_KeyPress(int Index, int &KeyAscii);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Form_Unload();

    QuestionTexts boxTexts() const;
    void showTexts(const QuestionTexts &texts);

    Platform &ui;
    QPointer<QWidget> owner;

    qint16 Category = 0; // 0: none chosen; else the category file, 1 to 15
    QString AnswerKey = QStringLiteral("0"); // "0": none chosen; else "1" to "4"

    QLabel *Label4;
    QLabel *Label1;
    QLabel *Label2;
    std::array<QLabel *, 16> Label3; // prize captions; Label3[1] lies behind Frame1
    QGroupBox *Frame1;
    QGroupBox *Frame2;
    QGroupBox *Frame3;
    QGroupBox *Frame4;
    std::array<OptionButton *, 22> Option {}; // Option[1] to Option[21]; [0] is unused
    std::array<QPlainTextEdit *, 5> Text1; // the question, then answers A to D
    std::array<QLineEdit *, 4> Text2; // the letters A to D
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *Command3;
};
