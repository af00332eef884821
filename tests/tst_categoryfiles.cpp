/*
 * Tests the layer that stores the question bank as one Windows-1252 text file per category. It
 * covers the file paths, the codec, FieldReader's splitting of lines into trimmed fields at
 * commas, quotes and any line end, and CountRecords' counting of star markers. It also covers
 * ReadRecord, which picks the k-th record's five texts and key, and AppendRecord, which adds a
 * record at the end. Each test uses a TestBank to put raw bytes into CategoryPath(n), calls the
 * function, and compares the result. Failures surface as a BankError whose message names the
 * file's native path, which is caught with bankErrorOf.
 */
#include "bank/categoryfiles.h"
#include "bank/cp1252.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

using Texts = std::array<QString, 5>;

QStringList list(const Texts &texts)
{
    // Copies the five record texts into a QStringList so that QCOMPARE can print both sides.
    return QStringList(texts.begin(), texts.end());
}

// The message of the BankError that `call` throws; empty when it throws none.
template<typename Call> QString bankErrorOf(Call &&call)
{
    try {
        call();
    } catch (const BankError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

QString nativePath(int n)
{
    // Error messages name the file with native separators, so the tests look for that form of the
    // path.
    return QDir::toNativeSeparators(CategoryPath(n));
}

// Lowers the largest file this process may write, so that a write stops part-way as it does on
// a full disk. Writing past the limit raises SIGXFSZ, which is ignored so that write() fails.
class FileSizeLimit
{
public:
    // Saves the current limit and lowers only the soft limit, keeping the hard limit. m_set tells
    // the test whether setrlimit took effect. The old SIGXFSZ handler is kept so the destructor
    // can put it back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        // Restores the saved limit and handler even when lowering failed; a scope around the call
        // keeps the limit to that call alone.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old {};
    bool m_set = false;
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class TestCategoryFiles : public QObject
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
};

void TestCategoryFiles::categoryPath_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "Questions01.txt";
    QTest::newRow("7") << 7 << "Questions07.txt";
    QTest::newRow("10") << 10 << "Questions10.txt";
    QTest::newRow("15") << 15 << "Questions15.txt";
}

void TestCategoryFiles::categoryPath()
{
    QFETCH(int, n);
    QFETCH(QString, name);
    TestBank bank;
#ifdef Q_OS_WIN
    // The Windows path is fixed. Elsewhere the expected folder is built from XDG_DATA_HOME as the
    // environment holds it while the test runs.
    QCOMPARE(BankFolder(), QStringLiteral("c:\\Program Files\\Trivora\\"));
#else
    QCOMPARE(BankFolder(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trivora/"));
#endif
    // Numbers are padded to two digits, so category 7 maps to Questions07.txt in the bank folder.
    QCOMPARE(CategoryPath(n), BankFolder() + name);
}

// Fixed code points, not the codec's own table, so that a slip in the table cannot hide itself.
void TestCategoryFiles::codec_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");

    // The table is indexed by byte minus 0x80, covering 0x80 to 0x9F. A zero marks a byte with no
    // mapping; the loop skips it and leaves it to codecRefuses. For example, i = 0 adds the row
    // "0x80".
    const int high[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
        0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };
    for (int i = 0; i < 32; ++i) {
        if (high[i]) QTest::addRow("0x%X", 0x80 + i) << 0x80 + i << high[i];
    }
    // Outside 0x80 to 0x9F a byte and its code point share one value; these rows check both edges
    // of that range.
    QTest::newRow("0x7F last ASCII") << 0x7F << 0x7F;
    QTest::newRow("0xA0 no-break space") << 0xA0 << 0xA0;
    QTest::newRow("0xA3 pound") << 0xA3 << 0xA3;
    QTest::newRow("0xFF y diaeresis") << 0xFF << 0xFF;
}

void TestCategoryFiles::codec()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    const QByteArray bytes(1, char(byte));
    const QString text { QChar(char16_t(codePoint)) };

    // Each row is checked both ways: one byte decodes to one character, and that character encodes
    // back to the same single byte.
    QCOMPARE(fromCp1252(bytes), text);
    QCOMPARE(toCp1252(text), std::optional<QByteArray>(bytes));
}

// The five bytes the code page leaves undefined are C1 controls when read; nothing writes them.
void TestCategoryFiles::codecRefuses_data()
{
    QTest::addColumn<int>("codePoint");
    // These five bytes decode to the C1 control of the same value, but encoding that control must
    // be refused.
    for (const int undefined : { 0x81, 0x8D, 0x8F, 0x90, 0x9D })
        QTest::addRow("U+%04X undefined byte", undefined) << undefined;
    // U+0080 and U+009F look like byte values, but their bytes decode to other characters, so the
    // controls themselves cannot be written.
    QTest::newRow("U+0080 C1 control of the euro's byte") << 0x80;
    QTest::newRow("U+009F C1 control of Y diaeresis's byte") << 0x9F;
    QTest::newRow("U+0100 first past Latin-1") << 0x100;
    QTest::newRow("U+20AD beside the euro") << 0x20AD;
}

void TestCategoryFiles::codecRefuses()
{
    QFETCH(int, codePoint);
    // Refusal is an empty optional, not a substituted byte.
    QCOMPARE(toCp1252(QString(QChar(char16_t(codePoint)))), std::nullopt);
}

void TestCategoryFiles::fields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // An empty file yields no field at all, while a file holding one empty line yields one empty
    // field.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("spaces around a field")
        << QByteArray("   two words  \r\n") << QStringList { "two words" };
    QTest::newRow("comma splits") << QByteArray("a,  b  ,c\r\n") << QStringList { "a", "b", "c" };
    // A comma at line end leaves an empty field before the line end; the next line starts a new
    // field.
    QTest::newRow("comma at line end") << QByteArray("a,\r\nb\r\n") << QStringList { "a", "", "b" };
    QTest::newRow("lone comma") << QByteArray(",\r\n") << QStringList { "", "" };
    QTest::newRow("empty line") << QByteArray("\r\n") << QStringList { "" };
    QTest::newRow("line of spaces")
        << QByteArray("a\r\n   \r\nb\r\n") << QStringList { "a", "", "b" };
    QTest::newRow("quoted with commas and spaces")
        << QByteArray("  \" x, y \",z\r\n") << QStringList { " x, y ", "z" };
    // Without a closing quote the field runs to the line end and keeps the comma; it does not run
    // on into the next line.
    QTest::newRow("unclosed quote runs to line end")
        << QByteArray("\"a, b\r\nc\r\n") << QStringList { "a, b", "c" };
    // Anything between a closing quote and the next comma or line end is dropped, so "c"d gives c.
    QTest::newRow("text after closing quote dropped")
        << QByteArray("\"a\" tail,b\r\n\"c\"d\r\ne\r\n") << QStringList { "a", "b", "c", "e" };
    QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r\n") << QStringList { "a", "b" };
    QTest::newRow("lone LF ends a line") << QByteArray("a\nb\n") << QStringList { "a", "b" };
    // LF followed by CR counts as two line ends, giving an empty field between a and b; only CR
    // then LF is one.
    QTest::newRow("LF CR is two line ends")
        << QByteArray("a\n\rb\r\n") << QStringList { "a", "", "b" };
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList { "a", "b" };
    QTest::newRow("final lone CR") << QByteArray("a\r") << QStringList { "a" };
    QTest::newRow("Windows-1252 bytes") << QByteArray("\x80 5,\xA3 3,caf\xE9 \x93ok\x94\r\n")
                                        << QStringList { QStringLiteral("€ 5"),
                                               QStringLiteral("£ 3"), QStringLiteral("café “ok”") };

    // The file is read in pieces; a CR LF or a line must not come apart where a piece ends.
    for (const int pad : { 4095, 65535, 262143, 1048575 }) {
        // With pad bytes of x before it, the CR sits at offset pad and the LF at pad + 1. For
        // example, pad 4095 puts the CR at the last byte of a 4096-byte piece and the LF at the
        // first byte of the next.
        QTest::addRow("CR LF after %d bytes", pad) << QByteArray(pad, 'x') + "\r\nb\r\n"
                                                   << QStringList { QString(pad, 'x'), "b" };
    }
}

void TestCategoryFiles::fields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    TestBank bank;
    bank.write(1, bytes);

    FieldReader reader(CategoryPath(1));
    QStringList fields;
    // atEnd is checked before each readText, so an empty file yields no fields while a final line
    // without a line end still yields its field.
    while (!reader.atEnd())
        fields << reader.readText();
    QCOMPARE(fields, expected);
}

void TestCategoryFiles::countRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("expected");

    const QByteArray one = TestBank::record("One?", { "A", "B", "C", "D" }, 1);
    const QByteArray two = TestBank::record("Two?", { "A", "B", "C", "D" }, 2);
    QTest::newRow("empty file") << QByteArray() << qint64(0);
    QTest::newRow("two records") << one + two << qint64(2);
    // Fields are trimmed, so " * " counts as a marker.
    QTest::newRow("marker with spaces") << QByteArray(" * \r\nQ?\r\n") << qint64(1);
    QTest::newRow("blank line between records") << one + "\r\n" + two << qint64(2);
    // A marker is any field whose text is a lone star, whether it opens the line, follows a comma,
    // or is quoted.
    QTest::newRow("star after a comma") << QByteArray("Q?, * ,x\r\n") << qint64(1);
    QTest::newRow("quoted star") << QByteArray("\"*\"\r\n") << qint64(1);
    // Stars within longer texts are not markers.
    QTest::newRow("star inside a text") << QByteArray("**\r\n* *\r\n*?\r\n") << qint64(0);
    QTest::newRow("star inside quotes") << QByteArray("\"a,*\",\"* \"\r\n") << qint64(0);
    // The star after "a" is dropped along with the rest of the field's tail, and *" is a star
    // followed by a quote, not a lone star.
    QTest::newRow("star after a closing quote") << QByteArray("\"a\"*,b\r\n*\"\r\n") << qint64(0);
    // Each field counts, so two star fields on one line make two records.
    QTest::newRow("two markers on a line") << QByteArray("*,*\r\n") << qint64(2);
    // A final star without a line end still counts.
    QTest::newRow("no final line end") << QByteArray("Q?\r\n*") << qint64(1);
}

void TestCategoryFiles::countRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, expected);
    TestBank bank;
    bank.write(3, bytes);
    QCOMPARE(CountRecords(3), expected);
}

void TestCategoryFiles::countRecordsOfMissingFile()
{
    TestBank bank;
    // A missing file is an error, not zero records, for both counting and reading, and each
    // message names the file.
    const QString message = bankErrorOf([] { CountRecords(4); });
    QVERIFY2(message.contains(nativePath(4)), qPrintable(message));
    QVERIFY2(bankErrorOf([] { ReadRecord(4, 1); }).contains(nativePath(4)), "ReadRecord");
}

// Records of varying length so that the ends of the pieces the file is read in fall everywhere
// within a record.
void TestCategoryFiles::manyRecordsAcrossReads()
{
    TestBank bank;
    constexpr int count = 20000;
    const auto question
        = [](int r) { return "Question " + QByteArray::number(r) + QByteArray(r % 97, 'q') + "?"; };
    QByteArray bytes;
    for (int r = 1; r <= count; ++r)
        bytes += TestBank::record(
            question(r), { "A" + QByteArray::number(r), "B", "C", "D" }, r % 4 + 1);
    bank.write(5, bytes);

    QCOMPARE(CountRecords(5), qint64(count));
    // Checks the first and last records and two in between, so records far into the file are found
    // by counting markers across many pieces.
    for (const int k : { 1, 4681, 13107, count }) {
        const QuestionRecord record = ReadRecord(5, k);
        QCOMPARE(record.texts[0], QString::fromLatin1(question(k)));
        QCOMPARE(record.texts[1], QStringLiteral("A%1").arg(k));
        QCOMPARE(record.key, qint64(k % 4 + 1));
    }
}

// Where the file is read in pieces, a record or a line with a star may come apart anywhere;
// slides three records of odd layout across the ends of pieces of the usual sizes.
void TestCategoryFiles::recordsAcrossPieceBoundaries()
{
    const QByteArray records = "a*b,\"*,\"\r\n" // stars, but no marker
                               " * \rQ1?\nA1\r\nB1\r\nC1\r\nD1\r\n2\r\n"
                               "\"*\" tail\r\nQ2?\r\nA2\r\nB2\r\nC2\r\nD2\r\n4\r\n"
                               "*,x*\r\nA3\r\nB3\r\nC3\r\nD3\r\n1\r\n";
    const QList<QStringList> texts = { { "Q1?", "A1", "B1", "C1", "D1" },
        { "Q2?", "A2", "B2", "C2", "D2" }, { "x*", "A3", "B3", "C3", "D3" } };
    const qint64 keys[] = { 2, 4, 1 };

    TestBank bank;
    for (const qsizetype piece : { 4096, 65536, 262144 }) {
        for (qsizetype shift = 0; shift <= records.size() + 1; ++shift) {
            // The pad line is piece − shift − 2 bytes of x plus CR LF, so records starts at offset
            // piece − shift. For example, with piece 4096 and shift 10, the first 10 bytes of
            // records lie in the first piece. Shifting up to size + 1 moves every byte of records,
            // and the pad's CR LF, across the piece end.
            bank.write(7, QByteArray(piece - shift - 2, 'x') + "\r\n" + records);
            // Labels each failure with the piece size and shift that caused it.
            const QByteArray where = QByteArray::number(piece) + "-" + QByteArray::number(shift);
            QVERIFY2(CountRecords(7) == 3, where.constData());
            for (int k = 1; k <= 3; ++k) {
                const QuestionRecord record = ReadRecord(7, k);
                QVERIFY2(list(record.texts) == texts[k - 1], where.constData());
                QVERIFY2(record.key == keys[k - 1], where.constData());
            }
        }
    }
}

void TestCategoryFiles::readRecord_data()
{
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
    // The marker and the key are trimmed before use, so " 3 " reads as key 3.
    QTest::newRow("spaced marker and key")
        << first + " * \r\nSecond?\r\nA2\r\nB2\r\nC2\r\nD2\r\n 3 \r\n"
        << qint64(2) << secondTexts << qint64(3);
    // The key line is changed from 1 to +2; a leading plus sign is accepted.
    QTest::newRow("key with a plus sign")
        << TestBank::record("Q?", { "A", "B", "C", "D" }, 1).replace("\r\n1\r\n", "\r\n+2\r\n")
        << qint64(1) << QStringList { "Q?", "A", "B", "C", "D" } << qint64(2);
    // Negative keys are read as they are; ReadRecord does not check the range of the key.
    QTest::newRow("negative key") << TestBank::record("Q?", { "A", "B", "C", "D" }, -1) << qint64(1)
                                  << QStringList { "Q?", "A", "B", "C", "D" } << qint64(-1);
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

void TestCategoryFiles::readRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, k);
    QFETCH(QStringList, texts);
    QFETCH(qint64, key);
    TestBank bank;
    bank.write(6, bytes);

    const QuestionRecord record = ReadRecord(6, k);
    QCOMPARE(list(record.texts), texts);
    QCOMPARE(record.key, key);
}

void TestCategoryFiles::readRecordErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("k");
    QTest::addColumn<QString>("names"); // what the message must say besides the file

    const QByteArray first = TestBank::record("First?", { "A1", "B1", "C1", "D1" }, 1);
    const QByteArray second = TestBank::record("Second?", { "A2", "B2", "C2", "D2" }, 2);

    QTest::newRow("key not a number") << first + "*\r\nSecond?\r\nA2\r\nB2\r\nC2\r\nD2\r\nx\r\n"
                                      << qint64(2) << "damaged record 2";
    // The whole trimmed key line must be a number, so 3b makes the record damaged instead of being
    // read as 3.
    QTest::newRow("key with trailing text")
        << first + "*\r\nSecond?\r\nA2\r\nB2\r\nC2\r\nD2\r\n3b\r\n"
        << qint64(2) << "damaged record 2";
    QTest::newRow("empty key") << QByteArray("*\r\nQ?\r\nA\r\nB\r\nC\r\nD\r\n\r\n") << qint64(1)
                               << "damaged record 1";
    // A key too large for qint64 is reported as damage rather than wrapped or clipped.
    QTest::newRow("key beyond 64 bits")
        << QByteArray("*\r\nQ?\r\nA\r\nB\r\nC\r\nD\r\n99999999999999999999\r\n") << qint64(1)
        << "damaged record 1";
    // Two lines lost in record 1: the next marker becomes an answer and the next question the
    // key. The damage is in record 1, not in the record whose marker was swallowed.
    QTest::newRow("lines missing in the middle") << QByteArray("*\r\nFirst?\r\nA1\r\nB1\r\n1\r\n")
            + second << qint64(1) << "damaged record 1";
    // For these rows only the words record N are required, so the message may or may not call the
    // record damaged.
    QTest::newRow("empty file") << QByteArray() << qint64(1) << "record 1";
    QTest::newRow("fewer records than asked") << first + second << qint64(3) << "record 3";
    QTest::newRow("record cut short at the end") << first + "*\r\nSecond?\r\nA2\r\nB2\r\n"
                                                 << qint64(2) << "record 2";
    QTest::newRow("key line missing at the end")
        << first + "*\r\nSecond?\r\nA2\r\nB2\r\nC2\r\nD2\r\n"
        << qint64(2) << "record 2";
}

void TestCategoryFiles::readRecordErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, k);
    QFETCH(QString, names);
    TestBank bank;
    bank.write(8, bytes);

    const QString message = bankErrorOf([k] { ReadRecord(8, k); });
    QVERIFY2(message.contains(nativePath(8)), qPrintable(message));
    // The \b anchors stop "record 1" from matching within "record 12"; escape keeps the text
    // literal.
    const QRegularExpression whole(
        QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(names)));
    QVERIFY2(message.contains(whole), qPrintable(message));
}

void TestCategoryFiles::appendThreeToMissingFile()
{
    TestBank bank;
    QVERIFY(!QFileInfo::exists(CategoryPath(9)));
    // The file does not exist before the first append, so the first append creates it and the next
    // two add to it.
    AppendRecord(9, { "Q one?", "A1", "B1", "C1", "D1" }, "1");
    AppendRecord(9, { "Q two?", "A2", "B2", "C2", "D2" }, "3");
    AppendRecord(9, { "Q three?", "A3", "B3", "C3", "D3" }, "4");

    const QByteArray expected = TestBank::record("Q one?", { "A1", "B1", "C1", "D1" }, 1)
        + TestBank::record("Q two?", { "A2", "B2", "C2", "D2" }, 3)
        + TestBank::record("Q three?", { "A3", "B3", "C3", "D3" }, 4);
    const QByteArray bytes = bank.read(9);
    QCOMPARE(bytes, expected);
    // Three records of seven lines each give 21 CR LF pairs, with no other line ends.
    QCOMPARE(bytes.count("\r\n"), 21);

    QCOMPARE(CountRecords(9), qint64(3));
    const QuestionRecord second = ReadRecord(9, 2);
    QCOMPARE(list(second.texts), QStringList({ "Q two?", "A2", "B2", "C2", "D2" }));
    QCOMPARE(second.key, qint64(3));
}

void TestCategoryFiles::appendKeepsTextsAndReadsThemTrimmed()
{
    TestBank bank;
    // Texts and key are written byte for byte, spaces included; only reading trims them.
    AppendRecord(2, { "  Spaced?  ", " a", "b ", "  c  ", "d" }, " 2");
    QCOMPARE(bank.read(2), QByteArray("*\r\n  Spaced?  \r\n a\r\nb \r\n  c  \r\nd\r\n 2\r\n"));

    const QuestionRecord record = ReadRecord(2, 1);
    QCOMPARE(list(record.texts), QStringList({ "Spaced?", "a", "b", "c", "d" }));
    QCOMPARE(record.key, qint64(2));
}

void TestCategoryFiles::appendAfterLastLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("joint"); // what goes between the old bytes and the new record

    const QByteArray old = TestBank::record("Old?", { "A", "B", "C", "D" }, 2);
    // A CR LF is added only when the last line has no line end at all. A lone LF or a lone CR
    // already ends the line, so nothing is added before the new record.
    QTest::newRow("ends with CR LF") << old << QByteArray();
    QTest::newRow("last line without line end") << old.chopped(2) << QByteArray("\r\n");
    QTest::newRow("ends with a lone LF") << old.chopped(2) + "\n" << QByteArray();
    QTest::newRow("ends with a lone CR") << old.chopped(2) + "\r" << QByteArray();
}

void TestCategoryFiles::appendAfterLastLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, joint);
    TestBank bank;
    bank.write(11, before);

    AppendRecord(11, { "New?", "E", "F", "G", "H" }, "4");
    QCOMPARE(bank.read(11), before + joint + TestBank::record("New?", { "E", "F", "G", "H" }, 4));
    // The old record is still whole and first, with the new one second, in each case.
    QCOMPARE(CountRecords(11), qint64(2));
    QCOMPARE(ReadRecord(11, 1).key, qint64(2));
    const QuestionRecord added = ReadRecord(11, 2);
    QCOMPARE(list(added.texts), QStringList({ "New?", "E", "F", "G", "H" }));
    QCOMPARE(added.key, qint64(4));
}

void TestCategoryFiles::appendEncoding()
{
    TestBank bank;
    AppendRecord(12,
        { QStringLiteral("Price in €?"), QStringLiteral("£ 5"), QStringLiteral("Café"),
            QStringLiteral("“Œuvre”"), QStringLiteral("…") },
        "1");
    const QByteArray before = bank.read(12);
    // Each character is written as its single Windows-1252 byte, and the quotes and ellipsis map
    // into the 0x80 to 0x9F range.
    QCOMPARE(before,
        QByteArray("*\r\nPrice in \x80?\r\n\xA3 5\r\nCaf\xE9\r\n\x93\x8Cuvre\x94\r\n"
                   "\x85\r\n1\r\n"));
    QCOMPARE(ReadRecord(12, 1).texts[3], QStringLiteral("“Œuvre”"));

    // A text the files cannot hold stops the append before the file is touched.
    const QString message = bankErrorOf([] {
        // The snowman has no Windows-1252 byte, so the whole record is refused and file 12 keeps
        // its earlier bytes.
        AppendRecord(12, { "Snow?", "A", QStringLiteral("☃"), "C", "D" }, "2");
    });
    QVERIFY2(message.contains(nativePath(12)), qPrintable(message));
    QCOMPARE(bank.read(12), before);

    QVERIFY(!bankErrorOf([] {
        // A key that cannot be encoded is refused as well, and the refusal comes before the
        // missing file 13 is created.
        AppendRecord(13, { "Q?", "A", "B", "C", "D" }, QStringLiteral("☃"));
    }).isEmpty());
    QVERIFY(!QFileInfo::exists(CategoryPath(13)));
}

void TestCategoryFiles::appendCannotOpen_data()
{
    QTest::addColumn<bool>("folderMissing");
    QTest::newRow("folder missing") << true;
    QTest::newRow("directory in place of the file") << false;
}

void TestCategoryFiles::appendCannotOpen()
{
    QFETCH(bool, folderMissing);
    TestBank bank;
    // Two ways for opening to fail: the bank folder is gone, or a directory stands where file 14
    // should be.
    if (folderMissing)
        QVERIFY(QDir(BankFolder()).removeRecursively());
    else
        QVERIFY(QDir().mkdir(CategoryPath(14)));

    const QString message = bankErrorOf([] {
        AppendRecord(14, { "Q?", "A", "B", "C", "D" }, "1");
    });
    QVERIFY2(message.contains(nativePath(14)), qPrintable(message));
    if (folderMissing) {
        // Appending does not create a missing bank folder.
        QVERIFY(!QFileInfo::exists(BankFolder()));
    } else {
        // The directory is left as it was, and nothing is written inside it.
        QVERIFY(QFileInfo(CategoryPath(14)).isDir());
        QVERIFY(QDir(CategoryPath(14)).isEmpty());
    }
}

// The disk fills up part-way through the record: the lines that did reach the file are taken
// back, so the file never holds half a record.
void TestCategoryFiles::appendFailingWriteLeavesFile()
{
    TestBank bank;
    const QByteArray before = TestBank::record("Old?", { "A", "B", "C", "D" }, 2).chopped(2);
    bank.write(10, before);

    QString message;
    {
        // The file may grow by only 9 bytes. The 2-byte CR LF joint (before has none) and the
        // 3-byte "*\r\n" fit, but the question line does not, so the write stops in the middle of
        // the record.
        FileSizeLimit limit(before.size() + 9);
        QVERIFY(limit.isSet());
        message = bankErrorOf([] {
            AppendRecord(10, { "A longer question?", "Alpha", "Bravo", "Charlie", "Delta" }, "3");
        });
    }
    QVERIFY2(message.contains(nativePath(10)), qPrintable(message));
    // The bytes that did reach the file are taken back, leaving the old single record whole.
    QCOMPARE(bank.read(10), before);
    QCOMPARE(CountRecords(10), qint64(1));
}

QTEST_GUILESS_MAIN(TestCategoryFiles)
#include "tst_categoryfiles.moc"
