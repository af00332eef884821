/*
 * Checks that a category file, built here from record strings in a FolderBank, exports to CSV,
 * Aiken and GIFT text and comes back unchanged. exportCategory returns a CategoryExport, and the
 * tests compare its text, exported count, notExported list and error exactly. The round trip
 * parses that text with parseImportFile and adds the items through a BankImport on a second, empty
 * bank, so export and import must agree byte for byte. The last test builds a file the game would
 * misread and checks which records are left out, and with what message.
 */
#include "core/bank/bankimport.h"
#include "core/bank/cp1252.h"
#include "core/bank/formats/bankexport.h"
#include "core/bank/formats/importformats.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quizora;

namespace {

using Bank = FolderBank;

// The lines of records given as "question|A|B|C|D|key", in Windows-1252 with CR LF.
QByteArray recordLines(const QStringList &records)
{
    // For "Q|A|B|C|D|1" this gives "*\r\nQ\r\nA\r\nB\r\nC\r\nD\r\n1\r\n": a marker line, then the
    // six fields in order, each ending CR LF.
    QByteArray bytes;
    for (const QString &record : records)
        bytes += "*\r\n" + *toCp1252(record.split(u'|').join(QStringLiteral("\r\n"))) + "\r\n";
    return bytes;
}

// Records the question editor could have written, awkward for one format or another.
const QStringList EditorRecords = {
    QStringLiteral("What is the capital of France?|Paris|Lyon|Marseille|Nice|1"),
    QStringLiteral("Which film is called \"the best\" of all?|Casablanca|Vertigo|Psycho|Jaws|2"),
    QStringLiteral("Which signs are ~ = # { } : and \\?|Tilde|Equals|Hash \\#|Braces {}|3"),
    QStringLiteral("Who painted Melencolia I?|Dürer|Cranach|Holbein|Bosch|4"),
    QStringLiteral("What does € stand for in “€uro”?|Œuvre|Euro|Écu|Ÿes|1"),
    QStringLiteral("1 + 1 makes what?|Two|Three|Four|Five|1"),
    QStringLiteral("[html] is what?|A tag|A word|A code|A name|2"),
    QStringLiteral("Which way does -> point?|A -> B|B -> A|Up|Down|1"),
    QStringLiteral("A) or B)?|A) B|B) A|ANSWER: C|D. E|3"),
    QStringLiteral("Is 50% of 10 five?|%50% off|Yes|No|=5|2"),
};

// Spaces around a text, which the game does not show; CSV keeps them.
const QStringList SpacedRecords = {
    QStringLiteral(" lower case first?| spaced|Trailing  |  Both  |None|2"),
};

// Given to BankImport as its check; it returns the same empty text for any record.
QString acceptAll(const QuestionTexts &)
{
    return {};
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void writesTheFormat_data();
    void writesTheFormat();
    void roundTrip_data();
    void roundTrip();
    void leavesOutWhatTheGameMisreads();
};

// Each row is the exact output for one record whose second answer starts with a space. Only CSV
// keeps that space, by quoting the field; Aiken and GIFT write Schiller without it. Key 1 becomes
// A in CSV and Aiken, and the = mark in GIFT.
void TestExport::writesTheFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("csv") << "csv"
                         << QByteArray("question,A,B,C,D,answer\r\n"
                                       "\"Who wrote \"\"Faust\"\"?\",Goethe,\" Schiller\","
                                       "Heine,Mann,A\r\n");
    QTest::newRow("aiken") << "aiken"
                           << QByteArray("Who wrote \"Faust\"?\nA) Goethe\nB) Schiller\n"
                                         "C) Heine\nD) Mann\nANSWER: A\n\n");
    QTest::newRow("gift") << "gift"
                          << QByteArray("::Record 1:: Who wrote \"Faust\"? {\n=Goethe\n"
                                        "~Schiller\n~Heine\n~Mann\n}\n\n");
}

void TestExport::writesTheFormat()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, text);
    Bank bank;
    bank.write(
        2, recordLines({ QStringLiteral("Who wrote \"Faust\"?|Goethe| Schiller|Heine|Mann|1") }));
    const CategoryExport exported = exportCategory(bank.files(), 2, *exportFormatNamed(format));
    QCOMPARE(exported.text, text);
    QCOMPARE(exported.exported, 1);
    QVERIFY(exported.notExported.isEmpty());
}

// Spaced records go through CSV only, because Aiken and GIFT drop the leading space, as
// writesTheFormat shows, and the bytes would no longer match.
void TestExport::roundTrip_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("csv") << "csv" << EditorRecords + SpacedRecords;
    QTest::newRow("aiken") << "aiken" << EditorRecords;
    QTest::newRow("gift") << "gift" << EditorRecords;
}

// Export followed by import, keeping the order of the answers, into an empty category file gives
// back the same bytes.
void TestExport::roundTrip()
{
    QFETCH(QString, format);
    QFETCH(QStringList, records);
    Bank from;
    const QByteArray original = recordLines(records);
    from.write(4, original);
    const CategoryExport exported = exportCategory(from.files(), 4, *exportFormatNamed(format));
    QCOMPARE(exported.exported, records.size());

    Bank to;
    // The answer order is kept, so each answer returns to its own line and the key to its own
    // number, which the byte comparison at the end needs.
    BankImport import(to.files(), 4, acceptAll, 1);
    import.setAnswerOrder(AnswerOrder::Keep);
    QString error;
    const ImportFile file = parseImportFile(*importFormatNamed(format), exported.text);
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    // The items are added inside importLocked; a false result means the import did not run, and
    // error says why.
    QVERIFY(import.importLocked(
        [&] { import.addItems(QStringLiteral("exported"), file.items); }, &error));
    // No item may be skipped: every exported record must import again.
    QCOMPARE(import.skipLines(), QStringList());
    QCOMPARE(to.read(4), original);
}

void TestExport::leavesOutWhatTheGameMisreads()
{
    Bank bank;
    bank.write(9,
        recordLines({ QStringLiteral("Sound?|A|B|C|D|1") })
            + "*\r\nWhat is it, then?\r\nA\r\nB\r\nC\r\nD\r\n2\r\n*\r\nShort?\r\nA\r\n"
            + recordLines({ QStringLiteral("Also sound?|A|B|C|D|4") }));
    const CategoryExport exported = exportCategory(bank.files(), 9, ExportFormat::Csv);
    QCOMPARE(exported.notExported,
        QStringList({
            "Questions09.txt:9: record 2: not exported: holds a comma outside double quotes, so "
            "the game reads it as 2 fields and every later line of the record shifts",
            "Questions09.txt:15: record 3: not exported: cut short: 2 lines after its marker "
            "where a record has six (the question, four answers, the key); the game cannot "
            "read it",
        }));
    // Records 1 and 4 are exported, and key 4 is written as D.
    QCOMPARE(exported.exported, 2);
    QCOMPARE(exported.text,
        QByteArray("question,A,B,C,D,answer\r\nSound?,A,B,C,D,A\r\nAlso sound?,A,B,C,D,D\r\n"));

    // File 10 was never written, so the export stops with an error naming it.
    QCOMPARE(
        exportCategory(bank.files(), 10, ExportFormat::Gift).error, "Questions10.txt is missing");
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
