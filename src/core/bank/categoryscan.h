#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace quizora {

// What the bank tools find in a category file: an error is something the game reads wrongly or
// not at all, a warning something it reads but that is not what the question editor writes.
enum class Severity { Error, Warning };

struct BankProblem
{
    qint64 line = 0; // 0: the file as a whole
    qint64 record = 0; // the game's number of the record the line belongs to; 0: none
    Severity severity = Severity::Error;
    // The game does not read record `record` as it stands (it is cut short, its fields shift,
    // its key is no key), so the record cannot be taken out of the file either.
    bool misread = false;
    QString reason;
};

// "Questions07.txt:123: record 18: reason", with "warning: " before the reason of a warning.
QString describeProblem(const QString &fileName, const BankProblem &problem);

// A record of a category file with its six fields after the marker, as the game takes them.
struct ScannedRecord
{
    qint64 number = 0;
    qint64 markerLine = 0;
    qint64 questionOffset = 0; // of the question's text in the file
    // The question and answers A to D as the game reads them, in Windows-1252.
    std::array<QByteArrayView, 5> texts;
    // The same texts as they stand in their lines: a line that is one unquoted field keeps the
    // spaces around it, which the game drops.
    std::array<QByteArrayView, 5> storedTexts;
    std::array<qint64, 5> lines {}; // the line of each text
    qint64 key = 0; // the key as the game reads it; 0 when it reads none
    // The game reads exactly these texts and a key from 1 to 4.
    bool readable = false;
};

class CategoryScanVisitor
{
public:
    virtual ~CategoryScanVisitor() = default;
    virtual void problem(const BankProblem &problem) = 0;
    // Called for every record that has its six fields, readable or not.
    virtual void record(const ScannedRecord &record) = 0;
    // Called for every record marker, as record `number` starts: `lineBegin` is where in the file
    // the line that holds the marker starts, and `alone` tells whether the marker is its only
    // field.
    virtual void recordStart(qint64 number, qint64 lineBegin, bool alone)
    {
        Q_UNUSED(number);
        Q_UNUSED(lineBegin);
        Q_UNUSED(alone);
    }
};

struct CategoryScanCounts
{
    qint64 records = 0; // record markers, as the game counts them
    qint64 lines = 0;
};

// Reads the bytes of a category file by the game's reading rules (field by field; a UTF-8
// byte-order mark at the start is not part of the first line) and reports every problem and every
// record to `visitor`, in one pass whose time grows with the size of the bytes alone.
CategoryScanCounts scanCategoryFile(QByteArrayView bytes, CategoryScanVisitor &visitor);
// The same for category file `path`, read in pieces of bounded size under a shared lock, or
// without one when `lock` is false, for a caller that holds the file's exclusive lock. Nothing,
// with the reason in `error`, when the file cannot be opened or read. The texts handed to the
// visitor last only while it is called.
std::optional<CategoryScanCounts> scanCategoryFile(
    const QString &path, CategoryScanVisitor &visitor, QString *error, bool lock = true);

// "the question" or "answer C", for the texts of a record, 0 to 4.
QString textName(int index);

} // namespace quizora
