#pragma once

#include "core/bank/fieldscanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

namespace quizora {

// A record is seven lines: the marker "*", the question, answers A to D and the key digit, each
// ended by CR LF. Files are read field by field (see FieldScanner): a field that reads as "*" is
// a record marker wherever it stands, and the six fields after a marker are its record's, taken
// by position. A record is damaged when another marker or the end of the file comes before its
// six fields are complete, when one of its texts is longer than MaxTextLength, or when its key
// does not read as 1 to 4; the records after a damaged one read as they stand.

inline constexpr int CategoryCount = 15;

// A category file that cannot be opened, read or written, or holds a damaged record: names the
// file and, in plain words, what is wrong.
class BankError : public std::runtime_error
{
public:
    explicit BankError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};

using QuestionTexts = std::array<QString, 5>; // the question, then answers A to D

struct QuestionRecord
{
    QuestionTexts texts;
    qint64 key = 0; // the number of the correct answer, 1 to 4
};

// The fifteen category files of one folder, and the only ways the program touches them.
class QuestionFiles
{
public:
    // The folder the game plays from: "c:\Program Files\Trivora\" on Windows, elsewhere
    // "Trivora/" under the user's data location; with its trailing separator.
    static QString defaultFolder();

    // `folder` ends with a separator.
    explicit QuestionFiles(QString folder = defaultFolder());

    const QString &folder() const { return m_folder; }
    // The path of category file n, 1 to 15.
    QString categoryPath(int n) const;
    // The number of record markers in category file n, damaged records included.
    qint64 countRecords(int n) const;
    // Record k (1-based) of category file n; BankError when it is damaged.
    QuestionRecord readRecord(int n, qint64 k) const;
    // Appends one record to category file n, creating the file when it is missing. Any number of
    // writers may append at once: each append holds a lock on the file from its first look at
    // the file to its last byte, and the record is on the disk before this returns. Either all
    // seven lines reach the file or the file is left as it was and BankError is thrown. A record
    // that would not read back as one sound record (a text with a character the files cannot
    // hold, a text that would read as more than one field or as a marker, a text longer than
    // MaxTextLength, a key other than 1 to 4) is refused before the file is touched.
    void appendRecord(int n, const QuestionTexts &texts, const QString &key) const;
    // A record to append: its five texts as they are to stand in the file, and its key.
    struct NewRecord
    {
        QuestionTexts texts;
        QString key;
    };
    // Appends records as appendRecord() appends one, in one write: all of them reach the file,
    // or none does and BankError is thrown.
    void appendRecords(int n, const QList<NewRecord> &records) const;
    // Appends the records that `choose` returns as appendRecords() does, calling it under the
    // file's exclusive lock, so that what it decides from the bank (the questions already there,
    // the room left) still holds when the records are written: another program's append comes
    // wholly before or wholly after. A file that `choose` reads meanwhile must be read without a
    // lock of its own. Nothing is written when it returns no record.
    void appendChosenRecords(int n, const std::function<QList<NewRecord>()> &choose) const;
    // The lines that appendRecords() would append to category file n for these records, each
    // ended by CR LF; BankError when one would not read back as one sound record.
    QByteArray recordLines(int n, const QList<NewRecord> &records) const;

    // Replaces the whole of category file n by `replacement`, under the lock that appends take,
    // provided that the file still holds exactly `expected` (a missing file holds nothing);
    // otherwise FileChangedError is thrown and nothing is written. The new file is written
    // beside the old one, flushed to the disk and renamed over it, so that at any moment the
    // path names either the old file or the new one, whole; it keeps the old one's permissions.
    // With a `backupPath`, the old file's bytes are kept there first, once: when a file is there
    // already it is left as it is. Any failure throws BankError and leaves the file as it was.
    void replaceFile(int n, QByteArrayView expected, QByteArrayView replacement,
        const QString &backupPath = {}) const;

    // The steps of replaceFile() at which a test can make it fail, as a full disk or a read-only
    // folder would.
    enum class ReplaceStep { None, Write, Flush, Rename };
    void failReplaceAt(ReplaceStep step) { m_failAt = step; }

private:
    void appendLines(int n, const std::function<QByteArray()> &linesToAppend) const;

    QString m_folder;
    ReplaceStep m_failAt = ReplaceStep::None;
};

// The file held other bytes than expected when it was to be replaced: another program changed it.
class FileChangedError : public BankError
{
public:
    using BankError::BankError;
};

// A shared lock on a category file open for reading, held while it lives, as the readers of this
// file take it: once it is granted, an append that was cut off has been taken back.
class CategoryReadLock
{
public:
    CategoryReadLock(QFile &file, const QString &path);
    ~CategoryReadLock();
    CategoryReadLock(const CategoryReadLock &) = delete;
    CategoryReadLock &operator=(const CategoryReadLock &) = delete;

    // Where reading must stop: the length the file had before an append that was cut off and
    // that could not be taken back (this program may not write to the file); -1 for its end.
    qint64 readableEnd() const;

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};

// Reads a category file field by field, for callers that read a record while doing other work
// (the game reveals a question line by line). The file stays open while the reader lives, but
// is locked only while a piece of it is read, so that appends can go on meanwhile.
class FieldReader
{
public:
    explicit FieldReader(const QString &path);

    // True when nothing is left to read.
    bool atEnd();
    // The next field, one of the record being read, as text. A marker in its place, the end of
    // the file or a text longer than MaxTextLength makes the record damaged.
    QString readText();
    // The next field as the record's answer key, 1 to 4; anything else makes the record damaged.
    qint64 readKey();
    // Reads the next field; true when it is a record marker.
    bool readMarker();
    // Reads fields until the k-th marker of the file has been read, so that the next field is
    // the first line of record k.
    void skipToRecord(qint64 k);

    const QString &path() const { return m_path; }

private:
    bool scanNext(bool markerOnly);
    bool takeField();
    void takeRecordField();
    QString fieldName() const;
    [[noreturn]] void damaged(const QString &what) const;

    QString m_path;
    QFile m_file;
    QByteArray m_piece;
    FieldScanner m_scanner;
    bool m_fieldWaiting = false; // atEnd() has scanned a field that no read has taken yet
    bool m_lastPieceRead = false;
    bool m_fileEnded = false; // the scanner has been told
    qint64 m_markers = 0; // record markers read so far
    int m_fieldsOfRecord = 0; // fields read since the last marker
};

} // namespace quizora
