/*
 * Builds the database status window: a heading, one sunken label line per category (CategoryCount
 * of them), a total line and an Exit button, each placed at fixed coordinates inside a fixed
 * client area. The constructor only lays the widgets out. load() must be called afterwards; it
 * counts the bank with countBank, fills the labels from the result, and centres the window again
 * on its owner.
 */
#include "app/bank/bankstatuswindow.h"

#include "app/appidentity.h"
#include "app/fonts.h"
#include "app/game/keyboardplay.h"
#include "app/screenfit.h"
#include "app/twips.h"
#include "app/windowplace.h"
#include "core/bank/bankstatus.h"

#include <QLabel>
#include <QPushButton>

namespace quizora {

BankStatusWindow::BankStatusWindow(Desktop &, const QuestionFiles &files, QWidget *owner)
    : QWidget(nullptr)
    , m_files(files)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("bankStatusWindow"));
    // The caption the window has always had; players know it by it.
    setWindowTitle(QStringLiteral("Form2"));
    // Closing through the close box deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8.25));
    setFixedClientArea(this, 6225, 7410);
    pinAtCentre(this, owner);

    m_heading = new QLabel(QStringLiteral("Current Database Status"), this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setFont(designedFont(QStringLiteral("MS Sans Serif"), 13.5));
    const auto line = [this](const QString &name) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setIndent(2);
        return label;
    };
    for (int n = 1; n <= CategoryCount; ++n)
        m_categoryLines[n - 1] = line(QStringLiteral("categoryLine%1").arg(n));
    m_totalLine = line(QStringLiteral("totalLine"));
    m_totalLine->setAlignment(Qt::AlignCenter);
    m_exitButton = new QPushButton(QStringLiteral("Exit"), this);
    m_exitButton->setObjectName(QStringLiteral("exitButton"));
    m_exitButton->setAccessibleName(QStringLiteral("Exit"));

    place(m_heading, { 840, 0, 4695, 495 });
    // The lines are 360 apart. The last, at i = 14, starts at 720 + 5040 = 5760 and ends at 6015,
    // just above the total line at 6120.
    for (int i = 0; i < CategoryCount; ++i)
        place(m_categoryLines[i], { 600, 720 + 360 * i, 5175, 255 });
    place(m_totalLine, { 1560, 6120, 3375, 255 });
    place(m_exitButton, { 4800, 6840, 1215, 495 });

    // Exit only hides the window, so unlike the close box it does not delete it.
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::hide);
    fitToScreen(this, owner);
    setWindowIcon(applicationIcon());
    enableKeyboardPlay(this);
}

void BankStatusWindow::load()
{
    // A BankError from countBank leaves the labels as they were.
    const BankStatus status = countBank(m_files);
    for (int i = 0; i < CategoryCount; ++i)
        m_categoryLines[i]->setText(status.lines[i]);
    m_totalLine->setText(status.total);
    // m_owner is a QPointer, so an owner deleted since construction is passed as null.
    centreOn(this, m_owner.data());
}

} // namespace quizora
