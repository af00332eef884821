#pragma once

#include <QGroupBox>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quizora {

// Ask The Audience's bar chart: a bar, a vote count, a percent sign and a letter for each
// answer, and OK to close it. It stands over the right half of the game window while it is up.
class AudiencePanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit AudiencePanel(QWidget *parent);

    // Every bar empty, standing on its baseline.
    void clearBars();
    // Bars of 25 twips a vote and the counts beside them, for answers A to D.
    void showVotes(const std::array<int, 4> &votes);

    QPushButton *okButton() const { return m_okButton; }
    QLabel *bar(int answer) const { return m_bars[answer - 1]; }
    QLineEdit *voteField(int answer) const { return m_voteFields[answer - 1]; }

private:
    void setBar(int index, int votes);

    std::array<QLabel *, 4> m_bars {};
    std::array<QLineEdit *, 4> m_voteFields {};
    std::array<QLabel *, 4> m_percentLabels {};
    std::array<QLabel *, 4> m_letters {};
    QPushButton *m_okButton = nullptr;
};

} // namespace quizora
