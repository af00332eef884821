#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

class Platform;
class QLabel;
class QPushButton;

// The question-bank status: how many records each category file holds, and their total,
// counted once when the window is created. A top-level window without a Qt parent, centred on
// `owner` (the game window); the close box discards it.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    Form2(Platform &ui, QWidget *owner);

    // Counts the fifteen files and fills the lines; the caller shows the window. A file that
    // cannot be counted throws BankError, and the window should then not be shown.
    void Form_Load();

private:
    void Command2_Click();

    Platform &ui;
    QPointer<QWidget> owner;

    QLabel *Label2;
    std::array<QLabel *, 16> Label1; // the files 1 to 15, then the total
    QPushButton *Command2;
};
