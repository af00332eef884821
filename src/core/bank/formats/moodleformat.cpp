#include "core/bank/formats/importformats.h"
#include "core/bank/formats/importtext.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace quizora {

namespace {

    // A text of the quiz as written, with its format ("html", "plain_text", "markdown",
    // "moodle_auto_format").
    struct QuizText
    {
        QByteArray text; // UTF-8
        bool overlong = false; // longer than any text the game holds; not kept
        QByteArray format;
        QByteArray fraction; // of an answer
        bool file = false; // a <file> element goes with it: a picture or other attachment
    };

    // Why a question of another type than "multichoice" is not one the game can ask.
    QString typeProblem(const QByteArray &type)
    {
        const std::pair<const char *, const char *> kinds[] = {
            { "truefalse", "is a true-false question" },
            { "shortanswer", "is a short-answer question" },
            { "numerical", "is a numerical question" },
            { "matching", "is a matching question" },
            { "essay", "is an essay question" },
            { "description", "is a description, not a question" },
            { "multianswer", "is an embedded-answers (cloze) question" },
        };
        for (const auto &[name, problem] : kinds) {
            if (type == name) return QLatin1String(problem);
        }
        return QStringLiteral("is a question of type \"%1\", not multiple choice")
            .arg(QString::fromUtf8(type));
    }

    bool isFalse(QByteArrayView value)
    {
        const QByteArrayView trimmed = value.trimmed();
        return trimmed == "0" || trimmed.compare("false", Qt::CaseInsensitive) == 0;
    }

    // The plain text of a quiz text; empty, with the item's problem, when it cannot be one.
    QString plainText(const QuizText &quiz, QLatin1String name, ImportItem &item)
    {
        if (!item.problem.isEmpty()) return {};
        const QString text = QString::fromUtf8(quiz.text);
        if (quiz.overlong || text.size() > MaxImportTextLength) {
            item.problem = overlongText(name);
            return {};
        }
        const bool html
            = quiz.format.isEmpty() || quiz.format == "html" || quiz.format == "moodle_auto_format";
        if (quiz.file || text.contains(u"@@PLUGINFILE@@") || (html && htmlHasImage(text))) {
            item.problem
                = QStringLiteral("%1 needs an image, which the game cannot show").arg(name);
            return {};
        }
        if (quiz.format == "markdown") return markdownToText(text);
        if (html) return htmlToText(text);
        return text.simplified();
    }

    // One <question> as read so far.
    struct Question
    {
        qint64 line = 0;
        QByteArray type;
        QuizText question;
        QList<QuizText> answers;
        QByteArray single = "true";
        QByteArray shuffle = "1";
    };

    ImportItem itemOf(const Question &question)
    {
        ImportItem item;
        item.line = question.line;
        if (question.type != "multichoice") {
            item.problem = typeProblem(question.type);
            return item;
        }
        item.question = plainText(question.question, QLatin1String("the question"), item);
        if (isFalse(question.single) && item.problem.isEmpty())
            item.problem = QStringLiteral("lets the player choose several answers, where the game "
                                          "has one right answer");
        for (const QuizText &answer : question.answers) {
            bool ok = false;
            const double fraction = answer.fraction.toDouble(&ok);
            if (!ok || !std::isfinite(fraction) || fraction < -100 || fraction > 100) {
                if (item.problem.isEmpty())
                    item.problem = QStringLiteral("gives an answer the fraction \"%1\", which is "
                                                  "not a number from -100 to 100")
                                       .arg(QString::fromUtf8(answer.fraction));
            } else if (fraction > 0 && fraction < 100 && item.problem.isEmpty()) {
                item.problem = QStringLiteral("gives part marks for an answer, where the game has "
                                              "one right answer");
            }
            if (fraction == 100) item.right.append(int(item.choices.size()));
            item.choices.append(plainText(answer, QLatin1String("an answer"), item));
        }
        item.rightApart = !isFalse(question.shuffle);
        return item;
    }

    // Follows libxml2's events through <quiz>, <question>, its texts and answers; everything
    // else is passed over. Only the texts that are kept are gathered, each up to a bound.
    class MoodleReader
    {
    public:
        xmlParserCtxtPtr context = nullptr;
        ImportFile file;

        static void onStart(void *self, const xmlChar *name, const xmlChar *, const xmlChar *, int,
            const xmlChar **, int attributeCount, int, const xmlChar **attributes)
        {
            static_cast<MoodleReader *>(self)->start(
                reinterpret_cast<const char *>(name), attributeCount, attributes);
        }
        static void onEnd(void *self, const xmlChar *, const xmlChar *, const xmlChar *)
        {
            static_cast<MoodleReader *>(self)->end();
        }
        static void onText(void *self, const xmlChar *text, int length)
        {
            static_cast<MoodleReader *>(self)->take(reinterpret_cast<const char *>(text), length);
        }

    private:
        enum class Place {
            Elsewhere,
            Quiz,
            Question,
            QuestionText, // <questiontext>
            Answer, // <answer>
            Text, // the <text> of a question text or answer
            Single, // <single>
            Shuffle, // <shuffleanswers>
        };

        // An attribute's value; libxml2 gives each as name, prefix, URI, value, value end.
        static QByteArray attribute(int count, const xmlChar **attributes, const char *name)
        {
            for (int i = 0; i < count; ++i) {
                const xmlChar **entry = attributes + 5 * i;
                if (std::strcmp(reinterpret_cast<const char *>(entry[0]), name) == 0)
                    return QByteArray(
                        reinterpret_cast<const char *>(entry[3]), qsizetype(entry[4] - entry[3]));
            }
            return {};
        }

        Place parent() const
        {
            if (m_depth == 0 || m_depth > qsizetype(std::size(m_places))) return Place::Elsewhere;
            return m_places[m_depth - 1];
        }

        void start(const char *name, int count, const xmlChar **attributes)
        {
            Place place = Place::Elsewhere;
            const Place above = parent();
            if (m_depth == 0) {
                if (std::strcmp(name, "quiz") != 0) {
                    file.error
                        = QStringLiteral("is not a Moodle XML quiz: it does not start with <quiz>");
                    xmlStopParser(context);
                }
                place = Place::Quiz;
            } else if (above == Place::Quiz && std::strcmp(name, "question") == 0) {
                place = Place::Question;
                m_question = Question();
                m_question.line = xmlSAX2GetLineNumber(context);
                m_question.type = attribute(count, attributes, "type");
            } else if (above == Place::Question && std::strcmp(name, "questiontext") == 0) {
                place = Place::QuestionText;
                m_question.question.format = attribute(count, attributes, "format");
                m_text = &m_question.question;
            } else if (above == Place::Question && std::strcmp(name, "answer") == 0) {
                place = Place::Answer;
                QuizText answer;
                answer.format = attribute(count, attributes, "format");
                answer.fraction = attribute(count, attributes, "fraction");
                m_question.answers.append(std::move(answer));
                m_text = &m_question.answers.last();
            } else if (above == Place::Question && std::strcmp(name, "single") == 0) {
                place = Place::Single;
                m_question.single.clear();
            } else if (above == Place::Question && std::strcmp(name, "shuffleanswers") == 0) {
                place = Place::Shuffle;
                m_question.shuffle.clear();
            } else if ((above == Place::QuestionText || above == Place::Answer)
                && std::strcmp(name, "text") == 0) {
                place = Place::Text;
            } else if ((above == Place::QuestionText || above == Place::Answer)
                && std::strcmp(name, "file") == 0) {
                m_text->file = true;
            }
            // Deeper than any element read here, only the depth needs counting.
            if (m_depth < qsizetype(std::size(m_places))) m_places[m_depth] = place;
            ++m_depth;
        }

        void end()
        {
            --m_depth;
            if (m_depth < qsizetype(std::size(m_places)) && m_places[m_depth] == Place::Question
                && m_question.type != "category")
                file.items.append(itemOf(m_question));
        }

        void take(const char *text, int length)
        {
            const Place place = parent();
            QByteArray *into = nullptr;
            if (place == Place::Text && !m_text->overlong) into = &m_text->text;
            if (place == Place::Single) into = &m_question.single;
            if (place == Place::Shuffle) into = &m_question.shuffle;
            if (!into) return;
            // UTF-8 takes at most three bytes for each UTF-16 unit of a text.
            if (into->size() + length > 3 * MaxImportTextLength && into == &m_text->text) {
                m_text->overlong = true;
                m_text->text.clear();
                return;
            }
            if (into->size() + length > 64 && into != &m_text->text) return;
            into->append(text, length);
        }

        Place m_places[4] {};
        qsizetype m_depth = 0;
        Question m_question;
        QuizText *m_text = nullptr;
    };

} // namespace

ImportFile parseMoodleXml(QByteArrayView xml)
{
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = MoodleReader::onStart;
    handler.endElementNs = MoodleReader::onEnd;
    handler.characters = MoodleReader::onText;
    handler.cdataBlock = MoodleReader::onText;
    // Errors are told through the context, not printed.
    handler.serror = [](void *, xmlErrorPtr) {};

    if (xml.size() > INT_MAX) return { {}, QStringLiteral("is too large to be read as XML") };
    MoodleReader reader;
    // An exported question takes about a kilobyte.
    reader.file.items.reserve(xml.size() / 1024);
    // The parser reads the bytes a piece at a time, as from a file, and lets go of what it has
    // read: given them as one block, it would first copy them all.
    QByteArrayView unread = xml;
    const auto read = [](void *from, char *into, int room) {
        auto *bytes = static_cast<QByteArrayView *>(from);
        const qsizetype size = std::min<qsizetype>(room, bytes->size());
        std::memcpy(into, bytes->data(), size_t(size));
        *bytes = bytes->sliced(size);
        return int(size);
    };
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(
        xmlCreateIOParserCtxt(&handler, &reader, read, nullptr, &unread, XML_CHAR_ENCODING_NONE),
        xmlFreeParserCtxt);
    if (!context) return { {}, QStringLiteral("cannot be read: out of memory") };
    reader.context = context.get();
    // No network, no entities from outside the file, no document type to load.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    xmlParseDocument(context.get());
    // A document type with entity declarations makes the parser build a document of its own to
    // hold them, which freeing the context leaves behind.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    if (!reader.file.error.isEmpty()) {
        reader.file.items.clear();
        return reader.file;
    }
    if (!context->wellFormed) {
        const xmlError *error = xmlCtxtGetLastError(context.get());
        reader.file.items.clear();
        reader.file.error
            = QStringLiteral("is not valid XML: %1 on line %2")
                  .arg(error && error->message ? QString::fromUtf8(error->message).trimmed()
                                               : QStringLiteral("a syntax error"))
                  .arg(error ? error->line : 0);
    }
    return reader.file;
}

} // namespace quizora
