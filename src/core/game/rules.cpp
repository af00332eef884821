#include "core/game/rules.h"

#include <QtGlobal>

#include <algorithm>

namespace quizora {

namespace {

    int drawBelow(const Random &random, int k)
    {
        return static_cast<int>(random() * k);
    }

    QChar pound()
    {
        return QChar(0x00A3);
    }

    QString definitely(int correct)
    {
        return QStringLiteral("The Answer Is Definatly ") + answerLetter(correct);
    }

    QString mightBe(int answer)
    {
        return QStringLiteral("I think The Answer Might Be ") + answerLetter(answer)
            + QLatin1Char('\r') + QStringLiteral("BUT I'M NOT SURE");
    }

} // namespace

double scoreNumber(const QString &scoreText)
{
    qsizetype i = 0;
    const qsizetype n = scoreText.size();
    while (i < n && scoreText[i] == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    if (i < n && (scoreText[i] == QLatin1Char('+') || scoreText[i] == QLatin1Char('-'))) ++i;
    // Only ASCII digits: isDigit() would also take other scripts' digits.
    const auto digit = [&](qsizetype at) {
        return at < n && scoreText[at] >= QLatin1Char('0') && scoreText[at] <= QLatin1Char('9');
    };
    bool anyDigit = false;
    while (digit(i)) {
        ++i;
        anyDigit = true;
    }
    if (i < n && scoreText[i] == QLatin1Char('.')) {
        qsizetype j = i + 1;
        while (digit(j)) {
            ++j;
            anyDigit = true;
        }
        // A dot with no digit on either side ("-.") is no number; "5." is 5.
        if (anyDigit) i = j;
    }
    if (!anyDigit) return 0;
    QString number = scoreText.mid(start, i - start);
    if (number.endsWith(QLatin1Char('.'))) number.chop(1);
    return number.toDouble(); // QString::toDouble reads the C locale's format
}

QString answerLetter(int i)
{
    return QString(QChar(char16_t(64 + i)));
}

const LadderStep &ladderStep(int rung)
{
    static const std::array<LadderStep, 14> steps { {
        { QStringLiteral("100"), std::nullopt, {}, false },
        { QStringLiteral("200"), std::nullopt, {}, false },
        { QStringLiteral("300"), std::nullopt, {}, false },
        { QStringLiteral("500"), std::nullopt, {}, false },
        { QStringLiteral("1000"), Cue::Milestone,
            QStringLiteral(
                "Well done that was the last time you would have gone home with nothing!!"),
            false },
        { QStringLiteral("2000"), std::nullopt, {}, false },
        { QStringLiteral("4000"), std::nullopt, {}, false },
        { QStringLiteral("8000"), std::nullopt, {}, false },
        { QStringLiteral("16000"), std::nullopt, {}, false },
        { QStringLiteral("32000"), Cue::StartFanfare,
            QStringLiteral("Well Done I'm going to write you a cheque\r"
                           "You Are 4 Questions Away From 1000000 Points"),
            false },
        { QStringLiteral("64000"), std::nullopt, {}, false },
        { QStringLiteral("125000"), std::nullopt, {}, false },
        { QStringLiteral("500000"), std::nullopt, {}, false },
        { QStringLiteral("1000000"), Cue::ClosingTheme,
            QStringLiteral("Yeeesssss Well Done You Have 1 Million Points..\r"
                           "But can you do it again why not run the programme again!!\r"
                           "Thats The End Of The Programme Bye!!!!"),
            true },
    } };
    Q_ASSERT_X(rung >= 2 && rung <= 15, "ladderStep", "rung out of range");
    return steps[std::clamp(rung, 2, 15) - 2];
}

QString wrongAnswerFarewell(double scoreNumber)
{
    if (scoreNumber < 1000) return QStringLiteral("Sorry But You Go Home With NOTHING");
    if (scoreNumber < 32000) return QStringLiteral("Never Mind You Go Home With 1000 Points");
    // A typed score of a million or more leaves like the highest safe level rather than
    // carrying on after "That's The End Of The Program".
    return QStringLiteral("Sorry You Lost But You Go Home With 32000 Points");
}

QString takeTheMoneyMessage(const QString &scoreText)
{
    const double score = scoreNumber(scoreText);
    QString message = QStringLiteral("O.K. Then you go away with");
    // Strict tests, each on its own: 4000 and 64000 get no phrase, and a typed score between
    // 500000 and 1000000 gets two.
    if (score < 4000) message += QStringLiteral(" not much, just");
    if (score > 4000 && score < 64000) message += QStringLiteral(" a very decent");
    if (score > 64000 && score < 1000000) message += QStringLiteral(" a very decent");
    if (score > 500000) message += QStringLiteral(" the top prize of");
    return message + QStringLiteral("\r\n") + pound() + scoreText;
}

QList<int> fiftyFiftyRemovals(int correct, const AnswerBoxes &hasText, const Random &random)
{
    // Each draw is 1..3, or 2..4 right after a 1, so D only follows a 1. The redraw loop ends
    // for any `correct`: at most two values are barred (correct and last removed). If 1 is free,
    // any draw that is not 1 can reach it; if 1 is barred, a draw of 1 leads to 2..4, of which at
    // most one is barred.
    QList<int> removed;
    int draw = 0;
    int lastRemoved = 0;
    for (int pass = 0; pass < 2; ++pass) {
        do {
            draw = drawBelow(random, 3) + 1 + (draw == 1 ? 1 : 0);
        } while (draw == correct || draw == lastRemoved);
        // An empty box stays as it is and does not count as removed.
        if (hasText[draw - 1]) {
            removed.append(draw);
            lastRemoved = draw;
        }
    }
    return removed;
}

std::array<int, 4> audienceVotes(
    int correct, double scoreNumber, const AnswerBoxes &hasText, const Random &random)
{
    std::array<int, 4> votes {};
    const bool bonus = correct >= 1 && correct <= 4 && scoreNumber <= 8000;
    // With no box to vote for and no bonus, no step could ever add a vote.
    if (!bonus && std::none_of(hasText.begin(), hasText.end(), [](bool b) { return b; }))
        return votes;
    int sum = 0;
    while (sum < 100) {
        const int m = drawBelow(random, 4) + 1;
        if (bonus && m == correct) {
            votes[m - 1] += 3;
            sum += 3;
        }
        if (hasText[m - 1]) {
            votes[m - 1] += 1;
            sum += 1;
        }
    }
    return votes;
}

QString friendsAnswer(double scoreNumber, int correct, bool fiftyUsed, const AnswerBoxes &hasText,
    const Random &random)
{
    const int b = drawBelow(random, 10);
    if (scoreNumber < 1000) return definitely(correct);
    const int d = drawBelow(random, 3);
    if (b == correct && d == 2) return definitely(correct);
    if (!fiftyUsed && b >= 5 && b <= 7) return mightBe(correct);
    if (b >= 1 && b <= 4 && hasText[b - 1]) return mightBe(b);
    return QStringLiteral("I'm So Sorry, I Have No Idea");
}

} // namespace quizora
