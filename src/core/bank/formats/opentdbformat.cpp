/*
 * Reads an Open Trivia Database response, or a bare JSON array of its results, into import items.
 * parseOpenTdb drops a UTF-8 byte-order mark, parses the JSON with Qt, refuses a nonzero
 * response_code and takes the results array. Apart from that, resultOffsets scans the raw bytes
 * for where each result begins, so that items can name their lines. Each result then goes through
 * readResult, which picks one field encoding for the whole result with encodingOf and decodes
 * every text with decodedField. The correct answer comes first among the choices, and every choice
 * equal to it counts as right.
 */
#include "core/bank/formats/importformats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <optional>

#include <utility>

namespace quizora {

namespace {

    // Where the elements of the results begin in the JSON text (the root array's elements, or those
    // of the root object's "results"), so that each item can name its line; JSON's parser does not
    // tell.
    QList<qsizetype> resultOffsets(QByteArrayView json)
    {
        // A small scanner of its own that tracks only nesting depth and strings; it does not check
        // the JSON, which QJsonDocument has already done.
        QList<qsizetype> offsets;
        int depth = 0;
        int resultsDepth = -1; // the depth of the results' elements once their array is found
        bool expectElement = false;
        bool inString = false;
        bool escaped = false;
        qsizetype stringStart = 0;
        QByteArrayView lastString;
        QByteArrayView key;
        for (qsizetype i = 0; i < json.size(); ++i) {
            const char c = json[i];
            // Strings are skipped whole, escapes included, so brackets, commas and colons inside
            // them do not count; the string just closed is kept so a following colon can make it
            // the key.
            if (inString) {
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    inString = false;
                    lastString = json.sliced(stringStart, i - stringStart);
                }
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            // The first non-blank byte after the opening bracket, or after a comma, at the
            // results' depth is where an element starts. A ']' there means no element, so an empty
            // array gives no offsets.
            if (expectElement && depth == resultsDepth && c != ']') {
                offsets.append(i);
                expectElement = false;
            }
            switch (c) {
            case '"':
                inString = true;
                stringStart = i + 1;
                break;
            case ':':
                // Only members of the root object are tracked, since "results" is looked for only
                // there.
                if (depth == 1) key = lastString;
                break;
            case '[':
                // Only the first array that qualifies counts: the root itself, or the root
                // object's "results". For {"response_code":0,"results":[{..},{..}]}, resultsDepth
                // becomes 2 and the offsets land on each '{'.
                if (resultsDepth < 0 && (depth == 0 || (depth == 1 && key == "results"))) {
                    resultsDepth = depth + 1;
                    expectElement = true;
                }
                ++depth;
                break;
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                --depth;
                // Closing the results' array ends the scan, so nothing after it is read.
                if (depth < resultsDepth) return offsets;
                break;
            case ',':
                expectElement = depth == resultsDepth;
                break;
            default:
                break;
            }
        }
        return offsets;
    }

    qint64 lineAt(QByteArrayView json, qsizetype offset)
    {
        // The offset is clamped to the text, and lines count from 1.
        return json.first(std::min(offset, json.size())).count('\n') + 1;
    }

    // How the texts of an item are written: the database's download options.
    enum class FieldEncoding { Html, Url3986, UrlLegacy, Base64 };

    FieldEncoding encodingOf(const QJsonObject &result)
    {
        const QString type = result.value(QLatin1String("type")).toString();
        // A type equal to either of these two fixed strings marks the whole result as base64,
        // whatever its question looks like.
        if (type == QLatin1String("bXVsdGlwbGU=") || type == QLatin1String("Ym9vbGVhbg=="))
            return FieldEncoding::Base64;
        const QString question = result.value(QLatin1String("question")).toString();
        // A question has spaces between its words, unless they were encoded.
        if (!question.contains(u' ')) {
            // '+' is tested before '%' because the legacy form writes spaces as '+', which
            // decodedField turns back into spaces.
            if (question.contains(u'+')) return FieldEncoding::UrlLegacy;
            if (question.contains(u'%')) return FieldEncoding::Url3986;
            if (encodedLook(question) == QLatin1String("base64")) return FieldEncoding::Base64;
        }
        return FieldEncoding::Html;
    }

    // The text of a field, or nothing when it does not decode to UTF-8 text.
    std::optional<QString> decodedField(const QString &field, FieldEncoding encoding)
    {
        QByteArray bytes;
        switch (encoding) {
        case FieldEncoding::Html:
            // HTML fields go straight to plain text and skip the UTF-8 check below.
            return htmlToText(field);
        case FieldEncoding::Url3986:
        case FieldEncoding::UrlLegacy: {
            bytes = field.toLatin1();
            if (encoding == FieldEncoding::UrlLegacy) bytes.replace('+', ' ');
            bytes = QByteArray::fromPercentEncoding(bytes);
            break;
        }
        case FieldEncoding::Base64: {
            auto decoded = QByteArray::fromBase64Encoding(
                field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) return std::nullopt;
            bytes = *decoded;
            break;
        }
        }
        // A stateless decoder with hasError makes any byte sequence that is not UTF-8 refuse the
        // whole field, rather than pass with replacement characters.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (utf8.hasError()) return std::nullopt;
        return text.simplified();
    }

    QString encodingName(FieldEncoding encoding)
    {
        switch (encoding) {
        case FieldEncoding::Url3986:
            return QStringLiteral("url3986");
        case FieldEncoding::UrlLegacy:
            return QStringLiteral("urlLegacy");
        case FieldEncoding::Base64:
            return QStringLiteral("base64");
        case FieldEncoding::Html:
            break;
        }
        return QStringLiteral("HTML");
    }

    // What a response code other than 0 means.
    QString responseMeaning(int code)
    {
        switch (code) {
        case 1:
            return QStringLiteral("no results: the database has too few questions for the query");
        case 2:
            return QStringLiteral("invalid parameter: the query was not valid");
        case 3:
            return QStringLiteral("token not found: the session token does not exist");
        case 4:
            return QStringLiteral("token empty: the session token has been given every question "
                                  "of the query; reset it");
        case 5:
            return QStringLiteral("rate limit: too many requests at once");
        default:
            break;
        }
        return QStringLiteral("an error");
    }

    // Reads one result into `item`.
    void readResult(const QJsonObject &result, ImportItem &item)
    {
        const QJsonValue question = result.value(QLatin1String("question"));
        const QJsonValue correct = result.value(QLatin1String("correct_answer"));
        const QJsonValue incorrect = result.value(QLatin1String("incorrect_answers"));
        // The encoding is chosen once per result, from its type and question, and is applied to
        // every field of it.
        const FieldEncoding encoding = encodingOf(result);
        const QString type = result.value(QLatin1String("type")).toString();
        if (!question.isString() || !correct.isString() || !incorrect.isArray()) {
            item.problem = QStringLiteral(
                "lacks its \"question\", \"correct_answer\" or \"incorrect_answers\"");
            return;
        }
        // Index 0 is the question, index 1 the correct answer and the rest are the incorrect ones.
        // An incorrect entry that is not a string becomes an empty text.
        QStringList fields { question.toString(), correct.toString() };
        for (const QJsonValue &answer : incorrect.toArray())
            fields.append(answer.toString());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QLatin1String name(i == 0 ? "the question" : "an answer");
            // The length is checked on the field as written, before decoding. The first failing
            // field ends the result, so its problem is the only one reported.
            if (fields[i].size() > MaxImportTextLength) {
                item.problem = QStringLiteral("%1 is longer than %2 characters")
                                   .arg(name)
                                   .arg(MaxImportTextLength);
                return;
            }
            const std::optional<QString> text = decodedField(fields[i], encoding);
            if (!text) {
                item.problem = QStringLiteral("%1 is not text once decoded from %2")
                                   .arg(name, encodingName(encoding));
                return;
            }
            if (i == 0)
                item.question = *text;
            else
                item.choices.append(*text);
            if (const QString look = encodedLook(*text); !look.isEmpty()) {
                item.problem = QStringLiteral("%1 still looks %2 after decoding").arg(name, look);
                return;
            }
        }
        // The true-false check comes after the fields, so a field that fails to decode is reported
        // first. Both the plain type and its base64 form are checked, because `type` here is the
        // raw value.
        if (type == QLatin1String("boolean") || type == QLatin1String("Ym9vbGVhbg==")) {
            item.problem = QStringLiteral("is a true-false question");
            return;
        }
        // choices[0] is the correct answer, so it always counts as right. An incorrect answer
        // equal to it after decoding counts too: choices ["A","B","A"] give right [0, 2].
        for (int c = 0; c < item.choices.size(); ++c) {
            if (item.choices[c] == item.choices[0]) item.right.append(c);
        }
        item.rightApart = true;
    }

} // namespace

ImportFile parseOpenTdb(QByteArrayView json)
{
    ImportFile file;
    // Dropping the mark moves every offset below by three bytes, but no line, since the mark holds
    // no newline.
    if (json.startsWith("\xEF\xBB\xBF")) json = json.sliced(3);
    QJsonParseError error;
    // The parser reads the bytes where they are; a copy of a large file would only cost time.
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
    if (error.error != QJsonParseError::NoError) {
        file.error = QStringLiteral("is not valid JSON: %1 on line %2")
                         .arg(error.errorString())
                         .arg(lineAt(json, error.offset));
        return file;
    }
    const QJsonValue code = document.object().value(QLatin1String("response_code"));
    // A response_code counts only when it is a number, so a bare array, which has none, passes
    // this check.
    if (code.isDouble() && code.toInt(-1) != 0) {
        file.error = QStringLiteral("is an Open Trivia Database response with response_code %1 "
                                    "(%2), not questions")
                         .arg(code.toInt(-1))
                         .arg(responseMeaning(code.toInt(-1)));
        return file;
    }
    QJsonArray results;
    if (document.isArray()) {
        results = document.array();
    } else if (document.object().value(QLatin1String("results")).isArray()) {
        results = document.object().value(QLatin1String("results")).toArray();
    } else {
        file.error = QStringLiteral("holds no Open Trivia Database results");
        return file;
    }

    // Items are named by their lines when each starts on a line of its own; the database writes
    // its responses on one line, where only their numbers tell them apart.
    const QList<qsizetype> offsets = resultOffsets(json);
    QList<qint64> lines;
    // Lines are used only when the scanner found exactly one offset per parsed result; otherwise
    // the items fall back to numbers.
    if (offsets.size() == results.size()) {
        qint64 line = 1;
        qsizetype counted = 0;
        for (const qsizetype offset : offsets) {
            // Newlines are counted only between one offset and the next, so naming every line
            // takes one pass over the text.
            line += json.sliced(counted, offset - counted).count('\n');
            counted = offset;
            // Two results starting on the same line make lines ambiguous: the list is dropped and
            // every item gets a number instead. A one-line response ends up here at its second
            // result.
            if (!lines.isEmpty() && lines.constLast() == line) {
                lines.clear();
                break;
            }
            lines.append(line);
        }
    }
    file.items.reserve(results.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        ImportItem item;
        if (lines.isEmpty())
            item.number = i + 1;
        else
            item.line = lines[i];
        // A result that is not an object becomes an empty object, so readResult reports its
        // missing fields.
        readResult(results[i].toObject(), item);
        file.items.append(std::move(item));
    }
    return file;
}

} // namespace quizora
