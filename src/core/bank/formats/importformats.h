#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quizora {

// The open formats that questions are imported from.
enum class ImportFormat { Aiken, Gift, OpenTdb, OpenTriviaQa, Csv };

// "aiken", "gift", "opentdb", "otqa", "csv": the names the command line uses.
QString importFormatName(ImportFormat format);
std::optional<ImportFormat> importFormatNamed(const QString &name);
// The format of a file, from its name's extension and, where that does not tell, its content;
// nothing when neither does.
std::optional<ImportFormat> detectImportFormat(const QString &fileName, QByteArrayView content);

// One question of an imported file, as its format gives it.
struct ImportItem
{
    qint64 line = 0; // where the item starts in its file
    QString question;
    QStringList choices;
    QList<int> right; // the indexes in `choices` of the answers marked right
    // The format gives the right answer apart from the wrong ones, so the order of the choices
    // means nothing.
    bool rightApart = false;
    // Why the item cannot be read as a multiple-choice question; empty when it can.
    QString problem;
};

struct ImportFile
{
    QList<ImportItem> items;
    QString error; // why nothing of the file can be read; empty when it can
};

// Turns a text in HTML into the plain text it shows.
using HtmlToText = std::function<QString(const QString &html)>;

// Decodes the character references of an HTML text: numeric ones and the five of XML here,
// any other through `htmlToText`, which also takes texts that hold tags. Without `htmlToText`
// those are left as they stand. Runs of white space become one space, as HTML shows them.
QString decodeHtmlText(const QString &html, const HtmlToText &htmlToText);

// The text of an imported file: UTF-8, with or without a byte-order mark, or Windows-1252 when
// the bytes are not UTF-8.
QString decodeImportText(QByteArrayView bytes);

// Each parser reads every item of its format that it recognises as a question, and gives those
// that are not multiple-choice questions the game could ask a `problem` saying why.
ImportFile parseAiken(const QString &text);
ImportFile parseGift(const QString &text, const HtmlToText &htmlToText);
ImportFile parseOpenTdb(QByteArrayView json, const HtmlToText &htmlToText);
ImportFile parseOpenTriviaQa(const QString &text);
ImportFile parseCsv(QByteArrayView bytes);

ImportFile parseImportFile(ImportFormat format, QByteArrayView bytes, const HtmlToText &htmlToText);

} // namespace quizora
