#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <stdexcept>

// The fifteen category files and the only ways the program touches them. A record is seven
// lines: the marker "*", the question, answers A to D and the key digit, each ended by CR LF.
// Files are read field by field: commas and line ends delimit fields, spaces around a field are
// dropped, a field that starts with a double quote runs to the next double quote.

inline constexpr int CategoryCount = 15;

// A category file that cannot be opened, read or written, with the file and what failed.
class BankError : public std::runtime_error
{
public:
    explicit BankError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};

struct QuestionRecord
{
    std::array<QString, 5> texts; // the question, then answers A to D
    qint64 key = 0; // the number of the correct answer, 1 to 4 in a sound record
};

// The folder that holds the category files, with its trailing separator: "c:\Program
// Files\Trivora\" on Windows, elsewhere "Trivora/" under the user's data location.
QString BankFolder();
// The path of category file n, 1 to 15.
QString CategoryPath(int n);
// The number of record markers in category file n.
qint64 CountRecords(int n);
// Record k (1-based) of category file n.
QuestionRecord ReadRecord(int n, qint64 k);
// Appends one record to category file n, creating the file when it is missing. Either all seven
// lines reach the file or the file is left as it was and BankError is thrown.
void AppendRecord(int n, const std::array<QString, 5> &texts, const QString &key);

// Reads a category file field by field, for callers that read a record while doing other work
// (the game reveals a question line by line). The file stays open while the reader lives.
class FieldReader
{
public:
    explicit FieldReader(const QString &path);

    // True when nothing is left to read.
    bool atEnd();
    // The next field as text.
    QString readText();
    // The next field as a whole number; a field that is none is a damaged record.
    qint64 readInteger();
    // Reads the next field; true when it is a record marker.
    bool readMarker();
    // Reads fields until the k-th marker of the file has been read, so that the next field is
    // the first line of record k.
    void skipToRecord(qint64 k);

    const QString &path() const { return m_path; }

private:
    QByteArrayView nextField();
    bool startLine();
    bool fill();

    QString m_path;
    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0; // start of the unread part of m_buffer
    qsizetype m_lineEnd = 0; // end of the current line's text in m_buffer
    qsizetype m_nextLine = 0; // start of the line after it
    bool m_inLine = false; // a field of the current line is still to be read
    bool m_eof = false; // the file has been read to its end into m_buffer
    qint64 m_markers = 0; // record markers read so far
};
