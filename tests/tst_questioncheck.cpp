/*
 * Table-driven tests of checkQuestion, which takes a category, an answer key given as a digit
 * string and five boxes (the question, then answers A to D). It returns an empty string to accept
 * or the refusal text to show, and it normalises the boxes in place. The refusal rows fix the
 * order of the checks: category, then answer key, then empty boxes from the question on. Only
 * after that is each box checked in turn for forbidden characters, a leading double quote, a lone
 * star or letters outside the Western European set, and each box is normalised once it passes.
 * Further rows cover what acceptance does to the texts, and the confirmation title and text built
 * from a checked question.
 */
#include "core/bank/questioncheck.h"

#include <QTest>

using namespace quizora;

namespace {

// Fills all five slots; QStringList::value gives an empty string past the list's end, so a short
// list leaves the later boxes empty.
QuestionTexts toTexts(const QStringList &list)
{
    QuestionTexts texts;
    for (int i = 0; i < 5; ++i)
        texts[i] = list.value(i);
    return texts;
}

QStringList toList(const QuestionTexts &texts)
{
    // Copies the five boxes in order, question first, so they can be compared with a list.
    return QStringList(texts.begin(), texts.end());
}

// The second line of the refusal for a comma or a line break; \r separates the lines of a message.
const QString NoCommas = QStringLiteral("\rNo commas or Enter characters");

} // namespace

class TestQuestionCheck : public QObject
{
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void accepted_data();
    void accepted();
    void confirmation_data();
    void confirmation();
};

// Each row: the input, the refusal shown, and the boxes as they are left (boxes before the one
// refused are already normalised, the rest untouched).
void TestQuestionCheck::refusals_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("after");

    const QStringList empty = { "", "", "", "", "" };
    const QStringList full = { "q", "a", "b", "c", "d" };
    // Category 0 is refused even with every box empty and key 0.
    QTest::newRow("no category before all else")
        << 0 << "0" << empty << "Select a Questions category!!" << empty;
    // Key 0 is refused before the boxes are looked at, so the comma in the question goes unnamed
    // and nothing is normalised.
    QTest::newRow("no answer whatever the boxes hold")
        << 3 << "0" << QStringList { "a,b", "x", "y", "z", "w" } << "Select An Answer!!"
        << QStringList { "a,b", "x", "y", "z", "w" };
    QTest::newRow("empty question before empty answers")
        << 15 << "4" << empty << "Please Enter A Question" << empty;
    // Emptiness is checked over all boxes before any is normalised, and the first empty box in
    // order is named, B here.
    QTest::newRow("B and D empty name B; nothing normalised yet")
        << 1 << "1" << QStringList { "what?", "x", "", "y", "" } << "Please Fill In Answer Box:B"
        << QStringList { "what?", "x", "", "y", "" };
    QTest::newRow("only C empty") << 1 << "1" << QStringList { "q", "a", "b", "", "d" }
                                  << "Please Fill In Answer Box:C"
                                  << QStringList { "q", "a", "b", "", "d" };
    QTest::newRow("only D empty") << 1 << "1" << QStringList { "q", "a", "b", "c", "" }
                                  << "Please Fill In Answer Box:D"
                                  << QStringList { "q", "a", "b", "c", "" };
    // Spaces only read back as an empty text.
    QTest::newRow("question of spaces only")
        << 5 << "3" << QStringList { "   ", "a", "b", "c", "d" } << "Please Enter A Question"
        << QStringList { "   ", "a", "b", "c", "d" };
    QTest::newRow("question of one space before empty answers")
        << 5 << "3" << QStringList { " ", "", "", "", "" } << "Please Enter A Question"
        << QStringList { " ", "", "", "", "" };
    QTest::newRow("answer C of spaces only")
        << 5 << "3" << QStringList { "q", "a", "b", "  ", "d" } << "Please Fill In Answer Box:C"
        << QStringList { "q", "a", "b", "  ", "d" };
    // Blank boxes are found before any character check, so A is named although the question holds
    // a comma.
    QTest::newRow("answer A of one space before a comma in the question")
        << 5 << "3" << QStringList { "q,x", " ", "b", "c", "d" } << "Please Fill In Answer Box:A"
        << QStringList { "q,x", " ", "b", "c", "d" };
    QTest::newRow("empty answer before a comma")
        << 1 << "1" << QStringList { "a,b", "x", "y", "", "z" } << "Please Fill In Answer Box:C"
        << QStringList { "a,b", "x", "y", "", "z" };

    QTest::newRow("comma in question")
        << 2 << "2" << QStringList { "what, then", "a", "b", "c", "d" }
        << "Invalid Character in BOX:Question Box" + NoCommas
        << QStringList { "what, then", "a", "b", "c", "d" };
    // Each box that passes its checks gets an upper-case first letter before the next box is
    // checked, so the question and A are changed while B and later stay as typed; no question mark
    // is added on a refusal.
    QTest::newRow("comma in B: question and A normalised")
        << 2 << "2" << QStringList { "what", "alpha", "be,ta", "gamma", "delta" }
        << "Invalid Character in BOX:B" + NoCommas
        << QStringList { "What", "Alpha", "be,ta", "gamma", "delta" };
    QTest::newRow("comma last in D")
        << 2 << "2" << QStringList { "q", "a", "b", "c", "d," }
        << "Invalid Character in BOX:D" + NoCommas << QStringList { "Q", "A", "B", "C", "d," };
    QTest::newRow("CR in A") << 2 << "2" << QStringList { "q", "a\rb", "b", "c", "d" }
                             << "Invalid Character in BOX:A" + NoCommas
                             << QStringList { "Q", "a\rb", "b", "c", "d" };
    QTest::newRow("LF in C") << 2 << "2" << QStringList { "q", "a", "b", "c\nx", "d" }
                             << "Invalid Character in BOX:C" + NoCommas
                             << QStringList { "Q", "A", "B", "c\nx", "d" };
    // Unicode line and paragraph separators count as line breaks and are refused like CR and LF.
    QTest::newRow("paragraph separator in question")
        << 2 << "2" << QStringList { QString("two") + QChar(0x2029) + "lines", "a", "b", "c", "d" }
        << "Invalid Character in BOX:Question Box" + NoCommas
        << QStringList { QString("two") + QChar(0x2029) + "lines", "a", "b", "c", "d" };
    QTest::newRow("line separator in D")
        << 2 << "2" << QStringList { "q", "a", "b", "c", QString("d") + QChar(0x2028) }
        << "Invalid Character in BOX:D" + NoCommas
        << QStringList { "Q", "A", "B", "C", QString("d") + QChar(0x2028) };

    // Leading blanks are skipped before looking for a double quote, so the quoted word after two
    // spaces is still refused.
    QTest::newRow("question starting with a quote after blanks")
        << 4 << "1" << QStringList { "  \"so\" what", "a", "b", "c", "d" }
        << "Invalid Character in BOX:Question Box\rNo text may start with a double quote"
        << QStringList { "  \"so\" what", "a", "b", "c", "d" };
    QTest::newRow("answer C starting with a quote")
        << 4 << "1" << QStringList { "q", "a", "b", "\"c\"", "d" }
        << "Invalid Character in BOX:C\rNo text may start with a double quote"
        << QStringList { "Q", "A", "B", "\"c\"", "d" };
    // A lone star is refused in an answer even with spaces around it, as the next rows show; the
    // question is upper-cased first because it passed.
    QTest::newRow("answer A reading as the record marker")
        << 4 << "1" << QStringList { "q", "*", "b", "c", "d" }
        << "Invalid Answer in BOX:A\rAn answer cannot be a single *"
        << QStringList { "Q", "*", "b", "c", "d" };
    QTest::newRow("answer B reading as the record marker")
        << 4 << "1" << QStringList { "q", "a", " * ", "c", "d" }
        << "Invalid Answer in BOX:B\rAn answer cannot be a single *"
        << QStringList { "Q", "A", " * ", "c", "d" };
    QTest::newRow("answer C reading as the record marker")
        << 4 << "1" << QStringList { "q", "a", "b", "*", "d" }
        << "Invalid Answer in BOX:C\rAn answer cannot be a single *"
        << QStringList { "Q", "A", "B", "*", "d" };
    QTest::newRow("answer D reading as the record marker")
        << 4 << "1" << QStringList { "q", "a", "b", "c", "*  " }
        << "Invalid Answer in BOX:D\rAn answer cannot be a single *"
        << QStringList { "Q", "A", "B", "C", "*  " };
    // Omega lies outside the Western European set, so A is refused and left as typed.
    QTest::newRow("character outside Windows-1252 in A")
        << 4 << "1" << QStringList { "q", QString("") + QChar(0x03A9) + "mega", "b", "c", "d" }
        << "Invalid Character in BOX:A\rOnly letters from the Western European character set can "
           "be stored"
        << QStringList { "Q", QString("") + QChar(0x03A9) + "mega", "b", "c", "d" };
    // Within one box the comma is reported before the foreign character.
    QTest::newRow("comma named before a foreign character in the same box")
        << 4 << "1" << QStringList { "q", "a", "b", QString("c,") + QChar(0x03A9), "d" }
        << "Invalid Character in BOX:C" + NoCommas
        << QStringList { "Q", "A", "B", QString("c,") + QChar(0x03A9), "d" };
}

void TestQuestionCheck::refusals()
{
    QFETCH(int, category);
    QFETCH(QString, key);
    QFETCH(QStringList, texts);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);

    QuestionTexts boxes = toTexts(texts);
    // Compares both the message and the boxes as the check left them.
    QCOMPARE(checkQuestion(category, key, boxes), refusal);
    QCOMPARE(toList(boxes), after);
}

void TestQuestionCheck::accepted_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("first letters upper-cased, question mark added")
        << QStringList { "what is the capital of france", "paris", "london", "rome", "madrid" }
        << QStringList { "What is the capital of france?", "Paris", "London", "Rome", "Madrid" };
    QTest::newRow("no second question mark")
        << QStringList { "Why?", "A", "B", "C", "D" } << QStringList { "Why?", "A", "B", "C", "D" };
    // Tab and no-break space are not trimmed as blanks, so a tab question passes and becomes a tab
    // followed by a question mark.
    QTest::newRow("tab and no-break space are not blank: the files keep them")
        << QStringList { "\t", QString(QChar(0xA0)), "b", "c", "d" }
        << QStringList { "\t?", QString(QChar(0xA0)), "B", "C", "D" };
    // Only a letter in first place changes case: " madrid" keeps its lower case behind the space,
    // ÿ becomes Ÿ, µ stays as it is, and a quote is allowed once it is not the first character.
    QTest::newRow("leading space keeps the case; only the first character changes")
        << QStringList { "mcDonald's", " madrid", "ÿes", "µg", "say \"hi\"" }
        << QStringList { "McDonald's?", " madrid", "Ÿes", "µg", "Say \"hi\"" };
    // A star with other text passes as an answer, and a star alone passes as the question, gaining
    // only a question mark; é becomes É.
    QTest::newRow("marker-like texts that read back as typed") << QStringList { "*", "**", "* 2",
        "été", "€5" } << QStringList { "*?", "**", "* 2", "Été", "€5" };
}

void TestQuestionCheck::accepted()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, after);

    QuestionTexts boxes = toTexts(texts);
    // Category 9 and key 2 pass their checks, so only the boxes decide, and acceptance returns an
    // empty string.
    QCOMPARE(checkQuestion(9, "2", boxes), QString());
    QCOMPARE(toList(boxes), after);
}

void TestQuestionCheck::confirmation_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("lastLine");

    // Key 1 names answer box 1 and key 4 names box 4 in the last line.
    QTest::newRow("category 7, answer A") << 7 << "1"
                                          << "Questions 7"
                                          << "And the Answer Paris";
    QTest::newRow("category 12, answer D") << 12 << "4"
                                           << "Questions 12"
                                           << "And the Answer Rome";
}

void TestQuestionCheck::confirmation()
{
    QFETCH(int, category);
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, lastLine);

    const QuestionTexts texts = { "Which city?", "Paris", " London", "Madrid", "Rome" };
    // The title gives the category number without zero padding.
    QCOMPARE(confirmationTitle(category), title);
    // Lines are joined with \r, and a blank line follows the question and the answers; "Question=
    // " has a space after the sign but "Answer n=" does not, so the leading space of " London"
    // shows.
    QCOMPARE(confirmationText(texts, key),
        "Question= Which city?\r\rAnswer 1=Paris\rAnswer 2= "
        "London\rAnswer 3=Madrid\rAnswer 4=Rome\r\r"
            + lastLine);
}

QTEST_APPLESS_MAIN(TestQuestionCheck)
#include "tst_questioncheck.moc"
