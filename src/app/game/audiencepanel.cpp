/*
 * Builds the Ask The Audience chart as controls placed by hand inside an opaque group box. Each
 * bar is a coloured label that is moved and resized to draw it. The bars stand on a shared
 * baseline and grow upward by a fixed height per vote. showVotes sets the bars and the counts
 * together and tells a screen reader of each new count, while clearBars empties every bar.
 */
#include "app/game/audiencepanel.h"

#include "app/fonts.h"
#include "app/game/gameaccessibility.h"
#include "app/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace quizora {

namespace {

    // All layout numbers in this file are twips.
    constexpr int BarBaseline = 2880; // the line the bars stand on, in twips inside the panel
    // At 25 twips a vote, 100 votes make a bar 2500 twips high, reaching from 380 down to the
    // baseline at 2880.
    constexpr int TwipsPerVote = 25;
    constexpr int BarWidth = 375;
    // Left edges of bars A to D, indexed like the votes.
    constexpr int BarLefts[] = { 120, 960, 1800, 2640 };
    constexpr quint32 BarColours[] = { 0x0000C0C0, 0x00008080, 0x00008080, 0x00004040 };

} // namespace

AudiencePanel::AudiencePanel(QWidget *parent)
    : QGroupBox(QStringLiteral("Ask The Audience"), parent)
{
    setObjectName(QStringLiteral("audiencePanel"));
    setAccessibleName(title());
    // Opaque, so that it hides the picture and Final Answer while it is up.
    setAutoFillBackground(true);

    const QFont small = designedFont(QStringLiteral("MS Sans Serif"), 8.25);
    const QFont percent = designedFont(QStringLiteral("MS Sans Serif"), 13.5);
    const QFont letter = designedFont(QStringLiteral("Times New Roman"), 12, true);
    for (int i = 0; i < 4; ++i) {
        const QString name(QChar(u'A' + i));
        m_bars[i] = new QLabel(this);
        m_bars[i]->setObjectName(QStringLiteral("bar") + name);
        m_bars[i]->setAccessibleName(QStringLiteral("Bar ") + name);
        setBackground(m_bars[i], BarColours[i]);
        m_voteFields[i] = new QLineEdit(this);
        m_voteFields[i]->setObjectName(QStringLiteral("votes") + name);
        exposeCountAsValue(m_voteFields[i]);
        m_voteFields[i]->setAccessibleName(QStringLiteral("Votes ") + name);
        m_voteFields[i]->setFont(small);
        m_percentLabels[i] = new QLabel(QStringLiteral("%"), this);
        m_percentLabels[i]->setAccessibleName(QStringLiteral("%"));
        m_percentLabels[i]->setFont(percent);
        m_letters[i] = new QLabel(name, this);
        m_letters[i]->setAccessibleName(name);
        m_letters[i]->setAlignment(Qt::AlignCenter);
        m_letters[i]->setFont(letter);
    }
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("audienceOkButton"));
    m_okButton->setAccessibleName(QStringLiteral("OK"));

    const struct
    {
        QWidget *control;
        TwipRect twips;
    } layout[] = {
        { m_bars[0], { 120, 2880, 375, 135 } },
        { m_bars[1], { 960, 2880, 375, 135 } },
        { m_bars[2], { 1800, 2880, 375, 135 } },
        { m_bars[3], { 2640, 2880, 375, 135 } },
        { m_voteFields[0], { 120, 3090, 375, 405 } },
        { m_voteFields[1], { 960, 3090, 375, 405 } },
        { m_voteFields[2], { 1800, 3090, 375, 405 } },
        { m_voteFields[3], { 2640, 3120, 375, 405 } },
        { m_percentLabels[0], { 600, 3120, 255, 375 } },
        { m_percentLabels[1], { 1440, 3120, 255, 375 } },
        { m_percentLabels[2], { 2280, 3120, 255, 375 } },
        { m_percentLabels[3], { 3000, 3000, 255, 375 } },
        { m_letters[0], { 240, 3480, 255, 255 } },
        { m_letters[1], { 1080, 3480, 255, 255 } },
        { m_letters[2], { 1920, 3480, 255, 255 } },
        { m_letters[3], { 2760, 3480, 255, 255 } },
        { m_okButton, { 3120, 3480, 735, 300 } },
    };
    for (const auto &[control, twips] : layout)
        place(control, twips);
}

// The top is the baseline minus the height, so a bar grows upward. 40 votes give a height of 1000
// and a top of 1880. Zero votes give a bar of no height sitting on the baseline.
void AudiencePanel::setBar(int index, int votes)
{
    const int height = TwipsPerVote * votes;
    place(m_bars[index], { BarLefts[index], BarBaseline - height, BarWidth, height });
}

void AudiencePanel::clearBars()
{
    for (int i = 0; i < 4; ++i)
        setBar(i, 0);
}

void AudiencePanel::showVotes(const std::array<int, 4> &votes)
{
    // The maximum announced for each count is the sum of the votes, but never less than 100. Votes
    // of 40, 30, 20 and 10 give 100. A total of 120 gives 120, and a total of 80 still gives 100.
    const int total = std::max(100, votes[0] + votes[1] + votes[2] + votes[3]);
    for (int i = 0; i < 4; ++i) {
        setBar(i, votes[i]);
        // The text is set before countChanged, which reads the count back out of the box.
        m_voteFields[i]->setText(QString::number(votes[i]));
        countChanged(m_voteFields[i], total);
    }
}

} // namespace quizora
