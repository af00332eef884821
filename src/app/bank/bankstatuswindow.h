#pragma once

#include "core/bank/questionfiles.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

namespace quizora {

class Desktop;

// How many questions each category file holds, and their total, counted once when the window
// is created. A top-level window without a Qt parent, centred on `owner` (the game window); the
// close box discards it.
class BankStatusWindow : public QWidget
{
    Q_OBJECT
public:
    BankStatusWindow(Desktop &desktop, const QuestionFiles &files, QWidget *owner);

    // Counts the fifteen files and fills the lines; the caller shows the window. A file that
    // cannot be counted throws BankError, and the window should then not be shown.
    void load();

    QLabel *categoryLine(int n) const { return m_categoryLines[n - 1]; }
    QLabel *totalLine() const { return m_totalLine; }
    QPushButton *exitButton() const { return m_exitButton; }

private:
    QuestionFiles m_files;
    QPointer<QWidget> m_owner;

    QLabel *m_heading = nullptr;
    std::array<QLabel *, CategoryCount> m_categoryLines {};
    QLabel *m_totalLine = nullptr;
    QPushButton *m_exitButton = nullptr;
};

} // namespace quizora
