/*
 * Builds the status window's controls at fixed twip positions and fills its sixteen lines with the
 * record counts of the category files. The constructor creates and places the labels and the Exit
 * button. Form_Load then counts each file, writes one line per file and a total line, and centres
 * the window on its owner. Exit only hides the window, so a later Form_Load can refill the same
 * instance.
 */
#include "bank/statuswindow.h"

#include "bank/categoryfiles.h"
#include "bank/numbertext.h"
#include "ui/fonts.h"
#include "ui/platform.h"
#include "ui/twips.h"
#include "ui/windowplace.h"

#include <QLabel>
#include <QPushButton>

Form2::Form2(Platform &ui, QWidget *owner)
    : QWidget(nullptr)
    , ui(ui)
    , owner(owner)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    // The close box deletes the window, while Exit only hides it, so a pointer to a closed window
    // does not outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8.25));
    setFixedClientArea(this, 6225, 7410);
    pinAtCentre(this, owner);

    Label2 = new QLabel(QStringLiteral("Current Database Status"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(designedFont(QStringLiteral("MS Sans Serif"), 13.5));
    // Index 0 to 14 hold the files 1 to 15 and index 15 holds the total, the only line centred
    // below.
    for (int i = 0; i < 16; ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label1[i]->setIndent(2);
    }
    Label1[15]->setAlignment(Qt::AlignCenter);
    Command2 = new QPushButton(QStringLiteral("Exit"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAccessibleName(QStringLiteral("Exit"));

    const struct
    {
        QWidget *control;
        TwipRect twips;
    } layout[] = {
        { Label2, { 840, 0, 4695, 495 } },
        { Label1[0], { 600, 720, 5175, 255 } },
        { Label1[1], { 600, 1080, 5175, 255 } },
        { Label1[2], { 600, 1440, 5175, 255 } },
        { Label1[3], { 600, 1800, 5175, 255 } },
        { Label1[4], { 600, 2160, 5175, 255 } },
        { Label1[5], { 600, 2520, 5175, 255 } },
        { Label1[6], { 600, 2880, 5175, 255 } },
        { Label1[7], { 600, 3240, 5175, 255 } },
        { Label1[8], { 600, 3600, 5175, 255 } },
        { Label1[9], { 600, 3960, 5175, 255 } },
        { Label1[10], { 600, 4320, 5175, 255 } },
        { Label1[11], { 600, 4680, 5175, 255 } },
        { Label1[12], { 600, 5040, 5175, 255 } },
        { Label1[13], { 600, 5400, 5175, 255 } },
        { Label1[14], { 600, 5760, 5175, 255 } },
        { Label1[15], { 1560, 6120, 3375, 255 } },
        { Command2, { 4800, 6840, 1215, 495 } },
    };
    // Each rectangle is in twips, as the client area set above is.
    for (const auto &[control, twips] : layout)
        place(control, twips);

    connect(Command2, &QPushButton::clicked, this,
        [this] { runHandler(this->ui, [this] { Command2_Click(); }); });
}

void Form2::Form_Load()
{
    qint64 total = 0;
    // File n writes Label1[n - 1]. If CountRecords throws for a file, the lines of earlier files
    // are already set but the total line keeps its previous text.
    for (int n = 1; n <= CategoryCount; ++n) {
        const qint64 count = CountRecords(n);
        Label1[n - 1]->setText(QStringLiteral("Questions") + spacedNumber(n)
            + QStringLiteral(" Has ") + spacedNumber(count) + QStringLiteral(" entries"));
        total += count;
    }
    Label1[15]->setText(QStringLiteral("Total No. of Questions=") + spacedNumber(total));
    // The window is centred only after its text is set, and owner.data() is null once the game
    // window is gone.
    centreOn(this, owner.data());
}

void Form2::Command2_Click()
{
    hide();
}
