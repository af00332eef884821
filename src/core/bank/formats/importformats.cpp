#include "core/bank/formats/importformats.h"

#include "core/bank/cp1252.h"
#include "core/bank/formats/importtext.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace quizora {

namespace {

    struct FormatName
    {
        ImportFormat format;
        const char *name;
    };

    constexpr FormatName FormatNames[] = {
        { ImportFormat::Aiken, "aiken" },
        { ImportFormat::Gift, "gift" },
        { ImportFormat::OpenTdb, "opentdb" },
        { ImportFormat::OpenTriviaQa, "otqa" },
        { ImportFormat::Csv, "csv" },
    };

    // "A) text" or "A. text": the letter's index and the text, or -1.
    int choiceLetter(QStringView line, QStringView *text)
    {
        if (line.size() < 2 || line[0] < u'A' || line[0] > u'Z') return -1;
        if (line[1] != u')' && line[1] != u'.') return -1;
        if (line.size() > 2 && !line[2].isSpace()) return -1;
        *text = line.sliced(2).trimmed();
        return line[0].unicode() - u'A';
    }

    // "ANSWER: B": true, with what follows the colon.
    bool answerLine(QStringView line, QStringView *letter)
    {
        if (!line.startsWith(u"ANSWER", Qt::CaseInsensitive)) return false;
        const QStringView rest = line.sliced(6).trimmed();
        if (!rest.startsWith(u':')) return false;
        *letter = rest.sliced(1).trimmed();
        return true;
    }

} // namespace

QString importFormatName(ImportFormat format)
{
    for (const FormatName &entry : FormatNames) {
        if (entry.format == format) return QLatin1String(entry.name);
    }
    return {};
}

std::optional<ImportFormat> importFormatNamed(const QString &name)
{
    for (const FormatName &entry : FormatNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.format;
    }
    return std::nullopt;
}

std::optional<ImportFormat> detectImportFormat(const QString &fileName, QByteArrayView content)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("json")) return ImportFormat::OpenTdb;
    if (const auto named = importFormatNamed(suffix)) return named;

    const QString text
        = decodeImportText(content.first(std::min<qsizetype>(content.size(), 65536)));
    const QStringView start = QStringView(text).trimmed();
    if (start.startsWith(u'{') || start.startsWith(u'[')) return ImportFormat::OpenTdb;
    bool gift = false;
    bool firstLine = true;
    for (const QStringView line : TextLines(text)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        if (firstLine) {
            firstLine = false;
            QString header = trimmed.toString().toLower();
            header.remove(u' ').remove(u'"');
            if (header.startsWith(QLatin1String("question,")) && header.contains(u"answer"))
                return ImportFormat::Csv;
        }
        if (trimmed.startsWith(u"#Q")) return ImportFormat::OpenTriviaQa;
        QStringView letter;
        if (answerLine(trimmed, &letter)) return ImportFormat::Aiken;
        if (trimmed.contains(u'{') || trimmed.startsWith(u'~') || trimmed.startsWith(u'='))
            gift = true;
    }
    if (gift) return ImportFormat::Gift;
    return std::nullopt;
}

QString decodeImportText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return fromCp1252(bytes);
    return text;
}

QString decodeHtmlText(const QString &html, const HtmlToText &htmlToText)
{
    const auto whole
        = [&] { return htmlToText ? htmlToText(html).simplified() : html.simplified(); };
    if (html.contains(u'<')) return whole();
    QString text;
    text.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        const qsizetype semicolon = c == u'&' ? html.indexOf(u';', i + 1) : -1;
        if (semicolon < 0 || semicolon - i > 12) {
            text += c;
            continue;
        }
        const QStringView name = QStringView(html).sliced(i + 1, semicolon - i - 1);
        char32_t decoded = 0;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint value = name.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && value > 0 && value <= 0x10FFFF) decoded = value;
        } else if (name == u"amp") {
            decoded = u'&';
        } else if (name == u"lt") {
            decoded = u'<';
        } else if (name == u"gt") {
            decoded = u'>';
        } else if (name == u"quot") {
            decoded = u'"';
        } else if (name == u"apos") {
            decoded = u'\'';
        } else if (htmlToText) {
            return whole();
        }
        if (decoded == 0) {
            text += c;
            continue;
        }
        text += QString::fromUcs4(&decoded, 1);
        i = semicolon;
    }
    return text.simplified();
}

ImportFile parseAiken(const QString &text)
{
    ImportFile file;
    ImportItem item;
    bool open = false; // an item is being read
    bool answered = false;
    const auto finish = [&] {
        if (!open) return;
        if (!answered && item.problem.isEmpty())
            item.problem = QStringLiteral("has no \"ANSWER:\" line");
        file.items.append(item);
        open = false;
    };
    qint64 number = 0;
    for (const QStringView raw : TextLines(text)) {
        ++number;
        const QStringView line = raw.trimmed();
        if (line.isEmpty()) {
            finish();
            continue;
        }
        if (!open) {
            item = ImportItem();
            open = true;
            item.line = number;
            item.question = line.toString();
            answered = false;
            continue;
        }
        QStringView rest;
        if (answerLine(line, &rest)) {
            const int index = rest.size() == 1 ? rest[0].toUpper().unicode() - u'A' : -1;
            if (item.choices.isEmpty() && item.problem.isEmpty())
                item.problem = QStringLiteral("has no choices");
            else if ((index < 0 || index >= item.choices.size()) && item.problem.isEmpty())
                item.problem
                    = QStringLiteral("its answer \"%1\" names none of its choices").arg(rest);
            else if (index >= 0 && index < item.choices.size())
                item.right = { index };
            answered = true;
            finish();
            continue;
        }
        const int letter = choiceLetter(line, &rest);
        if (letter >= 0) {
            if (letter != item.choices.size() && item.problem.isEmpty())
                item.problem = QStringLiteral("its choices are not lettered A, B, C, D in order");
            item.choices.append(rest.toString());
        } else if (item.choices.isEmpty()) {
            // A question over several lines, which some files have.
            item.question += QLatin1Char(' ') + line.toString();
        } else if (item.problem.isEmpty()) {
            item.problem = QStringLiteral("line %1 is neither a choice nor the \"ANSWER:\" line")
                               .arg(number);
        }
    }
    finish();
    return file;
}

ImportFile parseOpenTriviaQa(const QString &text)
{
    ImportFile file;
    ImportItem item;
    bool open = false; // an item is being read
    QString rightAnswer;
    bool hasRight = false;
    bool inQuestion = false;
    const auto finish = [&] {
        if (!open) return;
        if (item.problem.isEmpty()) {
            if (!hasRight) {
                item.problem = QStringLiteral("has no right answer (a line starting with ^)");
            } else {
                for (int i = 0; i < item.choices.size(); ++i) {
                    if (item.choices[i] == rightAnswer) item.right.append(i);
                }
                // Some files spell the right answer in another case than its choice.
                for (int i = 0; item.right.isEmpty() && i < item.choices.size(); ++i) {
                    if (item.choices[i].compare(rightAnswer, Qt::CaseInsensitive) == 0)
                        item.right.append(i);
                }
                if (item.right.isEmpty())
                    item.problem = QStringLiteral("its right answer \"%1\" is none of its choices")
                                       .arg(rightAnswer);
            }
        }
        file.items.append(item);
        open = false;
    };
    qint64 number = 0;
    for (const QStringView raw : TextLines(text)) {
        ++number;
        const QStringView line = raw.trimmed();
        if (line.startsWith(u"#Q")) {
            finish();
            item = ImportItem();
            open = true;
            item.line = number;
            item.question = line.sliced(2).trimmed().toString();
            hasRight = false;
            inQuestion = true;
            continue;
        }
        if (!open || line.isEmpty()) continue;
        if (line.startsWith(u'^')) {
            rightAnswer = line.sliced(1).trimmed().toString();
            hasRight = true;
            inQuestion = false;
        } else if (inQuestion) {
            item.question += QLatin1Char(' ') + line.toString();
        } else if (line[0] >= u'A' && line[0] <= u'Z' && (line.size() == 1 || line[1].isSpace())) {
            if (line[0].unicode() - u'A' != item.choices.size() && item.problem.isEmpty())
                item.problem = QStringLiteral("its choices are not lettered A, B, C, D in order");
            item.choices.append(line.sliced(1).trimmed().toString());
        } else if (item.problem.isEmpty()) {
            item.problem
                = QStringLiteral("line %1 is neither a choice nor a right answer").arg(number);
        }
    }
    finish();
    return file;
}

ImportFile parseImportFile(ImportFormat format, QByteArrayView bytes, const HtmlToText &htmlToText)
{
    switch (format) {
    case ImportFormat::Aiken:
        return parseAiken(decodeImportText(bytes));
    case ImportFormat::Gift:
        return parseGift(decodeImportText(bytes), htmlToText);
    case ImportFormat::OpenTdb:
        return parseOpenTdb(bytes, htmlToText);
    case ImportFormat::OpenTriviaQa:
        return parseOpenTriviaQa(decodeImportText(bytes));
    case ImportFormat::Csv:
        return parseCsv(bytes);
    }
    return {};
}

} // namespace quizora
