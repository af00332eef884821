#include "core/bank/bankimport.h"
#include "core/bank/cp1252.h"
#include "core/bank/formats/importformats.h"
#include "filesizelimit.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace quizora;

namespace {

// Stands in for the game window's measure: the limits are simpler, the messages alike.
QString shortTexts(const QuestionTexts &texts)
{
    if (texts[0].size() > 100) return QStringLiteral("the question is longer than 100 characters");
    for (int i = 1; i <= 4; ++i) {
        if (texts[i].size() > 40)
            return QStringLiteral("answer %1 is longer than 40 characters")
                .arg(QChar(u'A' + i - 1));
    }
    return {};
}

// Stands in for Qt's HTML reader: drops the tags.
QString withoutTags(const QString &html)
{
    return QString(html).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/import/") + name));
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
    BankImport import(bank.files(), 7, shortTexts, 1);
    QString error;
    if (!import.readBank(&error)) return { error };
    const ImportFile file = parseImportFile(format, fixture(name), withoutTags);
    if (!file.error.isEmpty()) return { file.error };
    import.addItems(name, file.items);
    if (!dryRun) import.write();
    return import.skipLines() + QStringList { import.summary(dryRun) };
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
    void fileErrors_data();
    void fileErrors();
};

// Each fixture holds good items and each kind of bad one of its format.
void TestImport::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ImportFormat>("format");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("lines");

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
    QTest::newRow("gift")
        << "gift.gift" << ImportFormat::Gift
        << QStringList {
               "What is the capital of Italy?|Rome|Milan|Naples|Turin|1",
               "Which signs are { and }?|Braces|Brackets|Parentheses|Chevrons|1",
               "What is 1 = 1 in logic: true or false?|False|True|Both|Neither|2",
               "Which is the largest ocean?|Atlantic|Pacific|Indian|Arctic|2",
               "Which element has the symbol Fe?|Iron|Lead|Tin|Zinc|1",
               "Which river flows through Baghdad?|Tigris|Nile|Danube|Volga|1",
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
}

void TestImport::formats()
{
    QFETCH(QString, name);
    QFETCH(ImportFormat, format);
    QFETCH(QStringList, records);
    QFETCH(QStringList, lines);
    ImportBank bank;
    QCOMPARE(importInto(bank, name, format), lines);
    QCOMPARE(bank.read(7), recordLines(records));

    // The game reads each text back whole: a quoted one without its quotes.
    const QuestionFiles files = bank.files();
    for (qsizetype k = 0; k < records.size(); ++k) {
        const QStringList parts = records[k].split(u'|');
        const QuestionRecord read = files.readRecord(7, k + 1);
        for (int i = 0; i < 5; ++i) {
            QString text = parts[i].trimmed();
            if (text.startsWith(u'"')) text = text.sliced(1).chopped(1);
            QCOMPARE(read.texts[i], text);
        }
        QCOMPARE(read.key, parts[5].toInt());
    }
}

void TestImport::dryRunWritesNothing()
{
    ImportBank bank;
    const QStringList lines
        = importInto(bank, QStringLiteral("otqa.txt"), ImportFormat::OpenTriviaQa, true);
    QCOMPARE(lines.constLast(), "would import 4 questions into Questions07.txt, skipped 3");
    QCOMPARE(lines.size(), 4);
    QVERIFY(!QFileInfo::exists(bank.files().categoryPath(7)));
}

void TestImport::detectsTheFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("format");

    QTest::newRow("json by its extension") << "quiz.json" << QByteArray() << "opentdb";
    QTest::newRow("csv by its extension") << "quiz.CSV" << QByteArray() << "csv";
    QTest::newRow("gift by its extension") << "quiz.gift" << QByteArray() << "gift";
    QTest::newRow("an Open Trivia Database response")
        << "quiz.txt" << QByteArray(" {\"response_code\":0,\"results\":[]}") << "opentdb";
    QTest::newRow("OpenTriviaQA") << "quiz.txt" << QByteArray("#Q Who?\n^ Me\nA Me\n") << "otqa";
    QTest::newRow("Aiken") << "quiz.txt" << QByteArray("Who?\nA. Me\nB. You\nANSWER: A\n")
                           << "aiken";
    QTest::newRow("CSV with quoted names")
        << "quiz.txt"
        << QByteArray("\xEF\xBB\xBF\"Question\",\"A\",\"B\",\"C\",\"D\",\"Answer\"\r\n") << "csv";
    QTest::newRow("GIFT") << "quiz.txt" << QByteArray("// Geography\n::Q1:: Who? {=Me ~You}\n")
                          << "gift";
    QTest::newRow("none of them") << "quiz.txt" << QByteArray("Just some notes.\n") << QString();
}

void TestImport::detectsTheFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, format);
    const auto detected = detectImportFormat(name, content);
    QCOMPARE(detected ? importFormatName(*detected) : QString(), format);
}

// An Open Trivia Database item gives the right answer first; stored that way, the key would
// always be A.
void TestImport::answersGivenApartSpreadOverTheKeys()
{
    QByteArray json = "[";
    for (int i = 0; i < 40; ++i)
        json += QByteArray(i ? "," : "") + "{\"type\":\"multiple\",\"question\":\"Question "
            + QByteArray::number(i) + "?\",\"correct_answer\":\"Right\",\"incorrect_answers\":"
            + "[\"Wrong 1\",\"Wrong 2\",\"Wrong 3\"]}";
    json += "]";
    ImportBank bank;
    BankImport import(bank.files(), 2, shortTexts, 7);
    QString error;
    QVERIFY(import.readBank(&error));
    import.addItems(QStringLiteral("quiz.json"), parseOpenTdb(json, {}).items);
    QList<int> keys(4, 0);
    for (const QuestionFiles::NewRecord &record : import.records()) {
        const int key = record.key.toInt();
        QCOMPARE(record.texts[key], "Right");
        ++keys[key - 1];
    }
    for (int key = 0; key < 4; ++key)
        QVERIFY2(keys[key] >= 4,
            qPrintable(QStringLiteral("key %1 drawn %2 times of 40").arg(key + 1).arg(keys[key])));
}

// A write that stops part-way, as on a full disk, leaves the category file byte for byte as it
// was, and none of the questions in it.
void TestImport::failedWriteLeavesTheFileAsItWas()
{
    ImportBank bank;
    const QByteArray before = "*\r\nAlready here?\r\nA\r\nB\r\nC\r\nD\r\n3\r\n";
    bank.write(7, before);
    BankImport import(bank.files(), 7, shortTexts, 1);
    QString error;
    QVERIFY(import.readBank(&error));
    import.addItems(
        QStringLiteral("questions.csv"), parseCsv(fixture(QStringLiteral("questions.csv"))).items);
    QCOMPARE(import.records().size(), 5);
    {
        const FileSizeLimit limit(before.size() + 100);
        QVERIFY(limit.isSet());
        QVERIFY_THROWS_EXCEPTION(BankError, import.write());
    }
    QCOMPARE(bank.read(7), before);
    import.write();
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
        << ImportFormat::OpenTdb << QByteArray("{\"response_code\":1}")
        << "holds no Open Trivia Database results";
    QTest::newRow("CSV without its names")
        << ImportFormat::Csv << QByteArray("What?,A,B,C,D,A\r\n")
        << "does not name its columns question, A, B, C, D and answer in its first row";
    QTest::newRow("an empty CSV") << ImportFormat::Csv << QByteArray() << "is empty";
}

void TestImport::fileErrors()
{
    QFETCH(ImportFormat, format);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const ImportFile file = parseImportFile(format, content, {});
    QCOMPARE(file.error, error);
    QVERIFY(file.items.isEmpty());
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
