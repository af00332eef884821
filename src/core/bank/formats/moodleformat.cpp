#include "core/bank/formats/importformats.h"
#include "core/bank/formats/importtext.h"

#include <QXmlStreamReader>

#include <cmath>

namespace quizora {

namespace {

    // A text of the quiz as written, with its format ("html", "plain_text", "markdown",
    // "moodle_auto_format").
    struct QuizText
    {
        QString text;
        QString format;
        bool file = false; // a <file> element goes with it: a picture or other attachment
    };

    // Why a question of another type than "multichoice" is not one the game can ask.
    QString typeProblem(QStringView type)
    {
        const std::pair<const char16_t *, const char *> kinds[] = {
            { u"truefalse", "is a true-false question" },
            { u"shortanswer", "is a short-answer question" },
            { u"numerical", "is a numerical question" },
            { u"matching", "is a matching question" },
            { u"essay", "is an essay question" },
            { u"description", "is a description, not a question" },
            { u"multianswer", "is an embedded-answers (cloze) question" },
        };
        for (const auto &[name, problem] : kinds) {
            if (type == QStringView(name)) return QLatin1String(problem);
        }
        return QStringLiteral("is a question of type \"%1\", not multiple choice").arg(type);
    }

    bool isFalse(QStringView value)
    {
        const QStringView trimmed = value.trimmed();
        return trimmed == u"0" || trimmed.compare(u"false", Qt::CaseInsensitive) == 0;
    }

    // Reads the element the reader stands on (<questiontext>, <answer>): its format, its <text>
    // and whether a <file> goes with it. Other children are passed over.
    QuizText readQuizText(QXmlStreamReader &reader, QString *fraction = nullptr)
    {
        QuizText text;
        text.format = reader.attributes().value(QLatin1String("format")).toString();
        if (fraction) *fraction = reader.attributes().value(QLatin1String("fraction")).toString();
        while (reader.readNextStartElement()) {
            if (reader.name() == u"text")
                text.text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (reader.name() == u"file")
                text.file = true, reader.skipCurrentElement();
            else
                reader.skipCurrentElement();
        }
        return text;
    }

    // The plain text of a quiz text; empty, with the item's problem, when it cannot be one.
    QString plainText(const QuizText &quiz, QLatin1String name, ImportItem &item)
    {
        if (!item.problem.isEmpty()) return {};
        if (quiz.text.size() > MaxImportTextLength) {
            item.problem = overlongText(name);
            return {};
        }
        const bool html = quiz.format.isEmpty() || quiz.format == u"html"
            || quiz.format == u"moodle_auto_format";
        if (quiz.file || quiz.text.contains(u"@@PLUGINFILE@@")
            || (html && htmlHasImage(quiz.text))) {
            item.problem
                = QStringLiteral("%1 needs an image, which the game cannot show").arg(name);
            return {};
        }
        if (quiz.format == u"markdown") return markdownToText(quiz.text);
        if (html) return htmlToText(quiz.text);
        return quiz.text.simplified();
    }

    void readQuestion(QXmlStreamReader &reader, ImportItem &item)
    {
        const QString type = reader.attributes().value(QLatin1String("type")).toString();
        if (type != u"multichoice") {
            item.problem = typeProblem(type);
            reader.skipCurrentElement();
            return;
        }
        QuizText question;
        QList<std::pair<QString, QuizText>> answers; // each with its fraction
        bool single = true;
        bool shuffled = true;
        while (reader.readNextStartElement()) {
            const QStringView name = reader.name();
            if (name == u"questiontext") {
                question = readQuizText(reader);
            } else if (name == u"answer") {
                QString fraction;
                QuizText answer = readQuizText(reader, &fraction);
                answers.append({ fraction, std::move(answer) });
            } else if (name == u"single") {
                single = !isFalse(reader.readElementText());
            } else if (name == u"shuffleanswers") {
                shuffled = !isFalse(reader.readElementText());
            } else {
                reader.skipCurrentElement();
            }
        }
        item.question = plainText(question, QLatin1String("the question"), item);
        if (!single && item.problem.isEmpty())
            item.problem = QStringLiteral("lets the player choose several answers, where the game "
                                          "has one right answer");
        for (const auto &[written, answer] : std::as_const(answers)) {
            bool ok = false;
            const double fraction = written.toDouble(&ok);
            if (!ok || !std::isfinite(fraction) || fraction < -100 || fraction > 100) {
                if (item.problem.isEmpty())
                    item.problem = QStringLiteral("gives an answer the fraction \"%1\", which is "
                                                  "not a number from -100 to 100")
                                       .arg(written);
            } else if (fraction > 0 && fraction < 100 && item.problem.isEmpty()) {
                item.problem = QStringLiteral("gives part marks for an answer, where the game has "
                                              "one right answer");
            }
            if (fraction == 100) item.right.append(int(item.choices.size()));
            item.choices.append(plainText(answer, QLatin1String("an answer"), item));
        }
        item.rightApart = shuffled;
    }

} // namespace

ImportFile parseMoodleXml(QByteArrayView xml)
{
    ImportFile file;
    // The reader takes the bytes where they are, and their encoding from the XML declaration.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), xml.size()));
    if (!reader.readNextStartElement() || reader.name() != u"quiz") {
        file.error = reader.hasError()
            ? QStringLiteral("is not valid XML: %1 on line %2")
                  .arg(reader.errorString())
                  .arg(reader.lineNumber())
            : QStringLiteral("is not a Moodle XML quiz: it does not start with <quiz>");
        return file;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() != u"question") {
            reader.skipCurrentElement();
            continue;
        }
        const qint64 line = reader.lineNumber();
        if (reader.attributes().value(QLatin1String("type")) == u"category") {
            reader.skipCurrentElement();
            continue;
        }
        ImportItem item;
        item.line = line;
        readQuestion(reader, item);
        file.items.append(std::move(item));
    }
    if (reader.hasError()) {
        file.error = QStringLiteral("is not valid XML: %1 on line %2")
                         .arg(reader.errorString())
                         .arg(reader.lineNumber());
        file.items.clear();
    }
    return file;
}

} // namespace quizora
