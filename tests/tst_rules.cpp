/*
 * Tests the game rules: reading a number from score text, the farewell and take-the-money
 * messages, the 50-50, audience and phone-a-friend lifelines, and the fixed information texts.
 * Each test slot has a _data slot whose rows QTest feeds to it one at a time through QFETCH. The
 * lifelines take a Random draw source. For a scripted check, the test passes a Script, built with
 * faces so each draw truncates to a chosen whole number, and then checks its use count. For
 * many-run property checks, the test passes a Seeded generator. Both sources throw OutOfDraws past
 * their limit, and the tests turn that into a failure, so a loop that never ends or draws too
 * often is reported instead of hanging.
 */
#include "core/game/information.h"
#include "core/game/rules.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <random>

using namespace quizora;

// Registers AnswerBoxes as a meta-type so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(AnswerBoxes)

namespace {

// Thrown by a draw source that has run out, so an extra draw or an endless loop fails the test
// instead of reading a made-up value or hanging.
struct OutOfDraws
{
};

// A fixed list of values, used once each or over and over; counts the draws taken.
class Script
{
public:
    // With cycle set, the values start over once used up; otherwise each value is given once.
    Script(QList<double> values, bool cycle = false)
        : m_values(std::move(values))
        , m_cycle(cycle)
    {
    }
    // The returned draw function keeps a pointer to this Script, so the Script must outlive every
    // call to it, and all functions returned share one use count.
    Random random()
    {
        return [this] {
            // An empty list always throws, which also keeps the modulo below from dividing by
            // zero.
            if (m_values.isEmpty() || (!m_cycle && m_used >= m_values.size())) throw OutOfDraws();
            // Without cycling, m_used is already below the size here, so the modulo only matters
            // when cycling: with 4 values, the fifth draw reads index 0 again.
            return m_values[m_used++ % m_values.size()];
        };
    }
    // Counts every draw given, repeats included; tests compare it to the number of draws they
    // expect.
    int used() const { return m_used; }

private:
    QList<double> m_values;
    bool m_cycle;
    int m_used = 0;
};

// Values r with Int(r * k) equal to each of `faces`.
QList<double> faces(const QList<int> &faces, int k)
{
    QList<double> values;
    for (int f : faces)
        values.append((f + 0.5) / k);
    return values;
}

// A seeded uniform source in [0, 1) that gives up after `budget` draws per call.
class Seeded
{
public:
    explicit Seeded(unsigned seed)
        : m_gen(seed)
    {
    }
    // Each call resets the one shared budget, so a function returned earlier also draws against
    // the newest budget; the generator state carries on across calls, so successive runs differ.
    Random random(int budget = 10000)
    {
        m_left = budget;
        return [this] {
            // The post-decrement lets exactly budget draws through: with budget 2, m_left goes 2,
            // then 1, and the third draw finds 0 and throws.
            if (m_left-- <= 0) throw OutOfDraws();
            // Dividing the 32-bit output by 2^32 maps it into [0, 1); the largest output stays
            // just below 1.
            return m_gen() / 4294967296.0;
        };
    }

private:
    std::mt19937 m_gen;
    int m_left = 0;
};

// "AB-D": boxes A, B and D hold text, C is empty.
AnswerBoxes boxes(const char *pattern)
{
    // Reads exactly four characters, so pattern must hold at least four; any character but '-'
    // marks a filled box.
    AnswerBoxes has {};
    for (int i = 0; i < 4; ++i)
        has[i] = pattern[i] != '-';
    return has;
}

const AnswerBoxes allBoxes = { true, true, true, true };

// Joins each answer's letter in order, so a removal list compares as a short string such as "BC"
// with its order kept.
QString letters(const QList<int> &answers)
{
    QString out;
    for (int a : answers)
        out += answerLetter(a);
    return out;
}

} // namespace

// Each test slot runs once per row that its _data slot adds.
class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void scoreNumberReadsLeadingNumber_data();
    void scoreNumberReadsLeadingNumber();
    void farewellAfterWrongAnswer_data();
    void farewellAfterWrongAnswer();
    void takeTheMoney_data();
    void takeTheMoney();
    void fiftyFiftyScripted_data();
    void fiftyFiftyScripted();
    void fiftyFiftyRemovablePairs_data();
    void fiftyFiftyRemovablePairs();
    void fiftyFiftyEndsForAnyCorrect_data();
    void fiftyFiftyEndsForAnyCorrect();
    void audienceScripted_data();
    void audienceScripted();
    void audienceSeeded_data();
    void audienceSeeded();
    void audienceWithNoPossibleVote_data();
    void audienceWithNoPossibleVote();
    void phoneAFriend_data();
    void phoneAFriend();
    void information_data();
    void information();
};

void TestRules::scoreNumberReadsLeadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    // The rows fix how scoreNumber reads: leading blanks are skipped, and one optional sign and a
    // decimal fraction are taken. Reading stops at the first other character, so "1,000" gives 1
    // and "1e5" gives 1. Text with no number at its start gives 0.
    QTest::newRow("plain") << "500" << 500.0;
    QTest::newRow("top prize") << "1000000" << 1e6;
    QTest::newRow("beyond the ladder") << "2000000" << 2e6;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("leading blanks") << "   500" << 500.0;
    QTest::newRow("trailing text") << "42 points" << 42.0;
    QTest::newRow("fraction then text") << "12.5abc" << 12.5;
    QTest::newRow("minus") << "-3" << -3.0;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("fraction only") << ".5" << 0.5;
    QTest::newRow("minus fraction") << "-.5" << -0.5;
    QTest::newRow("trailing dot") << "5." << 5.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("dot alone") << "." << 0.0;
    // A blank between the sign and the digits leaves no number, so the result is 0 rather than -3.
    QTest::newRow("blank after sign") << "- 3" << 0.0;
    QTest::newRow("blank among digits") << "4 2" << 4.0;
    QTest::newRow("grouping stops it") << "1,000" << 1.0;
    // A pound sign before the digits stops reading at once, giving 0.
    QTest::newRow("currency first") << QString(QChar(0xA3)) + "100" << 0.0;
    QTest::newRow("no exponent") << "1e5" << 1.0;
    QTest::newRow("no hex") << "0x1F" << 0.0;
}

void TestRules::scoreNumberReadsLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(scoreNumber(text), number);
}

void TestRules::farewellAfterWrongAnswer_data()
{
    // The farewell depends only on the number read from the text, so ladder values and typed
    // values share one check.
    QTest::addColumn<QString>("scoreText");
    QTest::addColumn<QString>("message");
    const QString nothing = "Sorry But You Go Home With NOTHING";
    const QString first = "Never Mind You Go Home With 1000 Points";
    const QString second = "Sorry You Lost But You Go Home With 32000 Points";
    for (const char *text : { "0", "100", "200", "300", "500" })
        QTest::newRow(text) << text << nothing;
    for (const char *text : { "1000", "2000", "4000", "8000", "16000" })
        QTest::newRow(text) << text << first;
    for (const char *text : { "32000", "64000", "125000", "500000" })
        QTest::newRow(text) << text << second;
    // Both upper bands start inclusively at 1000 and 32000, so 999.99 still goes home with nothing
    // and 31999.99 still gets the first message.
    QTest::newRow("just below 1000") << "999.99" << nothing;
    QTest::newRow("just below 32000") << "31999.99" << first;
    // Text that reads as 0 and negative numbers fall in the lowest band.
    QTest::newRow("letters") << "abc" << nothing;
    QTest::newRow("negative") << "-5000" << nothing;
    // Nothing above 32000 changes the message; the top prize and beyond get the same text as
    // 32000.
    QTest::newRow("typed top prize") << "1000000" << second;
    QTest::newRow("typed beyond the top") << "2000000" << second;
}

void TestRules::farewellAfterWrongAnswer()
{
    QFETCH(QString, scoreText);
    QFETCH(QString, message);
    QCOMPARE(wrongAnswerFarewell(scoreNumber(scoreText)), message);
}

void TestRules::takeTheMoney_data()
{
    QTest::addColumn<QString>("scoreText");
    QTest::addColumn<QString>("phrases");
    // The phrase is the text between "with" and the line break. Below 4000 it is "not much", and
    // exactly 4000 or 64000 get no phrase at all. The decent phrase runs from 8000 to 750000. The
    // top-prize phrase starts only above 500000, so 750000 gets both phrases.
    QTest::newRow("100") << "100"
                         << " not much, just";
    QTest::newRow("2000") << "2000"
                          << " not much, just";
    QTest::newRow("4000 exactly") << "4000"
                                  << "";
    QTest::newRow("8000") << "8000"
                          << " a very decent";
    QTest::newRow("64000 exactly") << "64000"
                                   << "";
    QTest::newRow("125000") << "125000"
                            << " a very decent";
    QTest::newRow("500000 is not above itself") << "500000"
                                                << " a very decent";
    QTest::newRow("750000 gets two") << "750000"
                                     << " a very decent the top prize of";
    QTest::newRow("1000000") << "1000000"
                             << " the top prize of";
    QTest::newRow("empty text reads 0") << ""
                                        << " not much, just";
    // The number is read past the leading blank and stops at " pts", giving 8000 for the phrase,
    // while the text itself appears unchanged after the pound sign.
    QTest::newRow("text kept as typed") << " 8000 pts"
                                        << " a very decent";
}

void TestRules::takeTheMoney()
{
    QFETCH(QString, scoreText);
    QFETCH(QString, phrases);
    // The expected message ends with the typed text, not the number read from it, after a CR LF
    // break.
    QCOMPARE(takeTheMoneyMessage(scoreText),
        "O.K. Then you go away with" + phrases + "\r\n" + QChar(0xA3) + scoreText);
}

void TestRules::fiftyFiftyScripted_data()
{
    // Draws are given as Int(r * 3): 0, 1, 2 mean 1, 2, 3, or 2, 3, 4 right after a 1.
    QTest::addColumn<int>("correct");
    QTest::addColumn<AnswerBoxes>("hasText");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QString>("removed");

    // Draw 0 lands on A, the correct box, and is redrawn; the next 0 follows a 1, so it means B;
    // then 2 means C.
    QTest::newRow("A correct: redraw off A, then B and C")
        << 1 << allBoxes << QList<int> { 0, 0, 2 } << "BC";
    QTest::newRow("a 1 carried into the second pass gives D")
        << 2 << allBoxes << QList<int> { 0, 2 } << "AD";
    // 2 takes C; 1 lands on the correct B; 2 lands on C again, already removed, and is redrawn; 0
    // takes A.
    QTest::newRow("B correct: redraws off B and the last removed")
        << 2 << allBoxes << QList<int> { 2, 1, 2, 0 } << "CA";
    // 0 takes A; 1 right after a 1 means C, the correct box; 0 means A, the last removed; 2 right
    // after a 1 means D.
    QTest::newRow("C correct: after A, redraw off C and A to D")
        << 3 << allBoxes << QList<int> { 0, 1, 0, 2 } << "AD";
    QTest::newRow("D correct") << 4 << allBoxes << QList<int> { 1, 1, 0 } << "BA";
    // Draw 1 lands on the empty B, so that pass removes nothing; B was not removed, so it is not
    // avoided, and the second pass lands on it again.
    QTest::newRow("empty box is not the last removed")
        << 1 << boxes("A-CD") << QList<int> { 1, 1 } << "";
    QTest::newRow("empty box, then one removed")
        << 1 << boxes("A-CD") << QList<int> { 1, 2 } << "C";
    QTest::newRow("no box has text") << 1 << boxes("----") << QList<int> { 1, 2 } << "";
    // With correct outside 1 to 4, no draw is refused on its account: 0 takes A, and the next 0,
    // after a 1, means B.
    QTest::newRow("correct 0 bars nothing") << 0 << allBoxes << QList<int> { 0, 0 } << "AB";
    // 5 matches no box; 2 takes C, a second 2 repeats it and is redrawn, and 0 takes A.
    QTest::newRow("correct 5 bars nothing") << 5 << allBoxes << QList<int> { 2, 2, 0 } << "CA";
}

void TestRules::fiftyFiftyScripted()
{
    QFETCH(int, correct);
    QFETCH(AnswerBoxes, hasText);
    QFETCH(QList<int>, draws);
    QFETCH(QString, removed);

    // Not cycled, so any draw beyond the listed ones throws and fails the row.
    Script script(faces(draws, 3));
    try {
        QCOMPARE(letters(fiftyFiftyRemovals(correct, hasText, script.random())), removed);
    } catch (const OutOfDraws &) {
        QFAIL("drew more often than scripted");
    }
    // Checked after the result, so drawing fewer times than scripted also fails.
    QCOMPARE(script.used(), draws.size());
}

void TestRules::fiftyFiftyRemovablePairs_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<QStringList>("pairs"); // unordered, letters sorted
    // Only the pairs the draw rule can reach are listed. With B correct, D comes only from a draw
    // right after A, and by then A has been removed, so C and D never go together. With C correct,
    // B and D likewise never go together.
    QTest::newRow("A") << 1 << QStringList { "BC", "BD", "CD" };
    QTest::newRow("B") << 2 << QStringList { "AC", "AD" };
    QTest::newRow("C") << 3 << QStringList { "AB", "AD" };
    QTest::newRow("D") << 4 << QStringList { "AB", "AC", "BC" };
}

void TestRules::fiftyFiftyRemovablePairs()
{
    QFETCH(int, correct);
    QFETCH(QStringList, pairs);

    // A fixed seed per row makes the 3000 runs repeatable; the expected set relies on that many
    // runs reaching every possible pair.
    Seeded seeded(1234u + correct);
    QSet<QString> seen;
    for (int run = 0; run < 3000; ++run) {
        const QList<int> removed = fiftyFiftyRemovals(correct, allBoxes, seeded.random());
        QCOMPARE(removed.size(), 2);
        // With every box filled, each of the two passes removes a wrong box.
        QVERIFY(!removed.contains(correct));
        QString pair = letters(removed);
        // Sorting the letters makes "CB" and "BC" the same pair.
        std::sort(pair.begin(), pair.end());
        seen.insert(pair);
    }
    QStringList observed(seen.begin(), seen.end());
    observed.sort();
    // The exact match fails both on a pair that should be unreachable and on a listed pair that
    // was never drawn.
    QCOMPARE(observed, pairs);
}

void TestRules::fiftyFiftyEndsForAnyCorrect_data()
{
    QTest::addColumn<int>("correct");
    // Includes numbers matching no box, so the draw loops must end whether or not any box is the
    // correct one.
    for (int correct : { -1, 0, 1, 2, 3, 4, 5, 9 })
        QTest::addRow("correct %d", correct) << correct;
}

// Every pattern of filled boxes: the draw loops end, and only filled, wrong boxes are emptied,
// each at most once.
void TestRules::fiftyFiftyEndsForAnyCorrect()
{
    QFETCH(int, correct);
    // One generator serves all 16 masks and their 200 runs, each call with a budget of 1000 draws.
    Seeded seeded(99u + correct);
    for (int mask = 0; mask < 16; ++mask) {
        AnswerBoxes hasText {};
        for (int i = 0; i < 4; ++i)
            hasText[i] = mask & (1 << i);
        for (int run = 0; run < 200; ++run) {
            QList<int> removed;
            try {
                removed = fiftyFiftyRemovals(correct, hasText, seeded.random(1000));
            } catch (const OutOfDraws &) {
                // QFAIL returns from the test, so the checks below never see an unset result.
                QFAIL(qPrintable(QString("no end for mask %1").arg(mask)));
            }
            QVERIFY(removed.size() <= 2);
            for (int a : removed) {
                QVERIFY(a >= 1 && a <= 4);
                QVERIFY(a != correct);
                // Reached only after the range check above passes, since QVERIFY returns on
                // failure, so the index stays in 0 to 3.
                QVERIFY(hasText[a - 1]);
            }
            if (removed.size() == 2) QVERIFY(removed[0] != removed[1]);
        }
    }
}

void TestRules::audienceScripted_data()
{
    // Voting steps are given by their answer m; they repeat in a cycle until the loop ends.
    QTest::addColumn<int>("correct");
    QTest::addColumn<double>("score");
    QTest::addColumn<AnswerBoxes>("hasText");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("votes");
    QTest::addColumn<int>("draws");

    const QList<int> round = { 1, 2, 3, 4 };
    // After 14 full rounds (56 steps), A has 56 and B, C and D have 42 each, a total of 98. The
    // 57th step lands on A, adds 4 and ends the loop at 102.
    QTest::newRow("bonus: 4 a step for correct")
        << 1 << 0.0 << allBoxes << round << QList<int> { 60, 14, 14, 14 } << 57;
    // Every step lands on the correct B and adds 4, so 25 steps reach exactly 100.
    QTest::newRow("bonus at 8000")
        << 2 << 8000.0 << allBoxes << QList<int> { 2 } << QList<int> { 0, 100, 0, 0 } << 25;
    // Without the bonus each step adds 1, so the same steps need 100 draws.
    QTest::newRow("no bonus just above 8000")
        << 2 << 8000.5 << allBoxes << QList<int> { 2 } << QList<int> { 0, 100, 0, 0 } << 100;
    QTest::newRow("no bonus at 16000")
        << 1 << 16000.0 << allBoxes << round << QList<int> { 25, 25, 25, 25 } << 100;
    // Steps on the empty B and C add nothing, so 200 steps give A and D 50 each.
    QTest::newRow("emptied boxes get nothing")
        << 1 << 16000.0 << boxes("A--D") << round << QList<int> { 50, 0, 0, 50 } << 200;
    // Each round adds 1 to A, 3 to the empty correct B and 1 to D, 5 in all, so 20 rounds, 80
    // steps, reach 100.
    QTest::newRow("bonus still goes to an empty correct box")
        << 2 << 8000.0 << boxes("A--D") << round << QList<int> { 20, 60, 0, 20 } << 80;
    // Only the bonus of 3 counts: 33 steps give 99, so a 34th is needed, ending at 102.
    QTest::newRow("no text, bonus only ends at 102")
        << 1 << 0.0 << boxes("----") << QList<int> { 1 } << QList<int> { 102, 0, 0, 0 } << 34;
    QTest::newRow("correct 5 gets no bonus")
        << 5 << 0.0 << allBoxes << round << QList<int> { 25, 25, 25, 25 } << 100;
}

void TestRules::audienceScripted()
{
    QFETCH(int, correct);
    QFETCH(double, score);
    QFETCH(AnswerBoxes, hasText);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, votes);
    QFETCH(int, draws);

    QList<int> faceList;
    for (int m : steps)
        faceList.append(m - 1);
    // Cycled so the steps repeat; with k = 4, each draw times 4 truncates to m - 1.
    Script script(faces(faceList, 4), true);
    const std::array<int, 4> got = audienceVotes(correct, score, hasText, script.random());
    QCOMPARE(QList<int>(got.begin(), got.end()), votes);
    QCOMPARE(script.used(), draws);
}

void TestRules::audienceSeeded_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<double>("score");
    QTest::addColumn<AnswerBoxes>("hasText");
    QTest::newRow("bonus, all boxes") << 2 << 100.0 << allBoxes;
    QTest::newRow("bonus, after 50-50") << 3 << 8000.0 << boxes("--CD");
    QTest::newRow("no bonus, after 50-50") << 1 << 64000.0 << boxes("A-C-");
    QTest::newRow("bonus, only the correct box empty") << 4 << 500.0 << boxes("ABC-");
}

// Totals stay in 100..103 and an empty box only ever collects the correct answer's bonus.
void TestRules::audienceSeeded()
{
    QFETCH(int, correct);
    QFETCH(double, score);
    QFETCH(AnswerBoxes, hasText);

    // Seeded per correct answer, so each row's 300 runs are repeatable.
    Seeded seeded(7u + correct);
    bool bonusSeen = false;
    for (int run = 0; run < 300; ++run) {
        const std::array<int, 4> votes = audienceVotes(correct, score, hasText, seeded.random());
        const int total = votes[0] + votes[1] + votes[2] + votes[3];
        // The loop stops once the total reaches 100, and one step adds at most 4, so only totals
        // from 100 to 103 can occur.
        QVERIFY2(total >= 100 && total <= 103, qPrintable(QString::number(total)));
        for (int k = 1; k <= 4; ++k) {
            if (hasText[k - 1]) continue;
            if (k == correct && score <= 8000) {
                // An empty correct box can only gain the bonus of 3 per step, so its votes are a
                // multiple of 3.
                QCOMPARE(votes[k - 1] % 3, 0);
                bonusSeen = bonusSeen || votes[k - 1] > 0;
            } else {
                QCOMPARE(votes[k - 1], 0);
            }
        }
    }
    // At least one run must pay the bonus to an empty correct box, so a rule that never pays it
    // fails; every row uses correct 1 to 4, so the index is in range.
    if (!hasText[correct - 1] && score <= 8000) QVERIFY(bonusSeen);
}

void TestRules::audienceWithNoPossibleVote_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<double>("score");
    QTest::newRow("above 8000") << 1 << 16000.0;
    QTest::newRow("correct 0") << 0 << 0.0;
    QTest::newRow("correct 5") << 5 << 500.0;
}

void TestRules::audienceWithNoPossibleVote()
{
    QFETCH(int, correct);
    QFETCH(double, score);
    Seeded seeded(1u);
    std::array<int, 4> votes { -1, -1, -1, -1 };
    try {
        // With every box empty and no bonus possible, no step adds a vote, so the function must
        // return all zeros within the 10000-draw budget.
        votes = audienceVotes(correct, score, boxes("----"), seeded.random());
    } catch (const OutOfDraws &) {
        QFAIL("the voting never ends");
    }
    QCOMPARE(QList<int>(votes.begin(), votes.end()), QList<int>({ 0, 0, 0, 0 }));
}

void TestRules::phoneAFriend_data()
{
    QTest::addColumn<double>("score");
    QTest::addColumn<int>("correct");
    QTest::addColumn<bool>("fiftyUsed");
    QTest::addColumn<AnswerBoxes>("hasText");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("d"); // -1: the second draw must not be taken
    QTest::addColumn<QString>("answer");

    const QString noIdea = "I'm So Sorry, I Have No Idea";
    const auto might = [](const char *letter) {
        return QString("I think The Answer Might Be ") + letter + "\rBUT I'M NOT SURE";
    };

    // Below 1000 only b is drawn, and the friend is certain of the correct box whatever b is, as
    // the rows with b 9 and b 2 show.
    QTest::newRow("below 1000: one draw, certain")
        << 500.0 << 3 << false << allBoxes << 9 << -1 << "The Answer Is Definatly C";
    QTest::newRow("just below 1000")
        << 999.5 << 1 << true << boxes("A-C-") << 2 << -1 << "The Answer Is Definatly A";
    // From 1000 up, every row takes a second draw d; certainty needs b equal to correct and d
    // equal to 2.
    QTest::newRow("b = correct, d = 2")
        << 1000.0 << 2 << false << allBoxes << 2 << 2 << "The Answer Is Definatly B";
    QTest::newRow("b = correct, d = 2, after 50-50")
        << 64000.0 << 3 << true << boxes("A-C-") << 3 << 2 << "The Answer Is Definatly C";
    QTest::newRow("b = correct, d = 1: a guess")
        << 1000.0 << 2 << false << allBoxes << 2 << 1 << might("B");
    // b of 5 or 7 names the correct box as a guess, whatever d is.
    QTest::newRow("b = 5 names correct")
        << 2000.0 << 4 << false << allBoxes << 5 << 0 << might("D");
    QTest::newRow("b = 7 names correct")
        << 2000.0 << 1 << false << allBoxes << 7 << 2 << might("A");
    QTest::newRow("b = 6 after 50-50") << 2000.0 << 1 << true << boxes("AB--") << 6 << 0 << noIdea;
    // b of 1 to 4 names that box as a guess while it holds text, even a wrong one, as C here; an
    // emptied box gives no idea instead.
    QTest::newRow("b = 3, box with text")
        << 4000.0 << 1 << false << allBoxes << 3 << 0 << might("C");
    QTest::newRow("b = 4 after 50-50, kept box")
        << 4000.0 << 1 << true << boxes("A--D") << 4 << 1 << might("D");
    QTest::newRow("b = 2, emptied box") << 4000.0 << 1 << true << boxes("A--D") << 2 << 2 << noIdea;
    // b of 0, 8 or 9 gives no idea, yet d is still drawn.
    QTest::newRow("b = 0") << 16000.0 << 1 << false << allBoxes << 0 << 2 << noIdea;
    QTest::newRow("b = 8") << 16000.0 << 1 << false << allBoxes << 8 << 1 << noIdea;
    QTest::newRow("b = 9") << 500000.0 << 4 << false << allBoxes << 9 << 0 << noIdea;
    // These rows fix the letter produced for correct numbers outside 1 to 4, here 6 and 0.
    QTest::newRow("correct 6, below 1000")
        << 0.0 << 6 << false << allBoxes << 4 << -1 << "The Answer Is Definatly F";
    QTest::newRow("correct 0, b = 0, d = 2")
        << 1000.0 << 0 << false << allBoxes << 0 << 2 << "The Answer Is Definatly @";
    QTest::newRow("correct 0, b = 5") << 1000.0 << 0 << false << allBoxes << 5 << 0 << might("@");
}

void TestRules::phoneAFriend()
{
    QFETCH(double, score);
    QFETCH(int, correct);
    QFETCH(bool, fiftyUsed);
    QFETCH(AnswerBoxes, hasText);
    QFETCH(int, b);
    QFETCH(int, d);
    QFETCH(QString, answer);

    // Midpoint values again: Int(r * 10) gives b and Int(r * 3) gives d.
    QList<double> values = { (b + 0.5) / 10 };
    // A negative d leaves the script one value long, so a second draw throws.
    if (d >= 0) values.append((d + 0.5) / 3);
    Script script(values);
    try {
        QCOMPARE(friendsAnswer(score, correct, fiftyUsed, hasText, script.random()), answer);
    } catch (const OutOfDraws &) {
        QFAIL("took a draw too many");
    }
    // Also fails when a listed second draw was never taken.
    QCOMPARE(script.used(), values.size());
}

void TestRules::information_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineBreak");
    QTest::addColumn<QStringList>("lines");

    // Each row gives the text, the break it must use between all its lines, and those lines in
    // order.
    QTest::newRow("Declaration") << declarationText() << "\r"
                                 << QStringList {
                                        "Quizora Is A Free Quiz Game For Your Own Enjoyment",
                                        "and is in no way connected to The TV Programme",
                                        "Or The People Who Make It",
                                        "",
                                        "Any Embedded Files Used In The Making Of This Program",
                                        "Have Been Downloaded From The Internet",
                                    };
    QTest::newRow("For You") << forYouText() << "\r"
                             << QStringList {
                                    "If yo would like to use this program",
                                    "to promote your business Ring",
                                    "01632 960123 - 07700 900123",
                                };
    QTest::newRow("Info") << infoText() << "\r"
                          << QStringList {
                                 "Why Not Visit www.quizora.example",
                                 "",
                                 "If You Want To Add Your Own Questions To This",
                                 "Quizz Then Use The Database Manager In Menu",
                                 "",
                                 "Please report any bugs to:- quiz@quizora.example",
                             };
    // This text alone uses CR LF between its lines.
    QTest::newRow("Visit Us")
        << visitUsText() << "\r\n"
        << QStringList {
               "Visit www.teeshirts.example for your Tee Shirts For Special Occasions",
               "Visit www.quizora.example for your Free Quiz Games And Questions",
           };
}

// The box breaks lines at CR and at CR LF; the empty lines must fall where they are listed.
void TestRules::information()
{
    QFETCH(QString, text);
    QFETCH(QString, lineBreak);
    QFETCH(QStringList, lines);

    // The alternation tries CR LF first, so a CR LF counts as one break rather than a CR followed
    // by an empty line.
    QCOMPARE(text.split(QRegularExpression("\r\n|\r")), lines);
    // Joining with the row's break must rebuild the text exactly, which fixes the kind of break
    // each text uses.
    QCOMPARE(text, lines.join(lineBreak));
}

// Builds main with only a QCoreApplication, as no test here needs widgets.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
