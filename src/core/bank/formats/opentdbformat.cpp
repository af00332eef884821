#include "core/bank/formats/importformats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace quizora {

namespace {

    // Where the elements of the results begin in the JSON text (the root array's elements, or those
    // of the root object's "results"), so that each item can name its line; JSON's parser does not
    // tell.
    QList<qsizetype> resultOffsets(QByteArrayView json)
    {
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
                if (depth == 1) key = lastString;
                break;
            case '[':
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
        return json.first(std::min(offset, json.size())).count('\n') + 1;
    }

} // namespace

ImportFile parseOpenTdb(QByteArrayView json, const HtmlToText &htmlToText)
{
    ImportFile file;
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
    QJsonArray results;
    if (document.isArray()) {
        results = document.array();
    } else if (document.object().value(QLatin1String("results")).isArray()) {
        results = document.object().value(QLatin1String("results")).toArray();
    } else {
        file.error = QStringLiteral("holds no Open Trivia Database results");
        return file;
    }

    const QList<qsizetype> offsets = resultOffsets(json);
    const auto decoded
        = [&](const QJsonValue &value) { return decodeHtmlText(value.toString(), htmlToText); };
    qint64 line = 1;
    qsizetype counted = 0;
    file.items.reserve(results.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        ImportItem item;
        if (offsets.size() == results.size()) {
            line += json.sliced(counted, offsets[i] - counted).count('\n');
            counted = offsets[i];
        }
        item.line = line;
        const QJsonObject result = results[i].toObject();
        const QJsonValue question = result.value(QLatin1String("question"));
        const QJsonValue correct = result.value(QLatin1String("correct_answer"));
        const QJsonValue incorrect = result.value(QLatin1String("incorrect_answers"));
        if (result.value(QLatin1String("type")).toString() == QLatin1String("boolean")) {
            item.problem = QStringLiteral("is a true-false question");
        } else if (!question.isString() || !correct.isString() || !incorrect.isArray()) {
            item.problem = QStringLiteral(
                "lacks its \"question\", \"correct_answer\" or \"incorrect_answers\"");
        } else {
            item.question = decoded(question);
            item.choices.append(decoded(correct));
            for (const QJsonValue &answer : incorrect.toArray())
                item.choices.append(decoded(answer));
            for (int c = 0; c < item.choices.size(); ++c) {
                if (item.choices[c] == item.choices[0]) item.right.append(c);
            }
            item.rightApart = true;
        }
        file.items.append(std::move(item));
    }
    return file;
}

} // namespace quizora
