/*
 * Reads GIFT quiz text into import items, marking each item that is not a plain multiple-choice
 * question with the reason in item.problem. parseGift cuts the text into items at blank lines and
 * $CATEGORY lines, skipping "//" lines, and passes each item's lines to readItem through GiftText.
 * GiftText resolves backslash escapes but remembers which characters were escaped, so every syntax
 * test in readItem matches only unescaped characters. readItem either fills the question, the
 * choices and the right indexes, or stops at the first reason the item cannot be used. A format
 * tag on the question decides how the question and its answers become plain text.
 */
#include "core/bank/formats/importformats.h"
#include "core/bank/formats/importtext.h"

#include <utility>

#include <cmath>
#include <vector>

namespace quizora {

namespace {

    // An item's text with its escapes resolved: each character, and whether it was escaped, so
    // that the syntax looks only at characters that were not.
    class GiftText
    {
    public:
        // Builds two parallel arrays of equal length, one entry per character after escapes. A
        // backslash before a listed character yields that character marked escaped, and "\n"
        // yields a newline marked escaped. Any other backslash, including one at the very end, is
        // kept as an escaped backslash and the next character is read normally, so "\q" gives an
        // escaped "\" then a plain "q".
        explicit GiftText(QStringView raw)
        {
            m_chars.reserve(raw.size());
            for (qsizetype i = 0; i < raw.size(); ++i) {
                const QChar c = raw[i];
                if (c == u'\\' && i + 1 < raw.size()) {
                    const QChar next = raw[i + 1];
                    // "\\%" is not in GIFT's list, but keeps a leading "%" from reading as a
                    // weight.
                    if (QStringView(u"~=#{}:\\%").contains(next)) {
                        push(next, true);
                        ++i;
                        continue;
                    }
                    if (next == u'n') {
                        push(QLatin1Char('\n'), true);
                        ++i;
                        continue;
                    }
                }
                push(c, c == u'\\');
            }
        }

        qsizetype size() const { return m_chars.size(); }
        // Callers must pass i below size(), as nothing here checks it.
        bool isSyntax(qsizetype i, QChar c) const { return m_chars[i] == c && !m_escaped[i]; }
        bool isSpace(qsizetype i) const { return !m_escaped[i] && m_chars[i].isSpace(); }

        // The first unescaped `what` in [from, to), or -1.
        qsizetype find(QStringView what, qsizetype from, qsizetype to = -1) const
        {
            if (to < 0) to = size();
            // The whole of `what` must lie inside [from, to), so find(u"::", pos, pos + 2) can
            // match only at pos itself.
            for (qsizetype i = from; i + what.size() <= to; ++i) {
                bool match = true;
                for (qsizetype k = 0; match && k < what.size(); ++k)
                    match = isSyntax(i + k, what[k]);
                if (match) return i;
            }
            return -1;
        }

        // The text of [from, to) without the spaces at its ends, its lines joined by one space.
        QString plain(qsizetype from, qsizetype to) const
        {
            QString text;
            text.reserve(to - from);
            for (qsizetype i = from; i < to; ++i) {
                // Only unescaped CR and LF are line ends; an escaped "\n" stays in the text as a
                // newline.
                const bool lineEnd = !m_escaped[i] && (m_chars[i] == u'\n' || m_chars[i] == u'\r');
                if (!lineEnd) {
                    text += m_chars[i];
                    continue;
                }
                // At a line end the spaces and tabs before it are dropped and one space stands for
                // the break. Unescaped white space after it is skipped, so "a \r\n  b" becomes "a
                // b".
                while (text.endsWith(u' ') || text.endsWith(u'\t'))
                    text.chop(1);
                text += QLatin1Char(' ');
                while (i + 1 < to && isSpace(i + 1))
                    ++i;
            }
            return text.trimmed();
        }

    private:
        void push(QChar c, bool escaped)
        {
            m_chars += c;
            m_escaped.push_back(escaped);
        }

        // The characters after escape resolution; m_escaped holds one flag per entry.
        QString m_chars;
        std::vector<bool> m_escaped;
    };

    // The longest item read: room for a question, its answers and their feedback. A longer
    // one is not a question the game could ask, and is passed over unread.
    constexpr qsizetype MaxItemLength = 8 * MaxImportTextLength;

    enum class TextFormat { Plain, Html, Markdown };

    // Takes a "[html]"-style format tag off the front of a text.
    TextFormat takeFormatTag(QString &text)
    {
        // Tags are compared without case, and only the first one found is taken. "[moodle]" and
        // "[plain]" leave the text as it is, as does having no tag.
        const std::pair<QLatin1String, TextFormat> tags[] = {
            { QLatin1String("[html]"), TextFormat::Html },
            { QLatin1String("[moodle]"), TextFormat::Plain },
            { QLatin1String("[plain]"), TextFormat::Plain },
            { QLatin1String("[markdown]"), TextFormat::Markdown },
        };
        for (const auto &[tag, format] : tags) {
            if (text.startsWith(tag, Qt::CaseInsensitive)) {
                text = text.sliced(tag.size()).trimmed();
                return format;
            }
        }
        return TextFormat::Plain;
    }

    QString formatted(const QString &text, TextFormat format)
    {
        if (format == TextFormat::Html) return htmlToText(text);
        if (format == TextFormat::Markdown) return markdownToText(text);
        return text;
    }

    // The kind of item a brace block holds when it is not a multiple-choice question.
    QString trueFalse(QStringView block)
    {
        // Only the text before the first "#", its feedback, counts, so "{TRUE#Right!}" and "{ f }"
        // are true-false, while "{T or F}" is not.
        const qsizetype feedback = block.indexOf(u'#');
        const QStringView answer = (feedback < 0 ? block : block.first(feedback)).trimmed();
        for (const char16_t *word : { u"T", u"F", u"TRUE", u"FALSE" }) {
            if (answer.compare(QStringView(word), Qt::CaseInsensitive) == 0)
                return QStringLiteral("is a true-false question");
        }
        return {};
    }

    void readItem(const GiftText &gift, ImportItem &item)
    {
        // Skips leading unescaped white space, so the title check and the question both start at
        // the first real character.
        qsizetype pos = 0;
        while (pos < gift.size() && gift.isSpace(pos))
            ++pos;
        // An optional "::title::" before the question is skipped, and its text is not kept.
        if (gift.find(u"::", pos, pos + 2) == pos) {
            const qsizetype end = gift.find(u"::", pos + 2);
            if (end < 0) {
                item.problem = QStringLiteral("its title is not closed with \"::\"");
                return;
            }
            pos = end + 2;
        }
        // The first unescaped "{" starts the answers and the first unescaped "}" after it ends
        // them, so an answer holds a brace only when it is escaped.
        const qsizetype open = gift.find(u"{", pos);
        if (open < 0) {
            item.problem
                = QStringLiteral("has no answers in braces (a description, not a question)");
            return;
        }
        const qsizetype close = gift.find(u"}", open + 1);
        if (close < 0) {
            item.problem = QStringLiteral("its answers are not closed with \"}\"");
            return;
        }
        // The limit is measured on the raw characters between the title and the brace, before
        // lines are joined and the ends trimmed.
        if (open - pos > MaxImportTextLength) {
            item.problem = overlongText(QLatin1String("the question"));
            return;
        }
        item.question = gift.plain(pos, open);
        // The tag comes off before the checks below. The question is converted by its format only
        // once the item is accepted.
        const TextFormat format = takeFormatTag(item.question);
        // Any non-space text after "}", as in "The {~cat =dog} barked.", marks a fill-in-the-blank
        // item.
        if (!gift.plain(close + 1, gift.size()).isEmpty()) {
            item.problem = QStringLiteral("is a missing-word question (text follows its answers)");
            return;
        }

        // Covers "{}" and braces that hold only white space.
        const QString block = gift.plain(open + 1, close);
        if (block.isEmpty()) {
            item.problem = QStringLiteral("is an essay question");
            return;
        }
        if (const QString kind = trueFalse(block); !kind.isEmpty()) {
            item.problem = kind;
            return;
        }
        qsizetype first = open + 1;
        while (first < close && gift.isSpace(first))
            ++first;
        // A block opening with "#", as in "{#1.5:0.1}", holds a number, not choices.
        if (gift.isSyntax(first, u'#')) {
            item.problem = QStringLiteral("is a numerical question");
            return;
        }
        // Everything from "####" to "}" is general feedback and is not read as answers.
        const qsizetype generalFeedback = gift.find(u"####", open + 1, close);
        const qsizetype end = generalFeedback >= 0 ? generalFeedback : close;
        // A block that does not open with a marker, such as "{Paris}", is refused rather than
        // guessed at.
        if (first < end && !gift.isSyntax(first, u'=') && !gift.isSyntax(first, u'~')) {
            item.problem = QStringLiteral("its answers do not start with \"=\" or \"~\"");
            return;
        }

        bool anyWrong = false;
        bool arrow = false; // a matching question pairs its answers with "->"
        // Each answer runs from its "=" or "~" to the next unescaped marker or the end. "=Paris
        // ~Lyon ~Nice" gives three answers, and only the first is marked.
        for (qsizetype start = first; start < end;) {
            qsizetype next = start + 1;
            while (next < end && !gift.isSyntax(next, u'=') && !gift.isSyntax(next, u'~'))
                ++next;
            const bool marked = gift.isSyntax(start, u'=');
            qsizetype textEnd = gift.find(u"#", start + 1, next); // feedback is dropped
            if (textEnd < 0) textEnd = next;
            // "->" is looked for only in the answer text, before its feedback.
            arrow = arrow || gift.find(u"->", start + 1, textEnd) >= 0;
            qsizetype textStart = start + 1;
            while (textStart < textEnd && gift.isSpace(textStart))
                ++textStart;
            // An optional "%n%" weight overrides the marker: "~%100%Paris" makes a "~" answer
            // right, and "=%-50%Paris" makes a "=" answer not right. A weight that does not parse,
            // or a "%" with no second "%" within 32 characters, is left in the answer text.
            double weight = marked ? 100 : 0;
            if (textStart < textEnd && gift.isSyntax(textStart, u'%')) {
                const qsizetype percent = gift.find(u"%", textStart + 1, textEnd);
                bool ok = false;
                const QString written = percent > 0 && percent - textStart < 32
                    ? gift.plain(textStart + 1, percent)
                    : QString();
                const double value = written.toDouble(&ok);
                // A weight that parses must be finite and within -100 to 100; "%150%" stops the
                // whole item.
                if (ok && !(std::isfinite(value) && value >= -100 && value <= 100)) {
                    item.problem
                        = QStringLiteral("gives an answer the weight %1%, outside -100% to 100%")
                              .arg(written);
                    return;
                }
                if (ok) {
                    weight = value;
                    textStart = percent + 1;
                }
            }
            if (textEnd - textStart > MaxImportTextLength) {
                item.problem = overlongText(QLatin1String("an answer"));
                return;
            }
            QString text = gift.plain(textStart, textEnd);
            // Weights strictly between 0 and 100 stop the item. A weight of 0 or below gives a
            // wrong choice, and exactly 100 a right one.
            if (weight > 0 && weight < 100) {
                item.problem
                    = QStringLiteral("gives part marks for an answer, where the game has one "
                                     "right answer");
                return;
            }
            text = formatted(text, format);
            // The index is the choice's position before it is appended. anyWrong follows the "~"
            // marker, not the weight.
            if (weight == 100) item.right.append(int(item.choices.size()));
            anyWrong = anyWrong || !marked;
            item.choices.append(text);
            start = next;
        }
        // With no "~" answer, every answer was "=", as in a short-answer question or, with "->", a
        // matching one.
        if (!anyWrong) {
            item.problem = arrow ? QStringLiteral("is a matching question")
                                 : QStringLiteral("is a short-answer question");
            return;
        }
        // Only an accepted item has its question converted from its format; refused items keep the
        // joined plain text.
        item.question = formatted(item.question, format);
        item.rightApart = true;
    }

} // namespace

ImportFile parseGift(QStringView text)
{
    ImportFile file;
    QString itemText;
    // 0 means no item is open. Line numbers count from 1, so an open item always has a non-zero
    // one.
    qint64 itemLine = 0;
    bool overlong = false;
    // Appends the open item, if any, and resets the state for the next one. An overlong item gets
    // its problem here without being read.
    const auto finish = [&] {
        if (itemLine == 0) return;
        ImportItem item;
        item.line = itemLine;
        if (overlong)
            item.problem = QStringLiteral("is longer than %1 characters, more than a question "
                                          "and its answers can be")
                               .arg(MaxItemLength);
        else
            readItem(GiftText(itemText), item);
        file.items.append(item);
        itemText.clear();
        itemLine = 0;
        overlong = false;
    };
    qint64 number = 0;
    for (const QStringView line : TextLines(text)) {
        ++number;
        const QStringView trimmed = line.trimmed();
        // "//" comment lines are dropped without ending the item around them.
        if (trimmed.startsWith(u"//")) continue;
        // A blank line or a $CATEGORY line ends the item, and the category line itself is not an
        // item.
        if (trimmed.isEmpty() || trimmed.startsWith(u"$CATEGORY", Qt::CaseInsensitive)) {
            finish();
            continue;
        }
        if (itemLine == 0) itemLine = number;
        // Once the text plus the next line would reach MaxItemLength, the collected text is
        // dropped and the item's remaining lines are skipped. The text held stays bounded, and one
        // item with a problem is still reported at its first line.
        overlong = overlong || itemText.size() + line.size() >= MaxItemLength;
        if (overlong) {
            itemText.clear();
            continue;
        }
        // Lines are kept untrimmed and joined by "\n", which GiftText::plain turns into single
        // spaces.
        itemText += line;
        itemText += QLatin1Char('\n');
    }
    // The last item need not be followed by a blank line.
    finish();
    return file;
}

} // namespace quizora
