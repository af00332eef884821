/*
 * Tests for the question-bank file layer: per-category file paths, the Windows-1252 codec, the
 * FieldReader tokenizer, counting and reading records by index, and appendRecord with its
 * refusals, locking and rollback notes. Each test first creates a TestBank and writes raw bytes to
 * a numbered category file. It then calls QuestionFiles or FieldReader and compares texts, keys,
 * counts or the text of the BankError thrown. The concurrency tests run the appendworker program
 * through QProcess, under file-size limits, a preloaded library or a held lock, and then check
 * what the file reads back as. Helpers in the anonymous namespace capture error messages and forge
 * the ".rollback" note that an append leaves beside its file.
 */
#include "appendworker.h"
#include "core/bank/cp1252.h"
#include "core/bank/questionfiles.h"
#include "filesizelimit.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quizora;

namespace {

using Texts = std::array<QString, 5>;

// Turns the fixed five-text array into a QStringList, keeping its order with the question first,
// so QCOMPARE can print a readable difference against an expected list.
QStringList list(const Texts &texts)
{
    return QStringList(texts.begin(), texts.end());
}

// The message of the BankError that `call` throws; empty when it throws none.
template<typename Call> QString bankErrorOf(Call &&call)
{
    // Only BankError is caught, so any other exception still escapes and fails the test that
    // called this.
    try {
        call();
    } catch (const BankError &error) {
        // The message bytes are taken as UTF-8.
        return QString::fromUtf8(error.what());
    }
    // Callers test isEmpty() on the result, so a call that succeeds and a BankError with an empty
    // message cannot be told apart.
    return {};
}

// Error messages are expected to show the path with the platform's own separators (backslashes on
// Windows), so assertions search for this form rather than the raw TestBank::path.
QString nativePath(int n)
{
    return QDir::toNativeSeparators(TestBank::path(n));
}

// The note's name is the category file's name plus ".rollback", in the same folder; tests check
// whether it still exists to see whether a cut-off append was cleaned up.
QString notePath(int n)
{
    return TestBank::path(n) + QStringLiteral(".rollback");
}

// The note an append leaves beside category file n while it writes: the length to cut the file
// back to, and the device and inode of the file.
QByteArray noteFor(int n, qint64 size)
{
    // Zero-initialised, so no field is read uninitialised.
    struct stat status
    {
    };
    // When the file cannot be stat'ed the note is empty, and writeNote would then write an empty
    // file.
    if (::stat(QFile::encodeName(TestBank::path(n)).constData(), &status) != 0) return {};
    // For a 180-byte cut on device 2049, inode 77 this gives "rollback 180 2049 77\n". The device
    // and inode let a reader tell whether the note belongs to the file now at that path.
    return "rollback " + QByteArray::number(size) + ' ' + QByteArray::number(quint64(status.st_dev))
        + ' ' + QByteArray::number(quint64(status.st_ino)) + '\n';
}

void writeNote(int n, const QByteArray &note)
{
    // WriteOnly truncates any earlier note, so a second call replaces the first note's contents.
    QFile file(notePath(n));
    // QVERIFY and QCOMPARE return only from this helper; the failure is still recorded, but the
    // calling test goes on running.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Checks that the whole note was written, not just a prefix.
    QCOMPARE(file.write(note), note.size());
}

// Runs appendworker on category file `n` of `bank`, appending `count` records of worker 9.
std::unique_ptr<QProcess> startWorker(const TestBank &bank, int n, int count)
{
    // The process is returned unstarted, so the caller can still set a child-process modifier,
    // channels or environment before start().
    auto process = std::make_unique<QProcess>();
    // Standard output is forwarded to the test's own output; standard error stays in the process,
    // where readAllStandardError can reach it.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->setProgram(QStringLiteral(APPEND_WORKER));
    // The arguments are the bank folder, the category number, the worker number and the number of
    // records to append.
    process->setArguments(
        { bank.folder(), QString::number(n), QStringLiteral("9"), QString::number(count) });
    return process;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows, and QTest runs the slot
// of the same name once for each row.
class TestQuestionFiles : public QObject
{
    Q_OBJECT

private slots:
    void categoryPath_data();
    void categoryPath();

    void codec_data();
    void codec();
    void codecRefuses_data();
    void codecRefuses();

    void fields_data();
    void fields();

    void countRecords_data();
    void countRecords();
    void countRecordsOfMissingFile();
    void manyRecordsAcrossReads();
    void recordsAcrossPieceBoundaries();

    void readRecord_data();
    void readRecord();
    void readRecordErrors_data();
    void readRecordErrors();

    void appendThreeToMissingFile();
    void appendKeepsTextsAndReadsThemTrimmed();
    void appendAfterLastLine_data();
    void appendAfterLastLine();
    void appendEncoding();
    void appendCannotOpen_data();
    void appendCannotOpen();
    void appendFailingWriteLeavesFile();
    void appendRefusesUnreadableRecords_data();
    void appendRefusesUnreadableRecords();
    void appendAfterCutOffWrite();
    void appendWhileFieldReaderOpen();
    void appendsFromManyProcesses();
    void appendWaitingThroughRewrite();
    void cutOffAppendIsTakenBack_data();
    void cutOffAppendIsTakenBack();
    void appendKilledMidWriteIsTakenBack();
    void appendRefusedWhenNotSaved();

    void notOrdinaryFile_data();
    void notOrdinaryFile();
};

void TestQuestionFiles::categoryPath_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    // Category numbers are zero-padded to two digits: 7 gives "Questions07.txt", and 15 gives
    // "Questions15.txt".
    QTest::newRow("1") << 1 << "Questions01.txt";
    QTest::newRow("7") << 7 << "Questions07.txt";
    QTest::newRow("10") << 10 << "Questions10.txt";
    QTest::newRow("15") << 15 << "Questions15.txt";
}

void TestQuestionFiles::categoryPath()
{
    QFETCH(int, n);
    QFETCH(QString, name);
    TestBank bank;
#ifdef Q_OS_WIN
    QCOMPARE(QuestionFiles::defaultFolder(), QStringLiteral("c:\\Program Files\\Trivora\\"));
#else
    // Off Windows, the folder follows XDG_DATA_HOME at the time of the call and ends in a
    // separator.
    QCOMPARE(QuestionFiles::defaultFolder(),
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trivora/"));
#endif
    // The path is the folder with the name appended directly, which works only because the folder
    // already ends in a separator.
    QCOMPARE(TestBank::path(n), QuestionFiles::defaultFolder() + name);
}

// Fixed code points, not the codec's own table, so that a slip in the table cannot hide itself.
void TestQuestionFiles::codec_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");

    // Entries for bytes 0x80 to 0x9F in order; a zero marks a byte with no mapping, and that byte
    // gets no row here because codecRefuses covers it.
    const int high[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
        0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };
    for (int i = 0; i < 32; ++i) {
        // Row names are the byte in hex, for example "0x8A".
        if (high[i]) QTest::addRow("0x%X", 0x80 + i) << 0x80 + i << high[i];
    }
    // Bytes whose code point equals the byte value: the last ASCII byte and three from 0xA0 up.
    QTest::newRow("0x7F last ASCII") << 0x7F << 0x7F;
    QTest::newRow("0xA0 no-break space") << 0xA0 << 0xA0;
    QTest::newRow("0xA3 pound") << 0xA3 << 0xA3;
    QTest::newRow("0xFF y diaeresis") << 0xFF << 0xFF;
}

void TestQuestionFiles::codec()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    // A one-byte file image, so the test checks the single byte in isolation.
    const QByteArray bytes(1, char(byte));
    // Built from char16_t, so code points above 0xFF fit in one QChar; every row here fits in 16
    // bits.
    const QString text { QChar(char16_t(codePoint)) };

    QCOMPARE(fromCp1252(bytes), text);
    // Checks both directions: decoding the byte gives the character, and encoding the character
    // gives back exactly that byte.
    QCOMPARE(toCp1252(text), std::optional<QByteArray>(bytes));
}

// The five bytes the code page leaves undefined are C1 controls when read; nothing writes them.
void TestQuestionFiles::codecRefuses_data()
{
    QTest::addColumn<int>("codePoint");
    // Each of these values is both an undefined byte and the code point that byte decodes to, so
    // decoding such a byte gives text that cannot be encoded again.
    for (const int undefined : { 0x81, 0x8D, 0x8F, 0x90, 0x9D })
        QTest::addRow("U+%04X undefined byte", undefined) << undefined;
    // Here the byte value maps to some other code point, so the code point with the same value has
    // no byte at all.
    QTest::newRow("U+0080 C1 control of the euro's byte") << 0x80;
    QTest::newRow("U+009F C1 control of Y diaeresis's byte") << 0x9F;
    QTest::newRow("U+0100 first past Latin-1") << 0x100;
    QTest::newRow("U+20AD beside the euro") << 0x20AD;
}

void TestQuestionFiles::codecRefuses()
{
    QFETCH(int, codePoint);
    // Refusal is an empty optional, not an exception.
    QCOMPARE(toCp1252(QString(QChar(char16_t(codePoint)))), std::nullopt);
}

void TestQuestionFiles::fields_data()
{
    // Each row is a whole file image and the texts FieldReader returns, one per readText, until
    // atEnd. Fields split at commas and line ends and are trimmed of outer spaces; a quoted field
    // keeps its inner spaces and commas.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // An empty file gives no field at all, not one empty field.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("spaces around a field")
        << QByteArray("   two words  \r\n") << QStringList { "two words" };
    QTest::newRow("comma splits") << QByteArray("a,  b  ,c\r\n") << QStringList { "a", "b", "c" };
    // A comma just before a line end leaves an empty field: "a,\r\nb" gives "a", "" and "b".
    QTest::newRow("comma at line end") << QByteArray("a,\r\nb\r\n") << QStringList { "a", "", "b" };
    QTest::newRow("lone comma") << QByteArray(",\r\n") << QStringList { "", "" };
    // An empty line is one empty field, so a line always yields at least one field.
    QTest::newRow("empty line") << QByteArray("\r\n") << QStringList { "" };
    QTest::newRow("line of spaces")
        << QByteArray("a\r\n   \r\nb\r\n") << QStringList { "a", "", "b" };
    QTest::newRow("quoted with commas and spaces")
        << QByteArray("  \" x, y \",z\r\n") << QStringList { " x, y ", "z" };
    QTest::newRow("unclosed quote runs to line end")
        << QByteArray("\"a, b\r\nc\r\n") << QStringList { "a, b", "c" };
    // Traced: "\"a\" tail" gives "a" with " tail" dropped, then "b"; "\"c\"d" gives "c"; then "e".
    QTest::newRow("text after closing quote dropped")
        << QByteArray("\"a\" tail,b\r\n\"c\"d\r\ne\r\n") << QStringList { "a", "b", "c", "e" };
    QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r\n") << QStringList { "a", "b" };
    QTest::newRow("lone LF ends a line") << QByteArray("a\nb\n") << QStringList { "a", "b" };
    // A LF followed by a CR is two line ends with an empty line between them; only CR then LF
    // counts as a single end.
    QTest::newRow("LF CR is two line ends")
        << QByteArray("a\n\rb\r\n") << QStringList { "a", "", "b" };
    // The last line counts even without a line end; a final lone CR ends it without adding an
    // empty field.
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList { "a", "b" };
    QTest::newRow("final lone CR") << QByteArray("a\r") << QStringList { "a" };
    // The expected texts show the bytes decoded; spaces inside a field stay and those at its ends
    // go.
    QTest::newRow("Windows-1252 bytes") << QByteArray("\x80 5,\xA3 3,caf\xE9 \x93ok\x94\r\n")
                                        << QStringList { QStringLiteral("€ 5"),
                                               QStringLiteral("£ 3"), QStringLiteral("café “ok”") };

    // The mark is skipped only as the file's first bytes, and the space after it is then trimmed
    // away like any leading space.
    QTest::newRow("byte-order mark passed over")
        << QByteArray("\xEF\xBB\xBF a,b\r\n") << QStringList { "a", "b" };
    // Later in the file the same bytes are read as three characters of text.
    QTest::newRow("byte-order mark only at the start") << QByteArray(
        "a\r\n\xEF\xBB\xBF\r\n") << QStringList { "a", QStringLiteral("\u00EF\u00BB\u00BF") };
    QTest::newRow("start of a byte-order mark is text")
        << QByteArray("\xEF\xBB,x") << QStringList { QStringLiteral("\u00EF\u00BB"), "x" };
    // The explicit length of 8 is needed because the literal holds NUL bytes, which would
    // otherwise end it early.
    QTest::newRow("NUL bytes are text") << QByteArray("a\0b\r\n\0\r\n",
        8) << QStringList { QString::fromLatin1("a\0b", 3), QString(1, QChar(0)) };
    // A text of exactly MaxTextLength characters comes back whole.
    QTest::newRow("longest text") << QByteArray(MaxTextLength, 'x') + "\r\n"
                                  << QStringList { QString(MaxTextLength, 'x') };
    // Trailing spaces past the limit do not count against the text. The unclosed quote then runs
    // to the line end, so `"  y` gives "  y" with its leading spaces kept.
    QTest::newRow("spaces after the longest text")
        << QByteArray(MaxTextLength, 'x') + QByteArray(3 * MaxTextLength, ' ') + ",\"  y\r\n"
        << QStringList { QString(MaxTextLength, 'x'), "  y" };

    // The file is read in pieces; a CR LF or a line must not come apart where a piece ends.
    for (const int pad : { 4095, 65535 }) {
        // With pad 4095, the CR is byte 4096 and the LF byte 4097, so the pair straddles a
        // 4096-byte boundary; pad 65535 does the same at 65536.
        QTest::addRow("CR LF after %d bytes", pad) << QByteArray(pad, 'x') + "\r\nb\r\n"
                                                   << QStringList { QString(pad, 'x'), "b" };
    }
    for (const int pad : { 262143, 1048575 }) {
        // Each line is 997 bytes of 'x' plus CR LF, so 999 bytes.
        const QByteArray line = QByteArray(997, 'x') + "\r\n";
        // For pad 262143, this gives 262 lines (261738 bytes) and last = 405 'y' bytes, putting
        // the CR at offset 262143. For 1048575 it gives 1049 lines and last = 624.
        const int lines = pad / line.size();
        const int last = pad - lines * line.size();
        QStringList fields;
        for (int i = 0; i < lines; ++i)
            fields << QString(997, 'x');
        QTest::addRow("CR LF after %d bytes of short lines", pad)
            << line.repeated(lines) + QByteArray(last, 'y') + "\r\nb\r\n"
            << fields + QStringList { QString(last, 'y'), "b" };
    }
}

void TestQuestionFiles::fields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    TestBank bank;
    // All rows use category 1, and each row's bank is created afresh.
    bank.write(1, bytes);

    FieldReader reader(TestBank::path(1));
    QStringList fields;
    while (!reader.atEnd())
        fields << reader.readText();
    QCOMPARE(fields, expected);
}

void TestQuestionFiles::countRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("expected");

    // countRecords_data expects one record for each field that is "*" after trimming, bare or
    // wholly quoted, wherever it stands on a line.
    const QByteArray one = TestBank::record("One?", { "A", "B", "C", "D" }, 1);
    const QByteArray two = TestBank::record("Two?", { "A", "B", "C", "D" }, 2);
    QTest::newRow("empty file") << QByteArray() << qint64(0);
    QTest::newRow("two records") << one + two << qint64(2);
    QTest::newRow("marker with spaces") << QByteArray(" * \r\nQ?\r\n") << qint64(1);
    QTest::newRow("blank line between records") << one + "\r\n" + two << qint64(2);
    QTest::newRow("star after a comma") << QByteArray("Q?, * ,x\r\n") << qint64(1);
    QTest::newRow("quoted star") << QByteArray("\"*\"\r\n") << qint64(1);
    // A star that shares its field with other text is not a marker.
    QTest::newRow("star inside a text") << QByteArray("**\r\n* *\r\n*?\r\n") << qint64(0);
    QTest::newRow("star inside quotes") << QByteArray("\"a,*\",\"* \"\r\n") << qint64(0);
    // Text after a closing quote is dropped, and `*"` is neither a bare star nor a quoted one, so
    // neither line has a marker.
    QTest::newRow("star after a closing quote") << QByteArray("\"a\"*,b\r\n*\"\r\n") << qint64(0);
    // Two marker fields on one line count as two records.
    QTest::newRow("two markers on a line") << QByteArray("*,*\r\n") << qint64(2);
    // A final star without a line end still counts.
    QTest::newRow("no final line end") << QByteArray("Q?\r\n*") << qint64(1);
    QTest::newRow("byte-order mark before the first marker")
        << "\xEF\xBB\xBF" + one + two << qint64(2);
    // Lines far longer than a piece of the file, as a crash can leave them.
    const QByteArray huge(600 * 1024, 'x');
    QTest::newRow("markers around a line longer than a piece")
        << one + huge + "\r\n" + two + huge << qint64(2);
    QTest::newRow("NUL bytes longer than a piece")
        << one + QByteArray(600 * 1024, '\0') + "\r\n" + two << qint64(2);
    // The commas make 614401 empty fields before the star, none of them a marker.
    QTest::newRow("marker after many commas")
        << QByteArray(600 * 1024, ',') + "*\r\n" + one << qint64(2);
    // The spaces are trimmed, so the first field is still a marker; the star on the next line,
    // which has no line end, counts too.
    QTest::newRow("marker followed by more spaces than a piece holds")
        << "*" + QByteArray(600 * 1024, ' ') + "\r\n*" << qint64(2);
    // The quoted stars form one field that is not a marker; the bare star after the comma is one.
    QTest::newRow("many stars in a quoted line longer than a piece") << "\""
            + QByteArray(600 * 1024, '*') + "\",*\r\n" << qint64(1);
}

void TestQuestionFiles::countRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, expected);
    TestBank bank;
    bank.write(3, bytes);
    // A fresh QuestionFiles for each call, so nothing carries over between calls.
    QCOMPARE(QuestionFiles().countRecords(3), expected);
}

void TestQuestionFiles::countRecordsOfMissingFile()
{
    TestBank bank;
    // Both counting and reading a missing file throw, and each message names the path in native
    // form.
    const QString message = bankErrorOf([] { QuestionFiles().countRecords(4); });
    QVERIFY2(message.contains(nativePath(4)), qPrintable(message));
    QVERIFY2(bankErrorOf([] { QuestionFiles().readRecord(4, 1); }).contains(nativePath(4)),
        "ReadRecord");
}

// Records of varying length so that the ends of the pieces the file is read in fall everywhere
// within a record.
void TestQuestionFiles::manyRecordsAcrossReads()
{
    TestBank bank;
    constexpr int count = 20000;
    // Question r carries r % 97 extra 'q's, so record lengths vary: r = 100 gives "Question
    // 100qqq?".
    const auto question
        = [](int r) { return "Question " + QByteArray::number(r) + QByteArray(r % 97, 'q') + "?"; };
    QByteArray bytes;
    for (int r = 1; r <= count; ++r)
        bytes += TestBank::record(
            question(r), { "A" + QByteArray::number(r), "B", "C", "D" }, r % 4 + 1);
    bank.write(5, bytes);

    QCOMPARE(QuestionFiles().countRecords(5), qint64(count));
    // Samples the first record, the last record and two records in between.
    for (const int k : { 1, 4681, 13107, count }) {
        const QuestionRecord record = QuestionFiles().readRecord(5, k);
        // fromLatin1 is enough because the question bytes are plain ASCII.
        QCOMPARE(record.texts[0], QString::fromLatin1(question(k)));
        QCOMPARE(record.texts[1], QStringLiteral("A%1").arg(k));
        QCOMPARE(record.key, qint64(k % 4 + 1));
    }
}

// Where the file is read in pieces, a record or a line with a star may come apart anywhere;
// slides three records of odd layout across the ends of pieces of the usual sizes.
void TestQuestionFiles::recordsAcrossPieceBoundaries()
{
    // The first line has stars but no field that is only a star. Record 1's marker line ends in a
    // lone CR and its question in a lone LF. Record 2's marker is quoted with text after the
    // quote. Record 3's marker shares its line with its question "x*".
    const QByteArray records = "a*b,\"*,\"\r\n" // stars, but no marker
                               " * \rQ1?\nA1\r\nB1\r\nC1\r\nD1\r\n2\r\n"
                               "\"*\" tail\r\nQ2?\r\nA2\r\nB2\r\nC2\r\nD2\r\n4\r\n"
                               "*,x*\r\nA3\r\nB3\r\nC3\r\nD3\r\n1\r\n";
    const QList<QStringList> texts = { { "Q1?", "A1", "B1", "C1", "D1" },
        { "Q2?", "A2", "B2", "C2", "D2" }, { "x*", "A3", "B3", "C3", "D3" } };
    const qint64 keys[] = { 2, 4, 1 };

    TestBank bank;
    for (const qsizetype piece : { 4096, 65536, 262144 }) {
        // The filler line plus its CR LF takes piece - shift bytes, so shift 0 starts the records
        // exactly on the boundary. Each larger shift moves them back by one byte, until every byte
        // of them, and both of their ends, has sat on the boundary.
        for (qsizetype shift = 0; shift <= records.size() + 1; ++shift) {
            // The same category file is overwritten on every pass.
            bank.write(7, QByteArray(piece - shift - 2, 'x') + "\r\n" + records);
            // A label such as "4096-17" names the failing piece size and shift.
            const QByteArray where = QByteArray::number(piece) + "-" + QByteArray::number(shift);
            QVERIFY2(QuestionFiles().countRecords(7) == 3, where.constData());
            for (int k = 1; k <= 3; ++k) {
                const QuestionRecord record = QuestionFiles().readRecord(7, k);
                QVERIFY2(list(record.texts) == texts[k - 1], where.constData());
                QVERIFY2(record.key == keys[k - 1], where.constData());
            }
        }
    }
}

void TestQuestionFiles::readRecord_data()
{
    // Each row gives a file image, a 1-based index k, the expected trimmed texts and the expected
    // key.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("k");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<qint64>("key");

    const QByteArray first = TestBank::record("First?", { "A1", "B1", "C1", "D1" }, 1);
    const QByteArray second = TestBank::record("Second?", { "A2", "B2", "C2", "D2" }, 3);
    const QByteArray third = TestBank::record("Third?", { "A3", "B3", "C3", "D3" }, 4);
    const QStringList secondTexts { "Second?", "A2", "B2", "C2", "D2" };

    QTest::newRow("second of three")
        << first + second + third << qint64(2) << secondTexts << qint64(3);
    QTest::newRow("last of three") << first + second + third << qint64(3)
                                   << QStringList { "Third?", "A3", "B3", "C3", "D3" } << qint64(4);
    QTest::newRow("blank lines between records")
        << first + "\r\n" + second + "\r\n" + third << qint64(2) << secondTexts << qint64(3);
    // Spaces around the marker and around the key are trimmed.
    QTest::newRow("spaced marker and key")
        << first + " * \r\nSecond?\r\nA2\r\nB2\r\nC2\r\nD2\r\n 3 \r\n"
        << qint64(2) << secondTexts << qint64(3);
    QTest::newRow("key with a plus sign")
        << TestBank::record("Q?", { "A", "B", "C", "D" }, 1).replace("\r\n1\r\n", "\r\n+2\r\n")
        << qint64(1) << QStringList { "Q?", "A", "B", "C", "D" } << qint64(2);
    QTest::newRow("key with leading zeros")
        << TestBank::record("Q?", { "A", "B", "C", "D" }, 1).replace("\r\n1\r\n", "\r\n004\r\n")
        << qint64(1) << QStringList { "Q?", "A", "B", "C", "D" } << qint64(4);
    QTest::newRow("record after one cut short")
        << "*\r\nTorn?\r\nA1\r\n" + second << qint64(2) << secondTexts << qint64(3);
    QTest::newRow("record after one with a key out of range")
        << TestBank::record("First?", { "A1", "B1", "C1", "D1" }, 7) + second << qint64(2)
        << secondTexts << qint64(3);
    QTest::newRow("byte-order mark before record 1")
        << "\xEF\xBB\xBF" + second << qint64(1) << secondTexts << qint64(3);
    QTest::newRow("longest texts")
        << TestBank::record(
               QByteArray(MaxTextLength, 'q'), { "A", "B", "C", QByteArray(MaxTextLength, 'd') }, 2)
        << qint64(1)
        << QStringList { QString(MaxTextLength, 'q'), "A", "B", "C", QString(MaxTextLength, 'd') }
        << qint64(2);
    QTest::newRow("record after one with an overlong text")
        << TestBank::record(QByteArray(MaxTextLength + 1, 'q'), { "A1", "B1", "C1", "D1" }, 1)
            + second
        << qint64(2) << secondTexts << qint64(3);
    // Fields after the marker are taken by position, whatever line they stand on.
    QTest::newRow("fields by position")
        << QByteArray("*\r\nQ?\r\nA,B\r\nC\r\nD\r\n2\r\n") << qint64(1)
        << QStringList { "Q?", "A", "B", "C", "D" } << qint64(2);
    QTest::newRow("Windows-1252 text")
        << QByteArray("*\r\nCo\xFBt?\r\n\x80 1\r\n\xA3 2\r\n\x9C\r\n\x85\r\n2\r\n") << qint64(1)
        << QStringList { QStringLiteral("Coût?"), QStringLiteral("€ 1"), QStringLiteral("£ 2"),
               QStringLiteral("œ"), QStringLiteral("…") }
        << qint64(2);
}

void TestQuestionFiles::readRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, k);
    QFETCH(QStringList, texts);
    QFETCH(qint64, key);
    TestBank bank;
    bank.write(6, bytes);

    const QuestionRecord record = QuestionFiles().readRecord(6, k);
    QCOMPARE(list(record.texts), texts);
    QCOMPARE(record.key, key);
}

void TestQuestionFiles::readRecordErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("k");
    // The record is matched as whole words, so "record 1" cannot be satisfied by "record 12".
    QTest::addColumn<QString>("names"); // the record the message must name besides the file
    QTest::addColumn<QString>("reason"); // and in what words it must say what is wrong

    const QByteArray first = TestBank::record("First?", { "A1", "B1", "C1", "D1" }, 1);
    const QByteArray second = TestBank::record("Second?", { "A2", "B2", "C2", "D2" }, 2);

    // Builds a sound record 1, then a record 2 whose key line is exactly the given bytes.
    const auto withKey = [&](const QByteArray &key) {
        return first + "*\r\nSecond?\r\nA2\r\nB2\r\nC2\r\nD2\r\n" + key + "\r\n";
    };
    const QString badKey = QStringLiteral("is not 1, 2, 3 or 4");
    // A key that is no number and a number outside 1 to 4 fail alike.
    for (const char *key :
        { "x", "3b", "", "+", "-1", "0", "5", "4294967297", "99999999999999999999", "*x" }) {
        QTest::addRow("key \"%s\"", key)
            << withKey(key) << qint64(2) << "damaged record 2"
            << QStringLiteral("answer key \"%1\" %2").arg(QLatin1String(key), badKey);
    }
    // An overlong key is reported by its length, not quoted.
    QTest::newRow("key longer than any box")
        << withKey(QByteArray(MaxTextLength + 1, '1')) << qint64(2) << "damaged record 2"
        << QStringLiteral("answer key is longer than %1 characters").arg(MaxTextLength);
    // Two lines lost in record 1: the next marker stands where its key should be. The damage is
    // in record 1, not in the record whose marker came too soon.
    QTest::newRow("lines missing in the middle")
        << QByteArray("*\r\nFirst?\r\nA1\r\nB1\r\n1\r\n") + second << qint64(1)
        << "damaged record 1"
        << "cut short, with a record marker \"*\" where its answer D";
    QTest::newRow("write cut off, then another record appended")
        << QByteArray("*\r\nTorn?\r\nA1\r\n") + second << qint64(1) << "damaged record 1"
        << "cut short, with a record marker \"*\" where its answer B";
    QTest::newRow("marker as the key") << withKey("*") << qint64(2) << "damaged record 2"
                                       << "where its answer key should be";
    QTest::newRow("question longer than any box")
        << first + TestBank::record(QByteArray(MaxTextLength + 1, 'q'), { "A", "B", "C", "D" }, 1)
        << qint64(2) << "damaged record 2"
        << QStringLiteral("its question is longer than %1 characters").arg(MaxTextLength);
    // An absent record is not called damaged: only "record 1" must appear, with the "has no"
    // wording.
    QTest::newRow("empty file") << QByteArray() << qint64(1) << "record 1"
                                << "has no record 1";
    // The message also reports how many records the file holds.
    QTest::newRow("fewer records than asked") << first + second << qint64(3) << "record 3"
                                              << "has no record 3; it holds 2";
    QTest::newRow("record cut short at the end") << first + "*\r\nSecond?\r\nA2\r\nB2\r\n"
                                                 << qint64(2) << "damaged record 2"
                                                 << "the file ends where its answer C should be";
    QTest::newRow("key line missing at the end")
        << first + "*\r\nSecond?\r\nA2\r\nB2\r\nC2\r\nD2\r\n"
        << qint64(2) << "damaged record 2"
        << "the file ends where its answer key should be";
}

void TestQuestionFiles::readRecordErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, k);
    QFETCH(QString, names);
    QFETCH(QString, reason);
    TestBank bank;
    bank.write(8, bytes);

    const QString message = bankErrorOf([k] { QuestionFiles().readRecord(8, k); });
    QVERIFY2(message.contains(nativePath(8)), qPrintable(message));
    // Escaping means any characters in the record words match literally inside the \b word bounds.
    const QRegularExpression whole(
        QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(names)));
    QVERIFY2(message.contains(whole), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));

    // The game reads the record field by field, and fails the same way.
    const QString asTheGameReads = bankErrorOf([k] {
        FieldReader reader(TestBank::path(8));
        reader.skipToRecord(k);
        for (int line = 0; line < 5; ++line)
            reader.readText();
        reader.readKey();
    });
    QCOMPARE(asTheGameReads, message);
}

void TestQuestionFiles::appendThreeToMissingFile()
{
    TestBank bank;
    QVERIFY(!QFileInfo::exists(TestBank::path(9)));
    // The file does not exist before this; the first append creates it.
    QuestionFiles().appendRecord(9, { "Q one?", "A1", "B1", "C1", "D1" }, "1");
    QuestionFiles().appendRecord(9, { "Q two?", "A2", "B2", "C2", "D2" }, "3");
    QuestionFiles().appendRecord(9, { "Q three?", "A3", "B3", "C3", "D3" }, "4");

    const QByteArray expected = TestBank::record("Q one?", { "A1", "B1", "C1", "D1" }, 1)
        + TestBank::record("Q two?", { "A2", "B2", "C2", "D2" }, 3)
        + TestBank::record("Q three?", { "A3", "B3", "C3", "D3" }, 4);
    const QByteArray bytes = bank.read(9);
    QCOMPARE(bytes, expected);
    // Each record is seven lines, the marker, question, four answers and key, so three records
    // give 21 CR LF pairs.
    QCOMPARE(bytes.count("\r\n"), 21);

    QCOMPARE(QuestionFiles().countRecords(9), qint64(3));
    const QuestionRecord second = QuestionFiles().readRecord(9, 2);
    QCOMPARE(list(second.texts), QStringList({ "Q two?", "A2", "B2", "C2", "D2" }));
    QCOMPARE(second.key, qint64(3));
}

void TestQuestionFiles::appendKeepsTextsAndReadsThemTrimmed()
{
    TestBank bank;
    QuestionFiles().appendRecord(2, { "  Spaced?  ", " a", "b ", "  c  ", "d" }, " 2");
    // Texts and key are written exactly as given, spaces included; only reading trims them.
    QCOMPARE(bank.read(2), QByteArray("*\r\n  Spaced?  \r\n a\r\nb \r\n  c  \r\nd\r\n 2\r\n"));

    const QuestionRecord record = QuestionFiles().readRecord(2, 1);
    QCOMPARE(list(record.texts), QStringList({ "Spaced?", "a", "b", "c", "d" }));
    QCOMPARE(record.key, qint64(2));
}

void TestQuestionFiles::appendAfterLastLine_data()
{
    QTest::addColumn<QByteArray>("before");
    // Append adds CR LF only when the last line has no line end at all; a lone LF or CR already
    // ends it.
    QTest::addColumn<QByteArray>("joint"); // what goes between the old bytes and the new record

    const QByteArray old = TestBank::record("Old?", { "A", "B", "C", "D" }, 2);
    QTest::newRow("ends with CR LF") << old << QByteArray();
    QTest::newRow("last line without line end") << old.chopped(2) << QByteArray("\r\n");
    QTest::newRow("ends with a lone LF") << old.chopped(2) + "\n" << QByteArray();
    QTest::newRow("ends with a lone CR") << old.chopped(2) + "\r" << QByteArray();
}

void TestQuestionFiles::appendAfterLastLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, joint);
    TestBank bank;
    bank.write(11, before);

    QuestionFiles().appendRecord(11, { "New?", "E", "F", "G", "H" }, "4");
    QCOMPARE(bank.read(11), before + joint + TestBank::record("New?", { "E", "F", "G", "H" }, 4));
    // The old record stays readable as record 1, with its key 2.
    QCOMPARE(QuestionFiles().countRecords(11), qint64(2));
    QCOMPARE(QuestionFiles().readRecord(11, 1).key, qint64(2));
    const QuestionRecord added = QuestionFiles().readRecord(11, 2);
    QCOMPARE(list(added.texts), QStringList({ "New?", "E", "F", "G", "H" }));
    QCOMPARE(added.key, qint64(4));
}

void TestQuestionFiles::appendEncoding()
{
    TestBank bank;
    QuestionFiles().appendRecord(12,
        { QStringLiteral("Price in €?"), QStringLiteral("£ 5"), QStringLiteral("Café"),
            QStringLiteral("“Œuvre”"), QStringLiteral("…") },
        "1");
    const QByteArray before = bank.read(12);
    // The file bytes are the texts encoded in Windows-1252.
    QCOMPARE(before,
        QByteArray("*\r\nPrice in \x80?\r\n\xA3 5\r\nCaf\xE9\r\n\x93\x8Cuvre\x94\r\n"
                   "\x85\r\n1\r\n"));
    QCOMPARE(QuestionFiles().readRecord(12, 1).texts[3], QStringLiteral("“Œuvre”"));

    // A text the files cannot hold stops the append before the file is touched.
    const QString message = bankErrorOf([] {
        QuestionFiles().appendRecord(12, { "Snow?", "A", QStringLiteral("☃"), "C", "D" }, "2");
    });
    QVERIFY2(message.contains(nativePath(12)), qPrintable(message));
    QCOMPARE(bank.read(12), before);

    // The same refusal for a key, in category 13, which does not exist yet: the append throws and
    // the file is not created.
    QVERIFY(!bankErrorOf([] {
        QuestionFiles().appendRecord(13, { "Q?", "A", "B", "C", "D" }, QStringLiteral("☃"));
    }).isEmpty());
    QVERIFY(!QFileInfo::exists(TestBank::path(13)));
}

void TestQuestionFiles::appendCannotOpen_data()
{
    QTest::addColumn<bool>("folderMissing");
    QTest::newRow("folder missing") << true;
    QTest::newRow("directory in place of the file") << false;
}

void TestQuestionFiles::appendCannotOpen()
{
    QFETCH(bool, folderMissing);
    TestBank bank;
    // Either the whole bank folder is removed, or a directory is placed at the category file's
    // path.
    if (folderMissing)
        QVERIFY(QDir(QuestionFiles::defaultFolder()).removeRecursively());
    else
        QVERIFY(QDir().mkdir(TestBank::path(14)));

    const QString message = bankErrorOf([] {
        QuestionFiles().appendRecord(14, { "Q?", "A", "B", "C", "D" }, "1");
    });
    QVERIFY2(message.contains(nativePath(14)), qPrintable(message));
    // A failed append must not recreate the folder.
    if (folderMissing) {
        QVERIFY(!QFileInfo::exists(QuestionFiles::defaultFolder()));
    } else {
        QVERIFY(QFileInfo(TestBank::path(14)).isDir());
        // Nor may it leave anything inside the directory.
        QVERIFY(QDir(TestBank::path(14)).isEmpty());
    }
}

// The disk fills up part-way through the record: the lines that did reach the file are taken
// back, so the file never holds half a record.
void TestQuestionFiles::appendFailingWriteLeavesFile()
{
    TestBank bank;
    // The old record lacks its final CR LF, so the append must first write a line end before the
    // new record.
    const QByteArray before = TestBank::record("Old?", { "A", "B", "C", "D" }, 2).chopped(2);
    bank.write(10, before);

    QString message;
    {
        // The limit is the old size plus 9 bytes, fewer than the line end plus the new record. It
        // lasts only for this block, so the reads below run without it.
        FileSizeLimit limit(before.size() + 9);
        QVERIFY(limit.isSet());
        message = bankErrorOf([] {
            QuestionFiles().appendRecord(
                10, { "A longer question?", "Alpha", "Bravo", "Charlie", "Delta" }, "3");
        });
    }
    QVERIFY2(message.contains(nativePath(10)), qPrintable(message));
    // The file is back to exactly its old bytes, still without a final line end.
    QCOMPARE(bank.read(10), before);
    QCOMPARE(QuestionFiles().countRecords(10), qint64(1));
}

// Appends are refused, before the file is touched, when the record would not read back as one
// sound record.
void TestQuestionFiles::appendRefusesUnreadableRecords_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");

    const QStringList sound = { "Q?", "A", "B", "C", "D" };
    // Texts that would split into more fields when read back get this reason.
    const QString split = QStringLiteral("would read back as more than one line of the record");
    QTest::newRow("comma") << QStringList { "Q?", "A", "B, or not", "C", "D" } << "1" << split;
    QTest::newRow("line break") << QStringList { "Q?\r\nA", "A", "B", "C", "D" } << "1" << split;
    QTest::newRow("lone CR") << QStringList { "Q?", "A", "B", "C", "D\r" } << "1" << split;
    // Read back, `"A" or, B` would give "A", dropping " or", and then " B" as an extra field.
    QTest::newRow("comma after a closing quote")
        << QStringList { "Q?", "\"A\" or, B", "B", "C", "D" } << "1" << split;
    // A text that trims to "*", or is "*" in quotes, would be counted as a marker.
    QTest::newRow("marker as an answer") << QStringList { "Q?", "A", " * ", "C",
        "D" } << "1" << QStringLiteral("would read back as the start of a new record");
    QTest::newRow("quoted marker as the question") << QStringList { "\"*\"", "A", "B", "C",
        "D" } << "1" << QStringLiteral("would read back as the start of a new record");
    QTest::newRow("text longer than any box")
        << QStringList { "Q?", "A", "B", "C", QString(MaxTextLength + 1, 'd') } << "1"
        << QStringLiteral("cannot hold a text longer than %1 characters").arg(MaxTextLength);
    // Only a single digit from 1 to 4 is accepted: "12" and "1,2" are refused even though they
    // begin with a valid digit.
    for (const char *key : { "0", "5", "-1", "", "x", "1,2", "*", "12" }) {
        QTest::addRow("key \"%s\"", key)
            << sound << QString::fromLatin1(key) << QStringLiteral("it must be 1, 2, 3 or 4");
    }
}

void TestQuestionFiles::appendRefusesUnreadableRecords()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    TestBank bank;
    const QByteArray before = TestBank::record("Old?", { "A", "B", "C", "D" }, 2);
    bank.write(3, before);

    const QString message = bankErrorOf([&] {
        // The five texts are passed as given, so each row's order decides which slot holds the bad
        // text.
        QuestionFiles().appendRecord(3, { texts[0], texts[1], texts[2], texts[3], texts[4] }, key);
    });
    QVERIFY2(message.contains(nativePath(3)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Every refusal leaves the existing record untouched.
    QCOMPARE(bank.read(3), before);
}

// A write cut off part-way (a crash, a killed process) leaves a torn record at the end. The next
// append starts on a line of its own; the torn record is reported as damaged, and the new one
// reads back whole.
void TestQuestionFiles::appendAfterCutOffWrite()
{
    TestBank bank;
    const QByteArray whole = TestBank::record("Whole?", { "A1", "B1", "C1", "D1" }, 1);
    // Four tails: one ending mid-line, one ending in a lone CR, a record lacking only its key, and
    // a bare marker with no line end.
    for (const QByteArray &torn : { QByteArray("*\r\nTorn?\r\nA2"), QByteArray("*\r\nTorn?\r"),
             QByteArray("*\r\nTorn?\r\nA2\r\nB2\r\nC2\r\nD2\r\n"), QByteArray("*") }) {
        bank.write(4, whole + torn);
        QuestionFiles().appendRecord(4, { "New?", "E", "F", "G", "H" }, "4");

        // Three markers in every case: the whole record, the torn one and the new one.
        QCOMPARE(QuestionFiles().countRecords(4), qint64(3));
        QCOMPARE(QuestionFiles().readRecord(4, 1).key, qint64(1));
        // The torn record reads as damaged; for the keyless tail, the new record's marker is what
        // stands where its key should be.
        const QString message = bankErrorOf([] { QuestionFiles().readRecord(4, 2); });
        QVERIFY2(message.contains(QStringLiteral("damaged record 2")), qPrintable(message));
        const QuestionRecord added = QuestionFiles().readRecord(4, 3);
        QCOMPARE(list(added.texts), QStringList({ "New?", "E", "F", "G", "H" }));
        QCOMPARE(added.key, qint64(4));
    }
}

// The game keeps its file open through the reveal while the question editor of the same program
// may add to it: neither waits for the other.
void TestQuestionFiles::appendWhileFieldReaderOpen()
{
    TestBank bank;
    bank.write(5, TestBank::record("First?", { "A", "B", "C", "D" }, 2));
    // The reader is opened and placed inside record 1 before the append runs.
    FieldReader reader(TestBank::path(5));
    reader.skipToRecord(1);
    QCOMPARE(reader.readText(), QStringLiteral("First?"));

    QuestionFiles().appendRecord(5, { "Second?", "E", "F", "G", "H" }, "3");
    for (const char *answer : { "A", "B", "C", "D" })
        QCOMPARE(reader.readText(), QString::fromLatin1(answer));
    QCOMPARE(reader.readKey(), qint64(2));
    QCOMPARE(QuestionFiles().countRecords(5), qint64(2));
}

// Four programs append 1000 records each to one file at the same time, while this one keeps
// reading it: every record arrives whole and exactly once, each program's in its own order, and
// no read ever meets a damaged record.
void TestQuestionFiles::appendsFromManyProcesses()
{
    constexpr int workers = 4;
    constexpr int perWorker = 1000;
    TestBank bank;
    const QByteArray first = TestBank::record("First?", { "A", "B", "C", "D" }, 1);
    bank.write(6, first);

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < workers; ++w) {
        auto process = std::make_unique<QProcess>();
        // Standard error is forwarded, so a worker's own failures show in the test log.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The arguments are the folder, category 6, the worker number w and the records per
        // worker.
        process->start(QStringLiteral(APPEND_WORKER),
            { bank.folder(), QStringLiteral("6"), QString::number(w), QString::number(perWorker) });
        QVERIFY2(process->waitForStarted(), qPrintable(process->errorString()));
        processes.push_back(std::move(process));
    }

    // Checks record k as the game would read it; false when it is not one of the workers'.
    const auto checkWorkerRecord = [](const QuestionRecord &record, int &worker, int &i) {
        const QRegularExpression question(QStringLiteral("^Worker (\\d+) record (\\d+)\\?$"));
        const QRegularExpressionMatch match = question.match(record.texts[0]);
        if (!match.hasMatch()) return false;
        worker = match.captured(1).toInt();
        i = match.captured(2).toInt();
        return record.texts == workerTexts(worker, i) && record.key == workerKey(worker, i);
    };

    // The seed is fixed, but which indices get sampled still depends on how far the workers have
    // got at each count.
    std::mt19937 random(6);
    qint64 reads = 0;
    // Starts at 1 for the record written before the workers; counts must never go down.
    qint64 lastCount = 1;
    const auto running = [&] {
        return std::any_of(processes.begin(), processes.end(),
            [](const auto &p) { return p->state() != QProcess::NotRunning; });
    };
    while (running()) {
        const qint64 count = QuestionFiles().countRecords(6);
        QVERIFY(count >= lastCount);
        lastCount = count;
        // Each pass reads the newest record and one chosen at random. Record 1 is skipped as it
        // belongs to no worker, and while the count is still 1 both picks are skipped.
        for (const qint64 k : { count, std::uniform_int_distribution<qint64>(1, count)(random) }) {
            if (k == 1) continue;
            QuestionRecord record;
            const QString message = bankErrorOf([&] { record = QuestionFiles().readRecord(6, k); });
            // Any error during the appends fails the test, so no read may meet a record that is
            // half written.
            QVERIFY2(message.isEmpty(), qPrintable(message));
            int worker, i;
            QVERIFY2(checkWorkerRecord(record, worker, i), qPrintable(record.texts[0]));
            ++reads;
        }
        for (const auto &process : processes)
            process->waitForFinished(0);
    }
    for (const auto &process : processes) {
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    qInfo("%lld records read while the appends went on", reads);
    // At least one read must have overlapped the appends, or the loop proved nothing.
    QVERIFY(reads > 0);

    // 1 + 4 × 1000 = 4001 records.
    QCOMPARE(QuestionFiles().countRecords(6), qint64(1 + workers * perWorker));
    // The next index expected from each worker; a worker's records must arrive 0, 1, 2 and so on,
    // with no gap, repeat or swap.
    std::vector<int> next(workers, 0);
    qint64 expectedSize = first.size();
    FieldReader reader(TestBank::path(6));
    reader.skipToRecord(1);
    // Steps past record 1's six fields, the question, four answers and key, read as plain texts.
    for (int line = 0; line < 6; ++line)
        reader.readText();
    for (qint64 k = 2; k <= 1 + workers * perWorker; ++k) {
        reader.skipToRecord(k);
        QuestionRecord record;
        for (QString &text : record.texts)
            text = reader.readText();
        record.key = reader.readKey();
        int worker, i;
        QVERIFY2(checkWorkerRecord(record, worker, i), qPrintable(record.texts[0]));
        QCOMPARE(i, next[worker]++);
        const QuestionTexts texts = workerTexts(worker, i);
        // Adds the exact byte size each record should take, built the same way TestBank::record
        // builds it.
        expectedSize += TestBank::record(texts[0].toLatin1(),
            { texts[1].toLatin1(), texts[2].toLatin1(), texts[3].toLatin1(), texts[4].toLatin1() },
            workerKey(worker, i))
                            .size();
    }
    QVERIFY(reader.atEnd());
    // Nothing but the records: no stray line ends, no half records.
    QCOMPARE(QFileInfo(TestBank::path(6)).size(), expectedSize);
}

// A rewrite renames a new file over the old one while it holds the lock. An append that was
// waiting for the lock meanwhile must then add to the new file: in the old one, which is no
// longer in the folder, its record would be lost.
void TestQuestionFiles::appendWaitingThroughRewrite()
{
#ifdef Q_OS_WIN
    QSKIP("a file that is open cannot be renamed over on Windows");
#else
    TestBank bank;
    const QString path = TestBank::path(7);
    bank.write(7, TestBank::record("Old?", { "A", "B", "C", "D" }, 1));
    // O_CLOEXEC keeps the descriptor, and with it the flock, from being inherited by the worker
    // started below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // This test holds the exclusive lock as a rewrite would.
    QCOMPARE(::flock(fd, LOCK_EX), 0);

    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QStringLiteral(APPEND_WORKER), { bank.folder(), "7", "3", "1" });
    QVERIFY2(worker.waitForStarted(), qPrintable(worker.errorString()));
    // Allows the worker 300 ms; if it finishes while the lock is still held, it did not wait. The
    // result is checked only after the lock is released.
    const bool finishedWhileLocked = worker.waitForFinished(300);

    const QByteArray rewritten = TestBank::record("New?", { "E", "F", "G", "H" }, 2);
    {
        // The replacement is closed at the end of this block, so its bytes are written before the
        // rename.
        QFile replacement(path + QStringLiteral(".new"));
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        QCOMPARE(replacement.write(rewritten), rewritten.size());
    }
    // The path now names a new inode, while the old inode is still open and locked through fd.
    QCOMPARE(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                 QFile::encodeName(path).constData()),
        0);
    ::close(fd);
    QVERIFY2(!finishedWhileLocked, "the append did not wait for the lock");
    QVERIFY(worker.waitForFinished());
    QCOMPARE(worker.exitCode(), 0);

    const QuestionTexts added = workerTexts(3, 0);
    // The old record has gone with the old inode; the worker's record 0 must follow the rewritten
    // one directly.
    QCOMPARE(bank.read(7),
        rewritten
            + TestBank::record(added[0].toLatin1(),
                { added[1].toLatin1(), added[2].toLatin1(), added[3].toLatin1(),
                    added[4].toLatin1() },
                workerKey(3, 0)));
#endif
}

// An append cut off mid-write leaves its note; whoever locks the file next, to read or to append,
// cuts the file back first, so that no reader ever sees the part written.
void TestQuestionFiles::cutOffAppendIsTakenBack_data()
{
    QTest::addColumn<QString>("opener");
    // A sound note, one written only in part, or one whose inode is not the file's.
    QTest::addColumn<QString>("note"); // "sound", "torn" or "other file"
    QTest::addColumn<bool>("cut"); // whether the torn tail goes

    for (const char *opener : { "count", "read", "field reader", "append" }) {
        QTest::addRow("%s, sound note", opener) << opener << "sound" << true;
        // A torn note drops its newline and the two bytes before it, and it must be ignored.
        QTest::addRow("%s, note cut off before the append began", opener)
            << opener << "torn" << false;
        QTest::addRow("%s, note of another file", opener) << opener << "other file" << false;
    }
}

void TestQuestionFiles::cutOffAppendIsTakenBack()
{
    QFETCH(QString, opener);
    QFETCH(QString, note);
    QFETCH(bool, cut);
    TestBank bank;
    const QByteArray whole = TestBank::record("Whole?", { "A1", "B1", "C1", "D1" }, 1);
    const QByteArray tail = "*\r\nTorn?\r\nA2\r\nB2";
    bank.write(3, whole + tail);
    // The sound note cuts the file back to exactly the whole record.
    const QByteArray sound = noteFor(3, whole.size());
    writeNote(3,
        note == QLatin1String("sound")      ? sound
            : note == QLatin1String("torn") ? sound.chopped(3)
                                            : noteFor(3, whole.size()).replace(" 1", " 2"));
    if (note == QLatin1String("other file")) {
        // The note of a file that has since been put in its place, by another inode.
        const QList<QByteArray> words = sound.trimmed().split(' ');
        // Same size and device, but the inode plus one, so the note describes some other file and
        // the tail must stay.
        writeNote(3,
            "rollback " + words[1] + ' ' + words[2] + ' '
                + QByteArray::number(words[3].toULongLong() + 1) + '\n');
    }

    const QByteArray added = TestBank::record("New?", { "E", "F", "G", "H" }, 4);
    if (opener == QLatin1String("count")) {
        // With the cut, the torn marker has gone and one record is left; without it, the torn
        // marker still counts.
        QCOMPARE(QuestionFiles().countRecords(3), qint64(cut ? 1 : 2));
    } else if (opener == QLatin1String("read")) {
        const QString message = bankErrorOf([] { QuestionFiles().readRecord(3, 2); });
        // After the cut there is no record 2 at all; without it, record 2 is the damaged tail.
        QVERIFY2(
            message.contains(cut ? "has no record 2" : "damaged record 2"), qPrintable(message));
    } else if (opener == QLatin1String("field reader")) {
        FieldReader reader(TestBank::path(3));
        reader.skipToRecord(1);
        for (int i = 0; i < 5; ++i)
            reader.readText();
        QCOMPARE(reader.readKey(), qint64(1));
        // After record 1's key, the reader is at the end only if the tail was cut.
        QCOMPARE(reader.atEnd(), cut);
    } else {
        QuestionFiles().appendRecord(3, { "New?", "E", "F", "G", "H" }, "4");
    }
    const QByteArray kept = cut ? whole : whole + tail;
    QCOMPARE(bank.read(3),
        opener == QLatin1String("append") ? kept + (cut ? "" : "\r\n") + added : kept);
    // The note is removed in every row, including those where it was ignored.
    QVERIFY(!QFileInfo::exists(notePath(3)));
}

// The worker is killed by the system in the middle of writing its records (it may write no more
// than a part of them), as by a kill or a power cut; the next reader sees the file as it was.
void TestQuestionFiles::appendKilledMidWriteIsTakenBack()
{
    TestBank bank;
    const QByteArray before = TestBank::record("First?", { "A", "B", "C", "D" }, 1);
    bank.write(8, before);
    auto worker = startWorker(bank, 8, 1);
    // The old size plus 20 bytes, fewer than the worker's record, so the write stops part-way.
    const rlim_t limit = rlim_t(before.size() + 20);
    worker->setChildProcessModifier([limit] {
        // Core dumps are turned off, so the crash leaves no core file behind.
        rlimit none { 0, 0 };
        setrlimit(RLIMIT_CORE, &none);
        // Past the limit, the system writes what fits and then stops the program by SIGXFSZ.
        rlimit size { limit, limit };
        setrlimit(RLIMIT_FSIZE, &size);
        // If SIGXFSZ were ignored, writes past the limit would fail with EFBIG instead of stopping
        // the program.
        signal(SIGXFSZ, SIG_DFL);
    });
    worker->start();
    QVERIFY(worker->waitForFinished(30000));
    QCOMPARE(worker->exitStatus(), QProcess::CrashExit);
    // The file stopped exactly at the limit, and the append's note was left behind.
    QCOMPARE(QFileInfo(TestBank::path(8)).size(), qint64(limit));
    QVERIFY(QFileInfo::exists(notePath(8)));

    // The next count cuts the file back to its old bytes and removes the note.
    QCOMPARE(QuestionFiles().countRecords(8), qint64(1));
    QCOMPARE(bank.read(8), before);
    QVERIFY(!QFileInfo::exists(notePath(8)));
}

// When the system cannot say that the records are on the disk, the append is refused and the
// file is left as it was.
void TestQuestionFiles::appendRefusedWhenNotSaved()
{
    TestBank bank;
    const QByteArray before = TestBank::record("First?", { "A", "B", "C", "D" }, 1);
    bank.write(13, before);
    auto worker = startWorker(bank, 13, 1);
    // Separate channels, so the worker's standard error can be read below.
    worker->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The worker runs with the FAIL_SYNC library preloaded and FAIL_SYNC_OF naming category 13's
    // file; the checks below expect the append to fail with an input/output error.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAIL_SYNC));
    environment.insert(QStringLiteral("FAIL_SYNC_OF"), QStringLiteral("Questions13.txt"));
    // The sanitizers' runtime need not come first for this one stand-in.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS"))
            + QStringLiteral(":verify_asan_link_order=0"));
    worker->setProcessEnvironment(environment);
    worker->start();
    QVERIFY(worker->waitForFinished(30000));
    const QByteArray errors = worker->readAllStandardError();
    // Exit code 1 is the worker's report of a failed append.
    QCOMPARE(worker->exitCode(), 1);
    QVERIFY2(
        errors.contains("could not be saved to the disk: Input/output error"), errors.constData());
    // The refused append leaves the file as it was.
    QCOMPARE(bank.read(13), before);
    QCOMPARE(QuestionFiles().countRecords(13), qint64(1));
}

void TestQuestionFiles::notOrdinaryFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A folder gets its own wording; the device and the pipe share one reason.
    QTest::newRow("folder") << "folder"
                            << "is a folder, not a file";
    QTest::newRow("link to a device")
        << "device"
        << "is not an ordinary file: it is a device, a pipe or a socket";
    QTest::newRow("named pipe") << "pipe"
                                << "is not an ordinary file: it is a device, a pipe or a socket";
}

// Counting, reading and adding all say in plain words that the file is not one; none of them
// waits for a pipe's writer or reads a device for ever.
void TestQuestionFiles::notOrdinaryFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestBank bank;
    const QString path = TestBank::path(7);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("device")) {
        // A symbolic link to /dev/zero: a reader that followed it and kept reading would never
        // reach an end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // Opening a FIFO for reading blocks until some writer opens it, and none ever does here.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }

    // Counting, reading by index, merely constructing a FieldReader, and appending must each
    // throw.
    const QStringList messages = {
        bankErrorOf([] { QuestionFiles().countRecords(7); }),
        bankErrorOf([] { QuestionFiles().readRecord(7, 1); }),
        bankErrorOf([] { FieldReader reader(TestBank::path(7)); }),
        bankErrorOf([] {
            QuestionFiles().appendRecord(7, { "Q?", "A", "B", "C", "D" }, "1");
        }),
    };
    for (const QString &message : messages) {
        QVERIFY2(message.contains(nativePath(7)), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }
}

// Runs the tests under a QCoreApplication, with no GUI; the .moc include supplies the meta-object
// code for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestQuestionFiles)
#include "tst_questionfiles.moc"
