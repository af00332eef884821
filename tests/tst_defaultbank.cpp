#include "bank/categoryfiles.h"
#include "bank/cp1252.h"
#include "bank/defaultbank.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QSet>
#include <QTest>

namespace {

QByteArray shipped(int n)
{
    QFile file(QStringLiteral(":/bank/") + QFileInfo(CategoryPath(n)).fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bank folder that does not exist yet, as on a machine where the game never ran.
bool removeFolder()
{
    return QDir(BankFolder()).removeRecursively() && !QFileInfo::exists(BankFolder());
}

// Every entry of the bank folder with the bytes it holds.
QMap<QString, QByteArray> contents()
{
    QMap<QString, QByteArray> entries;
    const QDir folder(BankFolder());
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QFile file(folder.filePath(name));
        entries[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }
    return entries;
}

} // namespace

class TestDefaultBank : public QObject
{
    Q_OBJECT

private slots:
    void installsIntoMissingFolder_data();
    void installsIntoMissingFolder();
    void leavesExistingFolder_data();
    void leavesExistingFolder();
    void shippedBank_data();
    void shippedBank();
};

void TestDefaultBank::installsIntoMissingFolder_data()
{
    QTest::addColumn<bool>("parentMissing");
    QTest::newRow("bank folder missing") << false;
    QTest::newRow("data folder missing too") << true;
}

void TestDefaultBank::installsIntoMissingFolder()
{
    QFETCH(bool, parentMissing);
    TestBank bank;
    QVERIFY(removeFolder());
    if (parentMissing)
        qputenv("XDG_DATA_HOME", QFile::encodeName(BankFolder() + QStringLiteral("new/share")));
    QVERIFY(!QFileInfo::exists(BankFolder()));
    InstallDefaultBank();

    QCOMPARE(QDir(BankFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
        CategoryCount);
    for (int n = 1; n <= CategoryCount; ++n) {
        const QByteArray expected = shipped(n);
        QVERIFY2(!expected.isEmpty(), qPrintable(QString::number(n)));
        QCOMPARE(bank.read(n), expected);
    }
}

void TestDefaultBank::leavesExistingFolder_data()
{
    QTest::addColumn<bool>("empty"); // else all files but one
    QTest::newRow("empty folder") << true;
    QTest::newRow("one file missing") << false;
}

void TestDefaultBank::leavesExistingFolder()
{
    QFETCH(bool, empty);
    TestBank bank;
    if (!empty) {
        bank.fillAll(2);
        QVERIFY(QFile::remove(CategoryPath(7)));
    }
    const QMap<QString, QByteArray> before = contents();

    InstallDefaultBank();
    QCOMPARE(contents(), before);
    QCOMPARE(before.size(), empty ? 0 : CategoryCount - 1);
}

void TestDefaultBank::shippedBank_data()
{
    QTest::addColumn<int>("n");
    for (int n = 1; n <= CategoryCount; ++n)
        QTest::addRow("Questions%02d", n) << n;
}

// The bank a new player starts with must read back exactly as written, and hold texts the
// manager window would have accepted.
void TestDefaultBank::shippedBank()
{
    QFETCH(int, n);
    TestBank bank;
    QVERIFY(removeFolder());
    InstallDefaultBank();
    const QByteArray bytes = bank.read(n);

    // Every line ends with CR LF, the last one included.
    QVERIFY(bytes.endsWith("\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r')
            QVERIFY2(i + 1 < bytes.size() && bytes[i + 1] == '\n', qPrintable(QString::number(i)));
        if (bytes[i] == '\n')
            QVERIFY2(i > 0 && bytes[i - 1] == '\r', qPrintable(QString::number(i)));
    }

    const qint64 count = CountRecords(n);
    QVERIFY2(count >= 25, qPrintable(QString::number(count)));
    // Seven lines a record and nothing else: no stray or missing line anywhere.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    QCOMPARE(lines.size(), 7 * count);

    QMap<qint64, int> keys;
    for (qint64 k = 1; k <= count; ++k) {
        const QuestionRecord record = ReadRecord(n, k);
        const qsizetype first = 7 * (k - 1);
        const QString where = QStringLiteral("record %1").arg(k);
        QCOMPARE(lines[first], QByteArray("*\r"));

        QSet<QString> answers;
        for (int i = 0; i < 5; ++i) {
            const QString &text = record.texts[i];
            const QByteArray raw = lines[first + 1 + i].chopped(1);
            const QString what = where + QStringLiteral(", text %1: ").arg(i) + text;
            // The reader's field is the whole line, so the line holds no comma, no leading
            // quote and no surrounding space; and as every record has seven lines (above), no
            // answer reads as a marker.
            QCOMPARE(text, fromCp1252(raw));
            QVERIFY2(!text.isEmpty(), qPrintable(what));
            QVERIFY2(text.front().isUpper() || text.front().isDigit(), qPrintable(what));
            // Windows-1252 bytes only: no control characters, none of the five unassigned
            // bytes, and no UTF-8 that an editor slipped in.
            bool ascii = true;
            for (const char c : raw) {
                const auto b = static_cast<unsigned char>(c);
                QVERIFY2(b >= 0x20 && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90
                        && b != 0x9D,
                    qPrintable(what));
                ascii = ascii && b < 0x80;
            }
            if (!ascii)
                QVERIFY2(QString::fromUtf8(raw).contains(QChar::ReplacementCharacter),
                    qPrintable(what + QStringLiteral(" (UTF-8)")));
            if (i > 0) answers.insert(text.toLower());
        }
        QVERIFY2(record.texts[0].endsWith(QLatin1Char('?')), qPrintable(where));
        QCOMPARE(answers.size(), 4);
        QVERIFY2(record.key >= 1 && record.key <= 4, qPrintable(where));
        QCOMPARE(lines[first + 6], QByteArray::number(record.key) + "\r");
        ++keys[record.key];
    }
    for (int key = 1; key <= 4; ++key)
        QVERIFY2(keys.value(key) >= 3,
            qPrintable(QStringLiteral("key %1 used %2 times").arg(key).arg(keys.value(key))));
}

QTEST_GUILESS_MAIN(TestDefaultBank)
#include "tst_defaultbank.moc"
