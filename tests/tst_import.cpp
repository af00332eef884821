/*
 * Tests the question import end to end: decoding a file's encoding, detecting its format, parsing
 * each format into items, turning HTML and markdown into plain text, and appending the accepted
 * items to a category file. Most cases parse bytes with parseImportFile and hand the items to a
 * BankImport bound to category file 7, which either reads the bank only (a dry run) or runs
 * importLocked. The skip lines, the summary and the file's bytes are then compared with
 * expectations. recordsIn and recordLines convert between the file's seven-line records and
 * "question|A|B|C|D|key" strings, so expected records stay readable. Two tests cap the file size
 * or hold the file's flock to show that a failed write changes nothing and that the import decides
 * only under the lock.
 */
#include "core/bank/bankimport.h"
#include "core/bank/categoryscan.h"
#include "core/bank/cp1252.h"
#include "core/bank/formats/importformats.h"
#include "filesizelimit.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <thread>

using namespace quizora;

namespace {

// Stands in for the game window's measure: the limits are simpler, the messages alike.
QString shortTexts(const QuestionTexts &texts)
{
    // texts[0] is the question and texts[1] to texts[4] are the answers. For i = 4 the letter is
    // 'A' + 3, so "answer D", which matches the aiken.txt:61 skip line in formats_data.
    if (texts[0].size() > 100) return QStringLiteral("the question is longer than 100 characters");
    for (int i = 1; i <= 4; ++i) {
        if (texts[i].size() > 40)
            return QStringLiteral("answer %1 is longer than 40 characters")
                .arg(QChar(u'A' + i - 1));
    }
    // An empty string means the texts fit; any other string becomes the reason in an item's skip
    // line.
    return {};
}

QByteArray fixture(const QString &name)
{
    // QFINDTESTDATA finds the fixture folder whether the test runs from the build or the source
    // tree.
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/import/") + name));
    // If the file cannot be opened, the bytes are empty, so the test fails on its comparisons
    // rather than here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bank that holds one question already, in category file 5.
class ImportBank : public FolderBank
{
public:
    ImportBank()
    {
        write(
            5, "*\r\nWho discovered penicillin?\r\nFleming\r\nPasteur\r\nCurie\r\nJenner\r\n1\r\n");
    }
};

// Imports the fixture into category file 7 and returns the skip lines and the summary.
QStringList importInto(
    const ImportBank &bank, const QString &name, ImportFormat format, bool dryRun = false)
{
    // Category file 7 is the target, and shortTexts is the length check. The last argument, fixed
    // at 1, keeps the shuffled answer orders of the GIFT and Moodle rows the same on every run.
    BankImport import(bank.files(), 7, shortTexts, 1);
    const ImportFile file = parseImportFile(format, fixture(name));
    // A file-level error is returned alone, in place of the skip lines and summary, so a row
    // expecting lines fails with the error in plain view.
    if (!file.error.isEmpty()) return { file.error };
    // Captured by reference and called by importLocked, so the items are judged against the bank
    // as it stands once the lock is held.
    const auto addAll = [&] { import.addItems(name, file.items); };
    QString error;
    // A dry run loads the bank with readBank so duplicates and room are judged, then decides every
    // item without writing anything; dryRunWritesNothing checks that no file appears.
    if (dryRun) {
        if (!import.readBank(&error)) return { error };
        addAll();
    } else if (!import.importLocked(addAll, &error)) {
        return { error };
    }
    // The skip lines come first and the summary last. The summary says "imported" or "would
    // import" depending on dryRun, so its count of skipped items equals the number of lines before
    // it.
    return import.skipLines() + QStringList { import.summary(dryRun) };
}

// The records of a category file's bytes as "question|A|B|C|D|key", as recordLines() takes them.
QStringList recordsIn(const QByteArray &bytes)
{
    QStringList records;
    // The file ends in CRLF, so splitting leaves one empty string after the last record. One
    // record therefore gives 7 + 1 = 8 items.
    const QStringList lines = fromCp1252(bytes).split(QStringLiteral("\r\n"));
    // Each step skips the "*" line at i and takes the six lines after it. With 8 lines, i = 0
    // passes (6 < 8) and i = 7 stops (13 < 8 is false), so the trailing empty string never forms a
    // record.
    for (qsizetype i = 0; i + 6 < lines.size(); i += 7)
        records.append(lines.mid(i + 1, 6).join(u'|'));
    return records;
}

// The file lines of records given as "question|A|B|C|D|key".
QByteArray recordLines(const QStringList &records)
{
    QByteArray bytes;
    for (const QString &record : records)
        bytes += "*\r\n" + *toCp1252(record.split(u'|').join(QStringLiteral("\r\n"))) + "\r\n";
    return bytes;
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data fills the table of rows that its
// same-named slot runs once per row.
class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void dryRunWritesNothing();
    void detectsTheFormat_data();
    void detectsTheFormat();
    void answersGivenApartSpreadOverTheKeys();
    void failedWriteLeavesTheFileAsItWas();
    void items_data();
    void items();
    void htmlToPlainText_data();
    void htmlToPlainText();
    void markdownToPlainText_data();
    void markdownToPlainText();
    void encodings_data();
    void encodings();
    void fileErrors_data();
    void fileErrors();
    void decidesUnderTheLock_data();
    void decidesUnderTheLock();
};

// Each fixture holds good items and each kind of bad one of its format.
void TestImport::formats_data()
{
    // name is the fixture file, records the questions expected in category file 7 in written
    // order, and lines the expected skip lines followed by the summary.
    QTest::addColumn<QString>("name");
    QTest::addColumn<ImportFormat>("format");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("lines");

    // Three good items and eight bad ones, each bad one named by the line its item starts on. The
    // quoted Hamlet question shows that a text holding a comma is stored in double quotes, which
    // formats() strips again when it reads the record back.
    QTest::newRow("aiken")
        << "aiken.txt" << ImportFormat::Aiken
        << QStringList {
               "What is the capital of France?|Paris|Lyon|Marseille|Nice|1",
               "Which planet is known as the red planet?|Venus|Mars|Jupiter|Saturn|2",
               QStringLiteral("\"Who wrote “Hamlet”, the play?\"|Shakespeare|Marlowe|Jonson|Kyd|1"),
           }
        << QStringList {
               "aiken.txt:15: skipped: has 2 choices where the game needs four",
               "aiken.txt:20: skipped: its answer \"E\" names none of its choices",
               "aiken.txt:27: skipped: answer D is \"*\", which the game reads as a record marker",
               QStringLiteral("aiken.txt:34: skipped: answer A has a character that "
                              "Windows-1252 cannot hold: \"→\" (U+2192)"),
               "aiken.txt:48: skipped: the same question is already in this import, at "
               "aiken.txt:1",
               "aiken.txt:55: skipped: has no \"ANSWER:\" line",
               "aiken.txt:61: skipped: answer D is longer than 40 characters",
               "aiken.txt:68: skipped: the same question is already in the bank, at "
               "Questions05.txt:2 (record 1)",
               "imported 3 questions into Questions07.txt, skipped 8",
           };
    // Every item in this fixture is judged; six are kept and ten are refused. The keys differ from
    // item to item because GIFT answers are shuffled.
    QTest::newRow("gift")
        << "gift.gift" << ImportFormat::Gift
        << QStringList {
               // Shuffled, as GIFT's answers have no order (the seed fixes this one).
               "What is the capital of Italy?|Turin|Rome|Naples|Milan|2",
               "Which signs are { and }?|Chevrons|Parentheses|Brackets|Braces|4",
               "What is 1 = 1 in logic: true or false?|False|True|Both|Neither|2",
               "Which is the largest ocean?|Arctic|Pacific|Indian|Atlantic|2",
               "Which element has the symbol Fe?|Zinc|Lead|Tin|Iron|4",
               "Which river flows through Baghdad?|Danube|Nile|Volga|Tigris|4",
           }
        << QStringList {
               "gift.gift:17: skipped: is a true-false question",
               "gift.gift:19: skipped: is a short-answer question",
               "gift.gift:21: skipped: is a numerical question",
               "gift.gift:23: skipped: is an essay question",
               "gift.gift:25: skipped: is a matching question",
               "gift.gift:27: skipped: is a missing-word question (text follows its answers)",
               "gift.gift:29: skipped: gives part marks for an answer, where the game has one "
               "right answer",
               "gift.gift:31: skipped: has 3 choices where the game needs four",
               "gift.gift:33: skipped: has 2 right answers where the game needs one",
               "gift.gift:37: skipped: its answers are not closed with \"}\"",
               "imported 6 questions into Questions07.txt, skipped 10",
           };
    // Records follow the file's order of items. The comma in the "www" question and in "Web,
    // World, Wide" again puts those texts in quotes.
    QTest::newRow("opentdb")
        << "opentdb.json" << ImportFormat::OpenTdb
        << QStringList {
               "What is the capital of Australia?|Perth|Canberra|Melbourne|Sydney|2",
               "Which writer is known as \"The Bard\"?|Ben Jonson|John Milton|Geoffrey "
               "Chaucer|William Shakespeare|4",
               "\"In a web address, what does 'www' stand for?\"|World Wide Web|Wide World "
               "Web|\"Web, World, Wide\"|World Web Wide|1",
           }
        << QStringList {
               "opentdb.json:20: skipped: is a true-false question",
               QStringLiteral("opentdb.json:36: skipped: the question has a character that "
                              "Windows-1252 cannot hold: \"Ω\" (U+03A9)"),
               "opentdb.json:44: skipped: has 2 right answers where the game needs one",
               "opentdb.json:52: skipped: has 3 choices where the game needs four",
               "imported 3 questions into Questions07.txt, skipped 4",
           };
    // Lines name where an item starts. The right answer is given on a "^" line and must equal one
    // of the A to D choices.
    QTest::newRow("otqa")
        << "otqa.txt" << ImportFormat::OpenTriviaQa
        << QStringList {
               "What is the name of the longest river in Africa?|Nile|Congo|Niger|Zambezi|1",
               "Which famous scientist developed the theory of general relativity?|Isaac "
               "Newton|Albert Einstein|Niels Bohr|Max Planck|2",
               "Which metal is liquid at room temperature?|Iron|Mercury|Lead|Tin|2",
               QStringLiteral("Which café drink is made with espresso and steamed milk?|Caffè "
                              "latte|Americano|Ristretto|Lungo|1"),
           }
        << QStringList {
               "otqa.txt:16: skipped: has 2 choices where the game needs four",
               "otqa.txt:28: skipped: its right answer \"Melbourne\" is none of its choices",
               "otqa.txt:35: skipped: has no right answer (a line starting with ^)",
               "imported 4 questions into Questions07.txt, skipped 3",
           };
    // "  Kept  " is written with its spaces. formats() trims each expected text before comparing
    // it with what readRecord returns.
    QTest::newRow("csv")
        << "questions.csv" << ImportFormat::Csv
        << QStringList {
               "What is the largest planet?|Jupiter|Saturn|Neptune|Earth|1",
               "Which city is called \"The Big Apple\"?|New York|Chicago|Boston|Miami|1",
               "\"Paris, Texas or Paris, France: which is in Europe?\"|\"Paris, France\"|\"Paris, "
               "Texas\"|Both|Neither|1",
               "Which answer keeps its spaces?|Trimmed|  Kept  |Neither|Both|2",
               "Which is not a colour?|Red|Blue|Green|Tuesday|4",
           }
        << QStringList {
               "questions.csv:5: skipped: the question holds a line break",
               "questions.csv:7: skipped: its answer \"E\" is not A to D or 1 to 4",
               "questions.csv:8: skipped: has 3 fields where its first row names 6",
               "imported 5 questions into Questions07.txt, skipped 3",
           };
    // The separator here is a semicolon, yet "1,5" still puts the question in quotes, since the
    // comma rule belongs to how a record is stored, not to the source file.
    QTest::newRow("csv with semicolons, in Windows-1252")
        << "semicolon.csv" << ImportFormat::Csv
        << QStringList {
               QStringLiteral("Welcher Fluss fließt durch Köln?|Rhein|Donau|Elbe|Main|1"),
               "\"Was ist 1,5 + 1,5?\"|2|3|4|5|2",
               "Welche Stadt liegt am Bodensee?|Konstanz|Bremen|Kiel|Rostock|1",
           }
        << QStringList {
               "semicolon.csv:5: skipped: has 4 fields where its first row names 6",
               "imported 3 questions into Questions07.txt, skipped 1",
           };
    // Read as CSV because a tab-separated file is detected as CSV (see detectsTheFormat_data). The
    // π question is refused because category files hold Windows-1252 only.
    QTest::newRow("UTF-16 text with tabs")
        << "unicode-text.txt" << ImportFormat::Csv
        << QStringList {
               "Which planet has rings?|Saturn|Mercury|Venus|Mars|1",
               QStringLiteral("Who painted “Guernica”?|Dalí|Picasso|Miró|Goya|2"),
           }
        << QStringList {
               QStringLiteral("unicode-text.txt:4: skipped: the question has a character that "
                              "Windows-1252 cannot hold: \"π\" (U+03C0)"),
               "unicode-text.txt:5: skipped: the question is empty",
               "imported 2 questions into Questions07.txt, skipped 2",
           };
    // Five kinds of Moodle question are refused, each with its own reason; four multiple-choice
    // items remain.
    QTest::newRow("moodle")
        << "moodle.xml" << ImportFormat::Moodle
        << QStringList {
               // Shuffled; the stressed negation stays visible.
               "Which of these gases is NOT a noble gas?|Helium|Nitrogen|Argon|Neon|2",
               // In the order the author fixed, and with no "?" after a full stop.
               "Choose the largest planet.|Jupiter|Mars|Venus|Mercury|1",
               // Four numbers stand in ascending order.
               "How many sides has a hexagon?|5|6|8|12|2",
               "Which wind brings the monsoon rains to India?|The mistral|The south-west "
               "monsoon|The sirocco|The foehn|2",
           }
        << QStringList {
               "moodle.xml:74: skipped: is a true-false question",
               "moodle.xml:82: skipped: lets the player choose several answers, where the game "
               "has one right answer",
               "moodle.xml:93: skipped: the question needs an image, which the game cannot show",
               "moodle.xml:107: skipped: has 2 right answers where the game needs one",
               "moodle.xml:118: skipped: is a short-answer question",
               "imported 4 questions into Questions07.txt, skipped 5",
           };
    // The database's downloads in each of its encodings: the same questions, on one line.
    const QStringList encodedRecords {
        "What is the chemical symbol for gold?|Go|Au|Gd|Ag|2",
        QStringLiteral("Who wrote \"Les Misérables\"?|Gustave Flaubert|Honoré de Balzac|Émile "
                       "Zola|Victor Hugo|4"),
        "How many primes are below 20?|7|8|9|10|2",
    };
    // These files put the whole response on one line, so an item is placed by its number, not a
    // line. start is the question's first 20 characters followed by an ellipsis;
    // "What%20is%20the%20ch" is 4 + 3 + 2 + 3 + 3 + 3 + 2 = 20.
    const auto encodedLines = [](const QString &name, const QString &start, const QString &look) {
        return QStringList {
            name + ": item 2 (\"The sun is a star.\"): skipped: is a true-false question",
            name + ": item 5 (\"" + start + "\"): skipped: the question still looks " + look
                + " after decoding",
            "imported 3 questions into Questions07.txt, skipped 2",
        };
    };
    // All three encodings decode to the same three records, so one expected list serves every row.
    QTest::newRow("opentdb url3986")
        << "opentdb-url3986.json" << ImportFormat::OpenTdb << encodedRecords
        << encodedLines(
               "opentdb-url3986.json", QStringLiteral("What%20is%20the%20ch…"), "URL-encoded");
    QTest::newRow("opentdb urlLegacy")
        << "opentdb-urllegacy.json" << ImportFormat::OpenTdb << encodedRecords
        << encodedLines(
               "opentdb-urllegacy.json", QStringLiteral("What+is+the+chemical…"), "URL-encoded");
    QTest::newRow("opentdb base64")
        << "opentdb-base64.json" << ImportFormat::OpenTdb << encodedRecords
        << encodedLines("opentdb-base64.json", QStringLiteral("V2hhdCBpcyB0aGUgY2hl…"), "base64");
}

void TestImport::formats()
{
    QFETCH(QString, name);
    QFETCH(ImportFormat, format);
    QFETCH(QStringList, records);
    QFETCH(QStringList, lines);
    // A fresh bank for each row, so rows never see each other's records.
    ImportBank bank;
    QCOMPARE(importInto(bank, name, format), lines);
    // Comparing the parsed records first gives a readable difference when a text or key is wrong;
    // the byte comparison after it also catches encoding and line-ending faults.
    QCOMPARE(recordsIn(bank.read(7)), records);
    QCOMPARE(bank.read(7), recordLines(records));

    // Whatever the import writes, the bank's check finds no error in.
    class Errors : public CategoryScanVisitor
    {
    public:
        // Only Error-severity problems fail the test; problems of any other severity in imported
        // records are allowed.
        void problem(const BankProblem &problem) override
        {
            if (problem.severity == Severity::Error) found.append(problem.reason);
        }
        void record(const ScannedRecord &) override { }
        QStringList found;
    } errors;
    // The import's output must pass the same scan that checks a hand-edited bank.
    scanCategoryFile(bank.read(7), errors);
    QVERIFY2(errors.found.isEmpty(), qPrintable(errors.found.join(u'\n')));

    // The game reads each text back whole: a quoted one without its quotes.
    const QuestionFiles files = bank.files();
    // readRecord numbers records from 1, hence k + 1.
    for (qsizetype k = 0; k < records.size(); ++k) {
        const QStringList parts = records[k].split(u'|');
        const QuestionRecord read = files.readRecord(7, k + 1);
        // Five texts: the question and the four answers, in the order they are stored.
        for (int i = 0; i < 5; ++i) {
            QString text = parts[i].trimmed();
            // A text stored in quotes is read back without them: sliced(1) drops the opening quote
            // and chopped(1) the closing one.
            if (text.startsWith(u'"')) text = text.sliced(1).chopped(1);
            QCOMPARE(read.texts[i], text);
        }
        // The key is stored as one digit from 1 to 4, naming the right answer.
        QCOMPARE(read.key, parts[5].toInt());
    }
}

void TestImport::dryRunWritesNothing()
{
    ImportBank bank;
    // otqa.txt imports four and skips three, as in its formats_data row, so the result is three
    // skip lines plus the summary.
    const QStringList lines
        = importInto(bank, QStringLiteral("otqa.txt"), ImportFormat::OpenTriviaQa, true);
    QCOMPARE(lines.constLast(), "would import 4 questions into Questions07.txt, skipped 3");
    QCOMPARE(lines.size(), 4);
    // ImportBank writes only category file 5, so a file for 7 could only come from the import.
    QVERIFY(!QFileInfo::exists(bank.files().categoryPath(7)));
}

void TestImport::detectsTheFormat_data()
{
    // format holds importFormatName of the detected format; an empty string means no format was
    // detected.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("format");

    // An extension alone decides, even with no content; "quiz.CSV" shows that the case of the
    // extension does not matter.
    QTest::newRow("json by its extension") << "quiz.json" << QByteArray() << "opentdb";
    QTest::newRow("csv by its extension") << "quiz.CSV" << QByteArray() << "csv";
    QTest::newRow("gift by its extension") << "quiz.gift" << QByteArray() << "gift";
    // With a .txt name the content decides. The leading space shows that white space before the
    // JSON does not hide it.
    QTest::newRow("an Open Trivia Database response")
        << "quiz.txt" << QByteArray(" {\"response_code\":0,\"results\":[]}") << "opentdb";
    QTest::newRow("OpenTriviaQA") << "quiz.txt" << QByteArray("#Q Who?\n^ Me\nA Me\n") << "otqa";
    QTest::newRow("Aiken") << "quiz.txt" << QByteArray("Who?\nA. Me\nB. You\nANSWER: A\n")
                           << "aiken";
    // Starts with a UTF-8 byte-order mark, which must not stop the quoted header row from being
    // recognised.
    QTest::newRow("CSV with quoted names")
        << "quiz.txt"
        << QByteArray("\xEF\xBB\xBF\"Question\",\"A\",\"B\",\"C\",\"D\",\"Answer\"\r\n") << "csv";
    QTest::newRow("GIFT") << "quiz.txt" << QByteArray("// Geography\n::Q1:: Who? {=Me ~You}\n")
                          << "gift";
    QTest::newRow("Moodle XML by its extension") << "quiz.XML" << QByteArray() << "moodle";
    QTest::newRow("Moodle XML") << "export.txt"
                                << QByteArray(
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n")
                                << "moodle";
    // XML that does not open a Moodle quiz is not taken for one; the empty result means "no
    // format".
    QTest::newRow("other XML") << "page.txt" << QByteArray("<html><body></body></html>")
                               << QString();
    QTest::newRow("CSV with semicolons")
        << "quiz.txt" << QByteArray("Question;A;B;C;D;Answer\r\n") << "csv";
    // The length is given because the embedded NULs would end the literal. 2 bytes of mark + 8
    // characters of "question" × 2 + tab × 2 + "a" × 2 + tab × 2 + 6 characters of "answer" × 2 =
    // 36.
    QTest::newRow("UTF-16 CSV with tabs")
        << "quiz.txt"
        << QByteArray("\xFF\xFEq\0u\0e\0s\0t\0i\0o\0n\0\t\0a\0\t\0a\0n\0s\0w\0e\0r\0", 36) << "csv";
    QTest::newRow("none of them") << "quiz.txt" << QByteArray("Just some notes.\n") << QString();
}

void TestImport::detectsTheFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, format);
    // detectImportFormat returns an empty optional when nothing matches; that is compared as an
    // empty string.
    const auto detected = detectImportFormat(name, content);
    QCOMPARE(detected ? importFormatName(*detected) : QString(), format);
}

// An Open Trivia Database item gives the right answer first; stored that way, the key would
// always be A.
void TestImport::answersGivenApartSpreadOverTheKeys()
{
    // Forty Open Trivia Database items, each with "Right" given apart from its three wrong
    // answers.
    QByteArray json = "[";
    for (int i = 0; i < 40; ++i)
        json += QByteArray(i ? "," : "") + "{\"type\":\"multiple\",\"question\":\"Question "
            + QByteArray::number(i) + "?\",\"correct_answer\":\"Right\",\"incorrect_answers\":"
            + "[\"Wrong 1\",\"Wrong 2\",\"Wrong 3\"]}";
    json += "]";
    ImportBank bank;
    // Category file 2 and seed 7 differ from the other tests, so the spread is not tied to the
    // single seed used elsewhere.
    BankImport import(bank.files(), 2, shortTexts, 7);
    QString error;
    // readBank must succeed before addItems, as in a dry run; nothing is written here.
    QVERIFY(import.readBank(&error));
    import.addItems(QStringLiteral("quiz.json"), parseOpenTdb(json).items);
    QList<int> keys(4, 0);
    // records() holds the records the import decided on. texts[0] is the question, so texts[key]
    // is the answer the key names, and it must be "Right".
    for (const QuestionFiles::NewRecord &record : import.records()) {
        const int key = record.key.toInt();
        QCOMPARE(record.texts[key], "Right");
        ++keys[key - 1];
    }
    // An even spread would give each key 10 of the 40. At least 4 each rules out a fixed key while
    // staying tolerant of chance; with the seed fixed, the count is the same on every run.
    for (int key = 0; key < 4; ++key)
        QVERIFY2(keys[key] >= 4,
            qPrintable(QStringLiteral("key %1 drawn %2 times of 40").arg(key + 1).arg(keys[key])));
}

// A write that stops part-way, as on a full disk, leaves the category file byte for byte as it
// was, and none of the questions in it.
void TestImport::failedWriteLeavesTheFileAsItWas()
{
    ImportBank bank;
    // One record already in category file 7, which must survive the failed import unchanged.
    const QByteArray before = "*\r\nAlready here?\r\nA\r\nB\r\nC\r\nD\r\n3\r\n";
    bank.write(7, before);
    // questions.csv holds five good items, as its formats_data row shows, so a successful import
    // adds five records.
    const QList<ImportItem> items = parseCsv(fixture(QStringLiteral("questions.csv"))).items;
    QString error;
    {
        // The block limits the life of both the import and the size cap; the second import below,
        // outside the block, is expected to succeed.
        BankImport import(bank.files(), 7, shortTexts, 1);
        // Lets the file grow by only 100 bytes, too little for five seven-line records, so the
        // write stops part-way.
        const FileSizeLimit limit(before.size() + 100);
        // Confirms the cap took effect, so a missing exception below cannot be blamed on the cap.
        QVERIFY(limit.isSet());
        // A failed write surfaces as a thrown BankError, not as a false return with an error text.
        QVERIFY_THROWS_EXCEPTION(BankError,
            import.importLocked(
                [&] { import.addItems(QStringLiteral("questions.csv"), items); }, &error));
        // All five items were decided before the write failed, so the failure lies in writing, not
        // in judging.
        QCOMPARE(import.records().size(), 5);
    }
    // Not one byte of a partial record may stay behind.
    QCOMPARE(bank.read(7), before);
    BankImport import(bank.files(), 7, shortTexts, 1);
    QVERIFY(import.importLocked(
        [&] { import.addItems(QStringLiteral("questions.csv"), items); }, &error));
    // 1 record from before + 5 new = 6, showing the first attempt left nothing that blocks or
    // duplicates the second.
    QCOMPARE(bank.files().countRecords(7), 6);
}

void TestImport::fileErrors_data()
{
    QTest::addColumn<ImportFormat>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    QTest::newRow("JSON that is not")
        << ImportFormat::OpenTdb << QByteArray("{\n\"results\": [\n{},\n]}")
        << "is not valid JSON: object is missing after a comma on line 4";
    QTest::newRow("JSON without results")
        << ImportFormat::OpenTdb << QByteArray("{\"response_code\":0}")
        << "holds no Open Trivia Database results";
    // A response reporting failure is refused as a whole, with the code and its meaning in the
    // message.
    QTest::newRow("a response that is an error")
        << ImportFormat::OpenTdb << QByteArray("{\"response_code\":5,\"results\":[]}")
        << "is an Open Trivia Database response with response_code 5 (rate limit: too many "
           "requests at once), not questions";
    QTest::newRow("a CSV quote never closed")
        << ImportFormat::Csv
        << QByteArray("question,A,B,C,D,answer\nOne?,a,b,c,d,A\nTwo?,\"a,b,c,d,A\nThree?,a,b,c,d,"
                      "A\n")
        << "cannot be read as CSV: the double quote that opens a field on line 3 is never closed";
    QTest::newRow("Moodle XML that is not a quiz")
        << ImportFormat::Moodle << QByteArray("<?xml version=\"1.0\"?>\n<html></html>")
        << "is not a Moodle XML quiz: it does not start with <quiz>";
    QTest::newRow("Moodle XML cut short")
        << ImportFormat::Moodle
        << QByteArray("<quiz>\n<question type=\"multichoice\">\n<questiontext>\n")
        << "is not valid XML: Premature end of data in tag questiontext line 3 on line 4";
    // Entities a file declares are never expanded, so none can grow without bound.
    QTest::newRow("Moodle XML with entities of its own")
        << ImportFormat::Moodle
        << QByteArray("<!DOCTYPE quiz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                      "<quiz><question type=\"multichoice\"><questiontext><text>&b;</text>"
                      "</questiontext></question></quiz>")
        << "is not valid XML: Entity 'b' not defined on line 2";
    // Without the header row the file is refused as a whole, not item by item.
    QTest::newRow("CSV without its names")
        << ImportFormat::Csv << QByteArray("What?,A,B,C,D,A\r\n")
        << "does not name its columns question, A, B, C, D and answer in its first row";
    QTest::newRow("an empty CSV") << ImportFormat::Csv << QByteArray() << "is empty";
}

// One item of a format, and what the parser makes of it.
void TestImport::items_data()
{
    // right is the 0-based index of the right choice, with -1 meaning unchecked; a null question
    // means unchecked; an empty problem means the item is accepted.
    QTest::addColumn<ImportFormat>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("problem");

    // One character past MaxImportTextLength; the expected messages give that limit as 65536.
    const QByteArray overlong(MaxImportTextLength + 1, 'x');
    const QString tooLong = QStringLiteral("the question is longer than 65536 characters");
    const QString answerTooLong = QStringLiteral("an answer is longer than 65536 characters");

    // A lower-case "b" is accepted and names the second choice, index 1.
    QTest::newRow("Aiken: a lower-case answer letter")
        << ImportFormat::Aiken << QByteArray("Which?\nA) a\nB) b\nC) c\nD) d\nANSWER: b\n")
        << "Which?" << 1 << QString();
    // An overlong item is still returned, with a problem, so the file's other items go on; the
    // question is not checked because it cannot be held whole.
    QTest::newRow("Aiken: an overlong question")
        << ImportFormat::Aiken << overlong + "?\nA) a\nB) b\nC) c\nD) d\nANSWER: A\n"
        << QString() << 0 << tooLong;
    QTest::newRow("Aiken: an overlong answer")
        << ImportFormat::Aiken << "Which?\nA) a\nB) " + overlong + "\nC) c\nD) d\nANSWER: A\n"
        << "Which?" << 0 << answerTooLong;
    // "#Q" with nothing after it takes the next line as the question.
    QTest::newRow("OpenTriviaQA: the question on the line after #Q")
        << ImportFormat::OpenTriviaQa
        << QByteArray("#Q\nWhich is the largest ocean?\n^ Pacific\nA Atlantic\nB Pacific\nC "
                      "Indian\nD Arctic\n")
        << "Which is the largest ocean?" << 1 << QString();
    QTest::newRow("OpenTriviaQA: an overlong question")
        << ImportFormat::OpenTriviaQa << "#Q " + overlong + "\n^ a\nA a\nB b\nC c\nD d\n"
        << QString() << -1 << tooLong;
    QTest::newRow("GIFT: {TRUE}") << ImportFormat::Gift << QByteArray("The sun is a star. {TRUE}")
                                  << "The sun is a star." << -1 << "is a true-false question";
    QTest::newRow("GIFT: true-false with feedback")
        << ImportFormat::Gift << QByteArray("The sun is a star. {F#No, it is.#Yes.}")
        << "The sun is a star." << -1 << "is a true-false question";
    // Both weights parse as numbers, but any weight outside -100% to 100% is refused. The message
    // repeats the weight as written.
    QTest::newRow("GIFT: a weight out of range")
        << ImportFormat::Gift << QByteArray("Weighted? {=%1e86%right ~wrong ~b ~c}") << QString()
        << -1 << "gives an answer the weight 1e86%, outside -100% to 100%";
    QTest::newRow("GIFT: a weight of 1e10")
        << ImportFormat::Gift << QByteArray("Weighted? {=%1e10%right ~wrong ~b ~c}") << QString()
        << -1 << "gives an answer the weight 1e10%, outside -100% to 100%";
    // A negative weight on a wrong answer is allowed; the 100% answer, at index 1, is the one
    // right answer.
    QTest::newRow("GIFT: a full weight and a negative one")
        << ImportFormat::Gift << QByteArray("Weighted? {~%-50%wrong ~%100%right ~b ~c}")
        << "Weighted?" << 1 << QString();
    // "not" in <i> is stressed and so becomes capitals, while &quot; becomes a plain double quote.
    QTest::newRow("GIFT: stressed HTML")
        << ImportFormat::Gift
        << QByteArray("[html]Which is <i>not</i> a &quot;metal&quot;? {=Wood ~Iron ~Tin ~Lead}")
        << "Which is NOT a \"metal\"?" << 0 << QString();
    // Bold on a word that is no negation only loses its markers.
    QTest::newRow("GIFT: markdown")
        << ImportFormat::Gift
        << QByteArray("[markdown]Which wind brings the **monsoon**? {=A ~B ~C ~D}")
        << "Which wind brings the monsoon?" << 0 << QString();
    QTest::newRow("GIFT: an overlong question")
        << ImportFormat::Gift << overlong + " {=a ~b ~c ~d}" << QString() << -1 << tooLong;
    // 600000 characters exceed the 524288 (8 × 65536) a question and its answers can fill, so the
    // block is refused before it is split into answers.
    QTest::newRow("GIFT: an overlong answer block")
        << ImportFormat::Gift << "Which? {=a " + QByteArray(600000, '~') + "}" << QString() << -1
        << "is longer than 524288 characters, more than a question and its answers can be";
    QTest::newRow("CSV: an overlong field")
        << ImportFormat::Csv << "question,A,B,C,D,answer\n" + overlong + ",a,b,c,d,A\n"
        << QString() << -1 << tooLong;
    // A field of 300000 characters, past the limit, in one of the answer columns; the question
    // itself is still read.
    QTest::newRow("CSV: an overlong field in many bytes")
        << ImportFormat::Csv
        << "question,A,B,C,D,answer\nWhich?,a," + QByteArray(300000, 'x') + ",c,d,A\n"
        << "Which?" << -1 << answerTooLong;
    QTest::newRow("Open Trivia: an overlong question") << ImportFormat::OpenTdb
                                                       << "[{\"question\":\"" + overlong
            + "\",\"correct_answer\":\"a\",\"incorrect_answers\":[\"b\",\"c\",\"d\"]}]"
                                                       << QString() << -1 << tooLong;
    // Named (&quot;, &eacute;) and numeric (&#039;) references in Open Trivia Database text are
    // all decoded.
    QTest::newRow("Open Trivia: entities")
        << ImportFormat::OpenTdb
        << QByteArray("[{\"question\":\"Who wrote &quot;Les Mis&eacute;rables&quot;&#039;s "
                      "text?\",\"correct_answer\":\"Hugo\",\"incorrect_answers\":[\"b\",\"c\","
                      "\"d\"]}]")
        << "Who wrote \"Les Misérables\"'s text?" << 0 << QString();
    QTest::newRow("Moodle: an overlong question")
        << ImportFormat::Moodle
        << "<quiz><question type=\"multichoice\"><questiontext><text>" + overlong
            + "</text></questiontext><answer fraction=\"100\"><text>a</text></answer></question>"
              "</quiz>"
        << QString() << 0 << tooLong;
    // A fraction of 33.3 gives part marks, which the game cannot express.
    QTest::newRow("Moodle: part marks")
        << ImportFormat::Moodle
        << QByteArray("<quiz><question type=\"multichoice\"><questiontext><text>Which?</text>"
                      "</questiontext><answer fraction=\"33.3\"><text>a</text></answer>"
                      "</question></quiz>")
        << "Which?" << -1 << "gives part marks for an answer, where the game has one right answer";
}

void TestImport::items()
{
    QFETCH(ImportFormat, format);
    QFETCH(QByteArray, content);
    QFETCH(QString, question);
    QFETCH(int, right);
    QFETCH(QString, problem);
    // Each row holds one item, so any parse error or extra item fails the row at once.
    const ImportFile file = parseImportFile(format, content);
    QCOMPARE(file.error, QString());
    QCOMPARE(file.items.size(), 1);
    const ImportItem &item = file.items[0];
    QCOMPARE(item.problem, problem);
    // QString() means the question is not compared; an empty but non-null string would be
    // compared.
    if (!question.isNull()) QCOMPARE(item.question, question);
    // right is a list, since an item may name several right answers; each row checks for exactly
    // one.
    if (right >= 0) QCOMPARE(item.right, QList<int> { right });
    // No overlong text is ever held.
    QVERIFY(item.question.size() <= MaxImportTextLength);
    for (const QString &choice : item.choices)
        QVERIFY(choice.size() <= MaxImportTextLength);
}

void TestImport::htmlToPlainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    // Named, decimal and hexadecimal references are decoded.
    QTest::newRow("references") << "&quot;A&quot; &amp; B&#39;s &eacute;t&#xE9; &apos;x&apos;"
                                << QStringLiteral("\"A\" & B's été 'x'");
    // Each of these is left as written: an unknown name, "&#0;", a point past U+10FFFF, a lone
    // surrogate, and "&amp" without its semicolon.
    QTest::newRow("references that are not") << "AT&T; & &unknown; &#0; &#x110000; &#xD800; &amp"
                                             << "AT&T; & &unknown; &#0; &#x110000; &#xD800; &amp";
    // Block tags and runs of white space each become one space; leading and trailing spaces are
    // dropped.
    QTest::newRow("tags and white space")
        << "<p>One</p><p>Two<br/>three</p>\n  <span class=\"x\">four</span>"
        << "One Two three four";
    // A "<" that begins no tag is kept as text.
    QTest::newRow("a less-than sign that opens no tag") << "1 < 2 and 3 <= 4"
                                                        << "1 < 2 and 3 <= 4";
    QTest::newRow("a tag never closed") << "a <b never closed"
                                        << "a <b never closed";
    // A comment is removed whole, tags inside it included.
    QTest::newRow("comments") << "a<!-- hidden <b> -->b"
                              << "ab";
    // Stressed negations are put in capitals, including the contraction "isn't"; "all" and "one"
    // around a stressed word stay as written.
    QTest::newRow("stressed negations in capitals")
        << "Which is <b>not</b> a fish? <em>Never</em> <strong>all <i>except</i> one</strong> "
           "<u>isn't</u>"
        << "Which is NOT a fish? NEVER all EXCEPT one ISN'T";
    // "Fe" in bold stays as it is, while "nothing", though in <i>, is a negation and becomes
    // capitals.
    QTest::newRow("stress that is no negation") << "The symbol <b>Fe</b>, <i>nothing</i>"
                                                << "The symbol Fe, NOTHING";
    QTest::newRow("nested tags") << "<div><div><table><tr><td>x</td></tr></table></div></div>"
                                 << "x";
}

void TestImport::htmlToPlainText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(htmlToText(html), text);
}

void TestImport::markdownToPlainText_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("text");

    // Both "**" and "__" strong markers and "*" and "_" emphasis markers are removed.
    QTest::newRow("strong and emphasis") << "The **monsoon** and *trade* winds, __north__ _east_"
                                         << "The monsoon and trade winds, north east";
    QTest::newRow("stressed negations") << "Which is **not** red? _Never_ **all *except* one**"
                                        << "Which is NOT red? NEVER all EXCEPT one";
    // Markers with no closing partner, with spaces around them, or inside a word are left as text.
    QTest::newRow("markers that stress nothing") << "2 * 3 * 4, snake_case_name, a ** b, **open"
                                                 << "2 * 3 * 4, snake_case_name, a ** b, **open";
}

void TestImport::markdownToPlainText()
{
    QFETCH(QString, markdown);
    QFETCH(QString, text);
    QCOMPARE(markdownToText(markdown), text);
}

// A file's encoding is decided for all of it; a file in two is refused, naming where.
void TestImport::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // Bytes that are valid UTF-8 throughout are read as UTF-8.
    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9?\n") << QStringLiteral("Café?\n")
                           << QString();
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF"
                                                       "Caf\xC3\xA9?")
                                         << QStringLiteral("Café?") << QString();
    // No byte sequence here is UTF-8, so the whole text is read as Windows-1252, where 0x93 and
    // 0x94 are curly quotes.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9 \x93quoted\x94?")
                                  << QStringLiteral("Café “quoted”?") << QString();
    // 2 bytes of mark + 3 characters × 2 = 8, given explicitly because of the NUL bytes.
    QTest::newRow("UTF-16 little-endian") << QByteArray("\xFF\xFE"
                                                        "C\0\xE9\0?\0",
        8) << QStringLiteral("Cé?") << QString();
    QTest::newRow("UTF-16 big-endian")
        << QByteArray("\xFE\xFF\0C\0\xE9\0?", 8) << QStringLiteral("Cé?") << QString();
    // A mark further on is a character of the text, which the import then refuses to store.
    QTest::newRow("a mark inside") << QByteArray("A\n\xEF\xBB\xBF"
                                                 "B")
                                   << QStringLiteral("A\n\uFEFFB") << QString();
    QTest::newRow("UTF-8 with one Latin-1 byte")
        << QByteArray("Qu\xC3\xA9?\nA) caf\xC3\xA9\nB) na\xEFve\n") << QString()
        << "mixes encodings: line 1 is UTF-8, but line 3 has the byte 0xEF, which is not UTF-8; "
           "save the file in one encoding";
    // The same is reported when the odd byte comes first: the message names a UTF-8 line and the
    // line that breaks it.
    QTest::newRow("Latin-1 first, UTF-8 later")
        << QByteArray("na\xEFve\nQu\xC3\xA9?\n") << QString()
        << "mixes encodings: line 2 is UTF-8, but line 1 has the byte 0xEF, which is not UTF-8; "
           "save the file in one encoding";
    // A mark that claims UTF-8 binds the whole file, so a byte that is not UTF-8 is an error, not
    // a reason to fall back.
    QTest::newRow("UTF-8 by its mark, but not")
        << QByteArray("\xEF\xBB\xBFOne\nTw\xF6\n") << QString()
        << "is UTF-8 by its byte-order mark, but line 2 has the byte 0xF6, which is not UTF-8";
    // Zero bytes with no mark are refused rather than guessed at.
    QTest::newRow("UTF-16 without a mark")
        << QByteArray("Q\0u\0e\0s\0t\0i\0o\0n\0", 16) << QString()
        << "looks like UTF-16 without a byte-order mark, which cannot be told apart from other "
           "encodings; save it as UTF-8, or as UTF-16 with a byte-order mark";
    // 2 bytes of mark + 3 bytes: the final "B" has no second byte.
    QTest::newRow("UTF-16 cut in half a character")
        << QByteArray("\xFF\xFE"
                      "A\0B",
               5)
        << QString()
        << "is UTF-16 by its byte-order mark, but ends in half a character (its length is an odd "
           "number of bytes)";
    QTest::newRow("UTF-16 with a lone surrogate")
        << QByteArray("\xFF\xFE"
                      "A\0\n\0\x00\xD8"
                      "B\0",
               10)
        << QString()
        << "is UTF-16 by its byte-order mark, but line 2 holds half of a character, which is not "
           "UTF-16";
}

void TestImport::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, error);
    // The text is compared even when an error is expected; the rows give an empty text for a
    // refused file.
    const ImportText decoded = decodeImportText(bytes);
    QCOMPARE(decoded.error, error);
    QCOMPARE(decoded.text, text);
    // Every format decodes the same way, and refuses the same way.
    if (!error.isEmpty()) {
        // Aiken and CSV share the same decoding, so both report the same error for a refused file.
        QCOMPARE(parseImportFile(ImportFormat::Aiken, bytes).error, error);
        QCOMPARE(parseImportFile(ImportFormat::Csv, bytes).error, error);
    }
}

void TestImport::fileErrors()
{
    QFETCH(ImportFormat, format);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // A file-level error comes with no items at all.
    const ImportFile file = parseImportFile(format, content);
    QCOMPARE(file.error, error);
    QVERIFY(file.items.isEmpty());
}

// What another import appends while this one waits for the lock counts: its questions are in the
// bank, and its records take room.
void TestImport::decidesUnderTheLock_data()
{
    // recordsBefore is how many records category file 7 holds before either import, and skipped is
    // the single skip line expected.
    QTest::addColumn<int>("recordsBefore");
    QTest::addColumn<QByteArray>("appended"); // the question the other import appends
    QTest::addColumn<QString>("skipped");

    QTest::newRow("the same questions")
        << 1 << QByteArray("Which is the largest planet?")
        << "quiz.aiken:1: skipped: the same question is already in the bank, at "
           "Questions07.txt:9 (record 2)";
    // 32766 old records + 1 appended = 32767, the most the game can count, so the import's item
    // finds no room; its question is not a duplicate here.
    QTest::newRow("the last room") << 32766 << QByteArray("Which is the smallest planet?")
                                   << "quiz.aiken:1: skipped: Questions07.txt is full: it holds "
                                      "32767 questions, as many as the game can count";
}

void TestImport::decidesUnderTheLock()
{
    QFETCH(int, recordsBefore);
    QFETCH(QByteArray, appended);
    QFETCH(QString, skipped);
    ImportBank bank;
    QByteArray before;
    // Each old record has its own numbered question, so none duplicates the imported one.
    for (int i = 0; i < recordsBefore; ++i)
        before += "*\r\nOld question " + QByteArray::number(i) + "?\r\nA\r\nB\r\nC\r\nD\r\n1\r\n";
    bank.write(7, before);
    // The record written while this test holds the lock.
    const QByteArray other = "*\r\n" + appended + "\r\nJupiter\r\nMars\r\nVenus\r\nPluto\r\n1\r\n";
    const QList<ImportItem> items
        = parseAiken(u"Which is the largest planet?\nA) Jupiter\nB) Mars\n"
                     u"C) Venus\nD) Pluto\nANSWER: A\n")
              .items;

    // The test opens the category file for appending and takes an exclusive flock on it, as
    // another import would, so importLocked must wait until the lock is released below.
    QFile held(bank.files().categoryPath(7));
    QVERIFY(held.open(QIODevice::ReadWrite | QIODevice::Append));
    QCOMPARE(::flock(held.handle(), LOCK_EX), 0);
    BankImport import(bank.files(), 7, shortTexts, 1);
    QString error;
    bool done = false;
    // done and error are written on the thread and read only after join.
    std::thread importing([&] {
        done = import.importLocked(
            [&] { import.addItems(QStringLiteral("quiz.aiken"), items); }, &error);
    });
    // Long enough for the import to reach the lock; the other import appends meanwhile.
    QTest::qWait(500);
    // Appended while the import waits, so it is only visible to an import that reads the bank
    // after taking the lock.
    QCOMPARE(held.write(other), other.size());
    // Flushed before unlocking, so the other record is in the file when the waiting import reads
    // it.
    held.flush();
    ::flock(held.handle(), LOCK_UN);
    importing.join();

    // The import succeeds; its one item is merely skipped.
    QVERIFY2(done, qPrintable(error));
    // Only a bank read under the lock sees the other record, so either skip reason proves the
    // decision was made then.
    QCOMPARE(import.skipLines(), QStringList { skipped });
    // The file holds the old records and the other record, and nothing from this import.
    QCOMPARE(bank.read(7), before + other);
}

// Runs the tests without a GUI. The moc include below is needed because TestImport is declared
// with Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
