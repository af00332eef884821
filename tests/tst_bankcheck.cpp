/*
 * Checks the bank checker against hand-built category files. Each row of problems_data writes
 * bytes over category 3 of an otherwise sound fifteen-file bank and expects exact report lines.
 * Other tests cover questions repeated across files, missing or unreadable files, and the question
 * hash. CheckBank gathers the report through the callback that checkBank calls once per line, then
 * appends the summary line, so callers can compare or strip it separately. readsAsTheGameReads
 * ties the scanner to the game's reader: RecordsSeen collects what scanCategoryFile reports, and
 * each readable record is read back through QuestionFiles and compared field by field.
 */
#include "core/bank/bankcheck.h"
#include "core/bank/categoryscan.h"
#include "core/bank/cp1252.h"
#include "core/bank/questionindex.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <sys/stat.h>

using namespace quizora;

namespace {

// A bank whose fifteen files each hold one sound record of their own.
class CheckBank : public FolderBank
{
public:
    // Each category gets a question with its own number, and digits count when questions are
    // compared, so no two starting records are the same question; tests that overwrite a file
    // start from this sound state.
    CheckBank()
    {
        for (int n = 1; n <= CategoryCount; ++n)
            write(n, record("Question number " + QByteArray::number(n) + "?"));
    }
    // Every line of the report, the summary last.
    QStringList check(BankCheckSummary *summary = nullptr) const
    {
        QStringList lines;
        // checkBank hands each report line to the callback as it finds it and returns the totals;
        // the summary line is appended after the call, so it is always the last element.
        const BankCheckSummary result
            = checkBank(files(), [&](const QString &line) { lines.append(line); });
        // The summary pointer is optional; passing null only drops the totals.
        if (summary) *summary = result;
        lines.append(describeSummary(result));
        return lines;
    }
};

// What the scan says of each record, to hold against the game's reader.
class RecordsSeen : public CategoryScanVisitor
{
public:
    void problem(const BankProblem &problem) override
    {
        // Only problems marked as misread are kept, by record number, so several problems of one
        // record collapse into one entry of the set.
        if (problem.misread) misread.insert(problem.record);
    }
    // Records arrive in scan order, each with the number, readable flag, five texts and key that
    // readsAsTheGameReads compares.
    void record(const ScannedRecord &record) override { records.append(record); }

    QList<ScannedRecord> records;
    QSet<qint64> misread;
};

} // namespace

class TestBankCheck : public QObject
{
    Q_OBJECT

private slots:
    void problems_data();
    void problems();
    void sameQuestionTwice();
    void sameQuestions_data();
    void sameQuestions();
    void missingAndEmptyFiles();
    void readsAsTheGameReads();
};

// Each row's bytes replace Questions03.txt, and its lines are the whole report before the summary,
// in order; an empty list means the file must check clean. Line numbers count from 1, and a record
// written by record() spans seven lines: marker, question, four answers and key.
void TestBankCheck::problems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    const QByteArray sound = record("Which is sound?");
    const QString cutShort = QStringLiteral("where a record has six (the question, four answers, "
                                            "the key); the game cannot read it");
    QTest::newRow("sound records") << sound + record("Which is sound too?", 4) << QStringList();
    QTest::newRow("a quoted line keeps its comma")
        << record("\"Paris, or Lyon?\"") + record("\" Spaced quotes \"  ") << QStringList();
    QTest::newRow("a comma shifts the fields")
        << QByteArray("*\r\nWhat is the capital of France, the city?\r\nParis\r\nLyon\r\nLille\r\n"
                      "Nice\r\n1\r\n")
        << QStringList {
               "Questions03.txt:2: record 1: holds a comma outside double quotes, so the game "
               "reads it as 2 fields and every later line of the record shifts",
               "Questions03.txt:6: record 1: the answer key \"Nice\" is not a whole number (the "
               "comma on line 2 shifted the lines)",
           };
    QTest::newRow("cut short by the next marker")
        << "*\r\nQ?\r\nA\r\nB\r\n" + sound
        << QStringList { "Questions03.txt:1: record 1: cut short: 3 lines after its marker "
               + cutShort };
    QTest::newRow("cut short by the end of the file")
        << sound + "*\r\nQ?\r\nA\r\n"
        << QStringList { "Questions03.txt:8: record 2: cut short: the file ends 2 lines after "
                         "its marker "
               + cutShort };
    QTest::newRow("an answer that reads as a marker")
        << QByteArray("*\r\nQ?\r\nA\r\nB\r\n*\r\nD\r\n2\r\n") + sound
        << QStringList { "Questions03.txt:5: record 1: answer C is \"*\", which the game reads "
                         "as a record marker: it counts a record too many and cannot read "
                         "records 1 and 2" };
    // Keys on both sides of the range 1 to 4 are errors: 5 above here, 0 below in the next row.
    QTest::newRow("a key out of range") << record("Q?",
        5) << QStringList { "Questions03.txt:7: record 1: the answer key 5 is not from 1 to 4" };
    QTest::newRow("a key of 0") << record("Q?",
        0) << QStringList { "Questions03.txt:7: record 1: the answer key 0 is not from 1 to 4" };
    QTest::newRow("a key that is no number")
        << QByteArray("*\r\nQ?\r\nA\r\nB\r\nC\r\nD\r\nB\r\n")
        << QStringList { "Questions03.txt:7: record 1: the answer key \"B\" is not a whole "
                         "number" };
    QTest::newRow("an empty answer")
        << QByteArray("*\r\nQ?\r\nA\r\n  \r\nC\r\nD\r\n1\r\n")
        << QStringList { "Questions03.txt:4: record 1: answer B is empty" };
    // 70000 bytes of answer B is past the 65536-character limit the report names.
    QTest::newRow("a text longer than the game reads")
        << QByteArray("*\r\nQ?\r\nA\r\n") + QByteArray(70000, 'b') + "\r\nC\r\nD\r\n1\r\n"
        << QStringList { "Questions03.txt:4: record 1: answer B is longer than 65536 characters, "
                         "so the game takes the record for a damaged one" };
    QTest::newRow("a leading double quote")
        << QByteArray("*\r\nQ?\r\n\"Bad\" quote\r\nB\r\nC\r\nD\r\n1\r\n")
        << QStringList { "Questions03.txt:3: record 1: starts with a double quote, so the game "
                         "reads only \"Bad\" from it: a field that starts with a double quote "
                         "ends at the next one" };
    QTest::newRow("a double quote never closed")
        << QByteArray("*\r\n\"Open quote?\r\nA\r\nB\r\nC\r\nD\r\n1\r\n")
        << QStringList { "Questions03.txt:2: record 1: starts with a double quote that is never "
                         "closed; the game reads the line without it" };
    // sliced(1) drops the sound record's leading "*", so the marker line becomes " * " before the
    // same CR LF.
    QTest::newRow("a marker line with spaces")
        << " * " + sound.sliced(1)
        << QStringList { "Questions03.txt:1: record 1: warning: the record marker line holds "
                         "\" * \" rather than \"*\" alone; the game still reads it as a marker" };
    QTest::newRow("a marker line with a comma")
        << QByteArray("*,Q?\r\nA\r\nB\r\nC\r\nD\r\n1\r\n")
        << QStringList { "Questions03.txt:1: record 1: holds a comma outside double quotes, so "
                         "the game reads it as 2 fields and every later line of the record "
                         "shifts; its \"*\" starts a new record" };
    // The three leading bytes are the UTF-8 byte-order mark; it is reported against the file, not
    // against a record.
    QTest::newRow("a byte-order mark")
        << "\xEF\xBB\xBF" + sound
        << QStringList { "Questions03.txt:1: starts with a UTF-8 byte-order mark: the file was "
                         "saved as UTF-8, but the game reads Windows-1252" };
    QTest::newRow("bytes that Windows-1252 leaves undefined")
        << record("Q\x81?")
        << QStringList { "Questions03.txt:2: record 1: holds the byte 0x81, which Windows-1252 "
                         "does not define" };
    QTest::newRow("text that looks like UTF-8")
        << record("Caf\xC3\xA9?")
        << QStringList { QStringLiteral("Questions03.txt:2: record 1: looks like UTF-8: \"Ã©\" "
                                        "is how the game shows \"é\", as it reads "
                                        "Windows-1252") };
    QTest::newRow("texts an import left encoded")
        << record("What%20is%20the%20capital%3F") + record("V2hhdCBpcyB0aGUgY2FwaXRhbD8=")
            + record("Which+is+the+largest+ocean%3F") + record("Who gave 100%25 of it?")
            + record("Which word is Napoleon?") + record("Smolensk") + record("Tifinagh")
        << QStringList {
               "Questions03.txt:2: record 1: warning: the question looks URL-encoded: it may have "
               "been imported without being decoded",
               "Questions03.txt:9: record 2: warning: the question looks base64: it may have "
               "been imported without being decoded",
               "Questions03.txt:16: record 3: warning: the question looks URL-encoded: it may "
               "have been imported without being decoded",
           };
    // The explicit length keeps the NUL inside the array, where a plain string literal would end
    // at it.
    QTest::newRow("control characters")
        << record(QByteArray("Q\0?", 3)) + record("Tab\there?")
        << QStringList { "Questions03.txt:2: record 1: holds a NUL byte",
               "Questions03.txt:9: record 2: holds a tab (byte 0x09)" };
    // The two lines before the marker, one of them empty, draw a single warning placed on the
    // first of them.
    QTest::newRow("lines before the first marker")
        << "Notes\r\n\r\n" + sound
        << QStringList { "Questions03.txt:1: warning: 2 lines before the first record marker, "
                         "which the game never reads" };
    QTest::newRow("lone line feeds")
        << QByteArray(sound).replace("\r\n", "\n")
        << QStringList { "Questions03.txt:1: warning: 7 lines end with a lone LF rather than CR "
                         "LF: readable, but not what the game writes" };
    QTest::newRow("lone carriage returns")
        << sound + QByteArray(record("Q?")).replace("\r\n", "\r")
        << QStringList { "Questions03.txt:8: warning: 7 lines end with a lone CR rather than CR "
                         "LF: readable, but not what the game writes" };
    QTest::newRow("no line end at the end")
        << sound.chopped(2)
        << QStringList { "Questions03.txt:7: warning: the last line has no line end: readable, "
                         "but not what the game writes" };
    QTest::newRow("lines after the key")
        << sound + "Left over\r\n\r\n" + record("Q?")
        << QStringList { "Questions03.txt:8: record 1: warning: 2 lines after the answer key, "
                         "which the game never reads" };
    // Only the "**" line is reported; the six lines after it draw no report of their own.
    QTest::newRow("a line that looks like a marker")
        << sound + "**\r\nQ?\r\nA\r\nB\r\nC\r\nD\r\n1\r\n"
        << QStringList { "Questions03.txt:8: record 1: starts with \"*\" but is not a record "
                         "marker (a marker line holds \"*\" alone), so the game reads no record "
                         "here" };
    // Sound records are taken whole rather than line by line; the lines must still count.
    QByteArray many;
    for (int i = 1; i <= 2000; ++i)
        many += record("Sound question " + QByteArray::number(i) + "?");
    QTest::newRow("a problem after many sound records")
        << many + record("Q?", 5)
        << QStringList {
               "Questions03.txt:14007: record 2001: the answer key 5 is not from 1 to 4"
           };
    // The file is read in pieces of a few megabytes: what spans them reads as in one piece.
    QByteArray filler;
    // Each filler question alone is over 300 bytes, so 15000 of them put the last record more than
    // 4 MB into the file.
    constexpr int fillers = 15000;
    for (int i = 0; i < fillers; ++i)
        filler += record(
            "Filler question " + QByteArray::number(i) + ' ' + QByteArray(300, 'x') + '?');
    const int last = fillers + 2;
    QTest::newRow("problems beyond the first piece of the file")
        << record("Which comes first?") + filler + record("Which comes first?", 5)
        << QStringList {
               QStringLiteral("Questions03.txt:%1: record %2: warning: the same question as "
                              "Questions03.txt:2 (record 1)")
                   .arg(7 * (last - 1) + 2)
                   .arg(last),
               QStringLiteral("Questions03.txt:%1: record %2: the answer key 5 is not from 1 to 4")
                   .arg(7 * last)
                   .arg(last),
           };
    // 17 << 20 is 17 MiB of NUL bytes as the question of record 2, more than the 16 MB the check
    // reads of a line; the record after it must still read as sound.
    QTest::newRow("a line too long to read whole")
        << sound + "*\r\n" + QByteArray(17 << 20, '\0') + "\r\nA\r\nB\r\nC\r\nD\r\n1\r\n"
            + record("Which is sound after it?")
        << QStringList {
               "Questions03.txt:9: is longer than 16 MB; only its first 16 MB are checked",
               "Questions03.txt:9: record 2: the question is longer than 65536 characters, so "
               "the game takes the record for a damaged one",
               "Questions03.txt:9: record 2: holds a NUL byte",
           };
    QTest::newRow("questions without a letter or digit are never the same")
        << record("?!") + record("... ?!") << QStringList();
}

void TestBankCheck::problems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    CheckBank bank;
    bank.write(3, bytes);
    BankCheckSummary summary;
    const QStringList report = bank.check(&summary);
    // mid drops the last line, the summary that check appends.
    QCOMPARE(report.mid(0, report.size() - 1), lines);
    const auto count = [&](const QString &kind) { return qint64(lines.filter(kind).size()); };
    // The warning count must equal the expected lines tagged ": warning: " and the error count the
    // rest, so each expected line counts as exactly one of the two.
    QCOMPARE(summary.warnings, count(QStringLiteral(": warning: ")));
    QCOMPARE(summary.errors, lines.size() - summary.warnings);
}

void TestBankCheck::sameQuestionTwice()
{
    CheckBank bank;
    // Files 1 and 9 hold two records each and file 12 holds one in place of its own question, so
    // the 15 files carry 17 records. Case and punctuation do not matter, so file 9's first
    // question matches file 1's second and is reported against that earlier place. File 12's
    // reordered words are not a match.
    bank.write(1, record("Sound?") + record("What is the capital of France?"));
    bank.write(
        9, record("what is the CAPITAL of france") + record("What is the capital of Spain?"));
    bank.write(12, record("Capital of France? What is the"));
    BankCheckSummary summary;
    QCOMPARE(bank.check(&summary),
        QStringList({
            "Questions09.txt:2: record 1: warning: the same question as Questions01.txt:9 "
            "(record 2)",
            "checked 15 category files, 17 records: 0 errors, 1 warning",
        }));
}

// Pairs of questions, the same or not, laid out to reach every way that the hash gathers the
// letters: by sixteen ASCII bytes at a time, by the table where a byte of the upper half stands,
// in the last sixteen bytes of a question that partly overlap the ones before, and past the room
// it gathers in before mixing.
void TestBankCheck::sameQuestions_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("case, spaces and punctuation")
        << QByteArray("What is the capital of France?")
        << QByteArray("what  is the CAPITAL of... france") << true;
    QTest::newRow("spaces between words do not count")
        << QByteArray("Whatisthecapital") << QByteArray("What is the capital") << true;
    QTest::newRow("the order of the words counts")
        << QByteArray("What is the capital of France?")
        << QByteArray("Capital of France? What is the") << false;
    QTest::newRow("digits count") << QByteArray("Who ruled in 1066?")
                                  << QByteArray("Who ruled in 1067?") << false;
    QTest::newRow("upper-half letters fold")
        << QByteArray("Which word means summer in French: \xC9T\xC9?")
        << QByteArray("which word means SUMMER in french \xE9t\xE9") << true;
    QTest::newRow("letters from 0x80 to 0x9F fold")
        << QByteArray("\x8A\x8C\x8E\x9F") << QByteArray("\x9A\x9C\x9E\xFF") << true;
    QTest::newRow("upper-half punctuation is ignored")
        << QByteArray("\xBFQui\xE9n es?") << QByteArray("QUI\xC9N ES") << true;
    QTest::newRow("short") << QByteArray("Q?") << QByteArray("q") << true;
    QTest::newRow("sixteen letters and a mark")
        << QByteArray("Abcdefghijklmnop") << QByteArray("abcdefghijklmnop?") << true;
    QTest::newRow("a seventeenth letter")
        << QByteArray("Abcdefghijklmnopq") << QByteArray("Abcdefghijklmnop") << false;
    // letters cycles through the alphabet 1500 times; spaced holds the same letters in capitals,
    // each followed by 0 to 6 spaces, so its bytes run far longer while its letters match.
    QByteArray letters;
    QByteArray spaced;
    for (int i = 0; i < 1500; ++i) {
        letters += char('a' + i % 26);
        spaced += char('A' + i % 26) + QByteArray(i % 7, ' ');
    }
    QTest::newRow("long, spaced out") << letters << spaced << true;
    // chopped(1) + 'z' changes only the final letter, which falls in the last sixteen bytes that
    // overlap the ones before.
    QTest::newRow("long, the last letter other") << letters << letters.chopped(1) + 'z' << false;
}

void TestBankCheck::sameQuestions()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    // Each pair is tried both ways round, and equal questions must hash alike. questionHash must
    // also agree with portableQuestionHash on every input, whichever way of gathering the letters
    // it takes.
    QCOMPARE(sameQuestion(a, b), same);
    QCOMPARE(sameQuestion(b, a), same);
    if (same) QCOMPARE(questionHash(a), questionHash(b));
    QCOMPARE(questionHash(a), portableQuestionHash(a));
    QCOMPARE(questionHash(b), portableQuestionHash(b));
}

// Files that hold no questions, or are no files at all: a pipe would make a reader wait for a
// writer, and a device like /dev/zero would never end.
void TestBankCheck::missingAndEmptyFiles()
{
    CheckBank bank;
    // replace deletes a category file and returns its path so something else can take its place.
    // If the delete fails it returns an empty string, which makes the checks below fail.
    const auto replace = [&](int n) {
        const QString path = bank.files().categoryPath(n);
        return QFile::remove(path) ? path : QString();
    };
    QVERIFY(!replace(4).isEmpty());
    QVERIFY(QDir().mkdir(replace(5)));
    // A named pipe takes the place of file 7.
    QCOMPARE(mkfifo(QFile::encodeName(replace(7)).constData(), 0600), 0);
    // File 8 becomes a symbolic link to /dev/zero, and the check reports what the link points at,
    // not the link itself.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), replace(8)));
    // Files 6 and 15 are left empty; file 6 is reported as an error and file 15 only as a warning.
    bank.write(6, {});
    bank.write(15, {});
    BankCheckSummary summary;
    // Only the nine untouched files hold records, and the five errors are files 4 to 8.
    QCOMPARE(bank.check(&summary),
        QStringList({
            "Questions04.txt: the file is missing",
            "Questions05.txt: cannot be read: it is a folder, not a file",
            "Questions06.txt: holds no records, so a game that reaches question 6 cannot go on",
            "Questions07.txt: cannot be read: it is not an ordinary file but a device, a pipe "
            "or a socket",
            "Questions08.txt: cannot be read: it is not an ordinary file but a device, a pipe "
            "or a socket",
            "Questions15.txt: warning: holds no records",
            "checked 15 category files, 9 records: 5 errors, 1 warning",
        }));
}

// The check reads every file as the game does: it counts the records the game counts, and a
// record it finds sound reads back with the same texts and key through the game's reader, in
// files of random lines from a list of awkward ones.
void TestBankCheck::readsAsTheGameReads()
{
    // The pool repeats "*" so that markers come often. It holds lines of 65536 and 65537 bytes,
    // one on each side of the length limit, beside quotes, commas, keys in and out of range, an
    // upper-half byte and a tab.
    const QList<QByteArray> lines
        = { "*", "*", "*", " * ", "*x", "**", "Question?", "Answer", QByteArray(65536, 'x'),
              QByteArray(65537, 'y'), "Other answer", "", "   ", "  Spaced  ", "a,b", "\"q, w\"",
              "\"x\" y", "\"open", "1", "3", "4", "+2", "9", "0", "\xE9t\xE9", "Tab\there" };
    // Three of the five ends are CR LF, so most lines end the way the game writes them.
    const QList<QByteArray> ends = { "\r\n", "\r\n", "\r\n", "\n", "\r" };
    // A fixed seed makes every run write the same 300 files.
    std::mt19937 random(11);
    const auto pick
        = [&](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(random); };
    QTemporaryDir dir;
    const QuestionFiles files(dir.path() + QLatin1Char('/'));
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        // pick(60) gives 0 to 59 pieces, so some files are empty.
        for (int line = int(pick(60)); line > 0; --line) {
            // Mostly whole records, so that many are sound.
            if (pick(3) == 0) {
                // A whole record takes a random line as its question and a key from 1 to 4.
                bytes += record(lines[pick(lines.size())], int(pick(4) + 1));
                continue;
            }
            bytes += lines[pick(lines.size())] + ends[pick(ends.size())];
        }
        // One round in four loses its last byte, so the file may end in a lone CR or without any
        // line end.
        if (pick(4) == 0) bytes.chop(1);
        QFile file(files.categoryPath(1));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        RecordsSeen seen;
        // The scan works on the bytes in memory while countRecords and readRecord read the file
        // just written, so both readers see the same bytes.
        const CategoryScanCounts counts = scanCategoryFile(bytes, seen);
        QCOMPARE(counts.records, files.countRecords(1));
        for (const ScannedRecord &scanned : std::as_const(seen.records)) {
            // Records the scan finds unreadable are not compared.
            if (!scanned.readable) continue;
            const QuestionRecord read = files.readRecord(1, scanned.number);
            for (int i = 0; i < 5; ++i)
                QCOMPARE(read.texts[i], fromCp1252(scanned.texts[i]));
            QCOMPARE(read.key, scanned.key);
            ++compared;
        }
    }
    // The floor makes sure the rounds really compared many records; the count is printed on
    // failure.
    QVERIFY2(compared > 1000, qPrintable(QString::number(compared)));
}

QTEST_GUILESS_MAIN(TestBankCheck)
#include "tst_bankcheck.moc"
