#pragma once

#include "core/bank/fieldscanner.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quizora {

// The open formats that questions are imported from.
enum class ImportFormat { Aiken, Gift, OpenTdb, OpenTriviaQa, Csv, Moodle };

// "aiken", "gift", "opentdb", "otqa", "csv", "moodle": the names the command line uses.
QString importFormatName(ImportFormat format);
std::optional<ImportFormat> importFormatNamed(const QString &name);
// The format of a file, from its name's extension and, where that does not tell, its content;
// nothing when neither does.
std::optional<ImportFormat> detectImportFormat(const QString &fileName, QByteArrayView content);

// The longest text an imported item may have: what a category file can hold. A longer one makes
// the item a problem before its text is decoded or laid out.
inline constexpr qsizetype MaxImportTextLength = MaxTextLength;

// One question of an imported file, as its format gives it.
struct ImportItem
{
    qint64 line = 0; // where the item starts in its file; 0 when the format has no lines to tell
    qint64 number = 0; // the item's place in its file (1 for the first), where `line` is 0
    QString question;
    QStringList choices;
    QList<int> right; // the indexes in `choices` of the answers marked right
    // The order of the choices means nothing in the format (the right answer comes apart, or
    // the quiz shuffles them when it shows them).
    bool rightApart = false;
    // Why the item cannot be read as a multiple-choice question; empty when it can.
    QString problem;
};

struct ImportFile
{
    QList<ImportItem> items;
    QString error; // why nothing of the file can be read; empty when it can
};

// The text of an imported file, decided for the file as a whole: UTF-16 or UTF-8 by a
// byte-order mark at its start, else UTF-8 when all of it is, else Windows-1252 when none of it
// reads as UTF-8. A file that mixes the two is refused, naming the line of its first byte that
// is not UTF-8. A byte-order mark anywhere but at the start is not passed over.
struct ImportText
{
    QString text;
    QString error; // why the file has no text; empty when it has one
};
ImportText decodeImportText(QByteArrayView bytes);

// The plain text an HTML text shows: tags dropped (block elements and line breaks become a
// space), character references decoded, runs of white space made one space. A negation that the
// HTML stresses (<b>not</b>) is written in capitals, so the stress is not lost. Linear in the
// length of the HTML.
QString htmlToText(QStringView html);
// True when the HTML shows an image, which a plain text cannot hold.
bool htmlHasImage(QStringView html);
// The plain text of a markdown text: emphasis markers dropped, a stressed negation in capitals.
QString markdownToText(QStringView markdown);

// Each parser reads every item of its format that it recognises as a question, and gives those
// that are not multiple-choice questions the game could ask a `problem` saying why. A text over
// MaxImportTextLength makes its item a problem.
ImportFile parseAiken(QStringView text);
ImportFile parseGift(QStringView text);
ImportFile parseOpenTdb(QByteArrayView json);
ImportFile parseOpenTriviaQa(QStringView text);
ImportFile parseCsv(QByteArrayView bytes);
ImportFile parseMoodleXml(QByteArrayView xml);

// Decodes the bytes as the format needs and parses them.
ImportFile parseImportFile(ImportFormat format, QByteArrayView bytes);

// "URL-encoded" or "base64" when a text looks still encoded in one of them, as an Open Trivia
// Database download is in its encoding options; empty when it does not.
QString encodedLook(QStringView text);

} // namespace quizora
