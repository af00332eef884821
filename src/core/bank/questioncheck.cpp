#include "core/bank/questioncheck.h"

#include "core/bank/cp1252.h"
#include "core/bank/numbertext.h"

#include <QStringList>

namespace quizora {

namespace {

    const QString InvalidCharacter = QStringLiteral("Invalid Character in BOX:");

    // Any character the toolkit may use for a line break: the category files' readers end a field
    // at CR or LF, and a text box hands paragraph and line separators over as well.
    bool isLineBreak(QChar c)
    {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    }

    QStringView withoutOuterSpaces(QStringView text)
    {
        // Readers drop spaces around a field, and only spaces.
        qsizetype begin = 0;
        qsizetype end = text.size();
        while (begin < end && text[begin] == QLatin1Char(' '))
            ++begin;
        while (end > begin && text[end - 1] == QLatin1Char(' '))
            --end;
        return text.sliced(begin, end - begin);
    }

    // Why box `box` cannot be stored so that it reads back as typed; empty when it can.
    QString boxRefusal(int box, const QString &text)
    {
        const QString name = boxName(box);
        for (const QChar c : text) {
            if (c == QLatin1Char(',') || isLineBreak(c))
                return InvalidCharacter + name + QStringLiteral("\rNo commas or Enter characters");
        }
        if (withoutOuterSpaces(text).startsWith(QLatin1Char('"')))
            return InvalidCharacter + name
                + QStringLiteral("\rNo text may start with a double quote");
        if (box > 0 && withoutOuterSpaces(text) == QLatin1String("*"))
            return QStringLiteral("Invalid Answer in BOX:") + name
                + QStringLiteral("\rAn answer cannot be a single *");
        if (!isCp1252(text))
            return InvalidCharacter + name
                + QStringLiteral("\rOnly letters from the Western European character set can be "
                                 "stored");
        return {};
    }

    QString withCapitalFirst(const QString &text)
    {
        if (text.isEmpty()) return text;
        const QChar upper = text[0].toUpper();
        // A capital the files cannot hold (the micro sign's is Greek) leaves the letter as typed.
        if (upper == text[0] || cp1252Byte(upper.unicode()) < 0) return text;
        QString capital = text;
        capital[0] = upper;
        return capital;
    }

} // namespace

QString boxName(int box)
{
    return box == 0 ? QStringLiteral("Question Box") : QString(QChar(64 + box));
}

QString checkQuestion(int category, const QString &answerKey, QuestionTexts &texts)
{
    if (category == 0) return QStringLiteral("Select a Questions category!!");
    if (answerKey == QLatin1String("0")) return QStringLiteral("Select An Answer!!");
    // A text of spaces only reads back empty, so it is refused as an empty one is.
    const auto blank = [&](int box) { return withoutOuterSpaces(texts[box]).isEmpty(); };
    if (blank(0)) return QStringLiteral("Please Enter A Question");
    for (int i = 1; i <= 4; ++i) {
        if (blank(i)) return QStringLiteral("Please Fill In Answer Box:") + boxName(i);
    }
    for (int i = 0; i <= 4; ++i) {
        const QString refusal = boxRefusal(i, texts[i]);
        if (!refusal.isEmpty()) return refusal;
        texts[i] = withCapitalFirst(texts[i]);
    }
    if (!texts[0].endsWith(QLatin1Char('?'))) texts[0] += QLatin1Char('?');
    return {};
}

QString confirmationTitle(int category)
{
    return QStringLiteral("Questions") + spacedNumber(category);
}

QString confirmationText(const QuestionTexts &texts, const QString &answerKey)
{
    const QStringList lines = {
        QStringLiteral("Question= ") + texts[0],
        QString(),
        QStringLiteral("Answer 1=") + texts[1],
        QStringLiteral("Answer 2=") + texts[2],
        QStringLiteral("Answer 3=") + texts[3],
        QStringLiteral("Answer 4=") + texts[4],
        QString(),
        QStringLiteral("And the Answer ") + texts.at(answerKey.toInt()),
    };
    return lines.join(QLatin1Char('\r'));
}

} // namespace quizora
