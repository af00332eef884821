#include "core/bank/cp1252.h"
#include "core/bank/defaultbank.h"
#include "core/bank/questioncheck.h"
#include "core/bank/questionfiles.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace quizora;

namespace {

QByteArray shipped(int n)
{
    QFile file(QStringLiteral(":/bank/") + QFileInfo(TestBank::path(n)).fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bank folder that does not exist yet, as on a machine where the game never ran.
bool removeFolder()
{
    return QDir(QuestionFiles::defaultFolder()).removeRecursively()
        && !QFileInfo::exists(QuestionFiles::defaultFolder());
}

// Every entry of the bank folder with the bytes it holds.
QMap<QString, QByteArray> contents()
{
    QMap<QString, QByteArray> entries;
    const QDir folder(QuestionFiles::defaultFolder());
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QFile file(folder.filePath(name));
        entries[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }
    return entries;
}

// The letters and digits of a question, lower-cased: what tells one question from another.
QString comparable(const QString &question)
{
    QString key;
    for (const QChar c : question.normalized(QString::NormalizationForm_KD))
        if (c.isLetterOrNumber()) key += c.toLower();
    return key;
}

// The four answers as numbers when all of them are numbers of one kind ("12", "1066",
// "5:30", "25 pounds"); nothing otherwise.
std::optional<QList<double>> numericAnswers(const QuestionTexts &texts)
{
    static const QRegularExpression number(
        QStringLiteral("^(-?\\d+(?:\\.\\d+)?)(?::(\\d\\d))?((?: [A-Za-z%\u00B0]+)*)$"));
    QList<double> values;
    QSet<QString> units;
    for (int i = 1; i <= 4; ++i) {
        const QRegularExpressionMatch match = number.match(texts[i]);
        if (!match.hasMatch()) return std::nullopt;
        values << match.captured(1).toDouble() + match.captured(2).toDouble() / 60;
        units << match.captured(3);
    }
    if (units.size() != 1) return std::nullopt;
    return values;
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
    void noQuestionTwice();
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
        qputenv("XDG_DATA_HOME",
            QFile::encodeName(QuestionFiles::defaultFolder() + QStringLiteral("new/share")));
    QVERIFY(!QFileInfo::exists(QuestionFiles::defaultFolder()));
    installDefaultBank(QuestionFiles());

    QCOMPARE(QDir(QuestionFiles::defaultFolder())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                 .size(),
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
        QVERIFY(QFile::remove(TestBank::path(7)));
    }
    const QMap<QString, QByteArray> before = contents();

    installDefaultBank(QuestionFiles());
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
    installDefaultBank(QuestionFiles());
    const QByteArray bytes = bank.read(n);

    // Every line ends with CR LF, the last one included.
    QVERIFY(bytes.endsWith("\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r')
            QVERIFY2(i + 1 < bytes.size() && bytes[i + 1] == '\n', qPrintable(QString::number(i)));
        if (bytes[i] == '\n')
            QVERIFY2(i > 0 && bytes[i - 1] == '\r', qPrintable(QString::number(i)));
    }

    const qint64 count = QuestionFiles().countRecords(n);
    QVERIFY2(count >= 100, qPrintable(QString::number(count)));
    // Seven lines a record and nothing else: no stray or missing line anywhere.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    QCOMPARE(lines.size(), 7 * count);

    QMap<qint64, int> keys;
    for (qint64 k = 1; k <= count; ++k) {
        const QuestionRecord record = QuestionFiles().readRecord(n, k);
        const qsizetype first = 7 * (k - 1);
        const QString where = QStringLiteral("record %1: ").arg(k) + record.texts[0];
        QCOMPARE(lines[first], QByteArray("*\r"));
        for (int i = 0; i < 5; ++i) {
            // The reader's field is the whole line, byte for byte.
            QCOMPARE(toCp1252(record.texts[i]), std::optional(lines[first + 1 + i].chopped(1)));
            // A first letter the editor would capitalise reads the same either way; digits stay.
            QVERIFY2(record.texts[i].front().isUpper() || record.texts[i].front().isDigit(),
                qPrintable(where));
        }
        QVERIFY2(record.key >= 1 && record.key <= 4, qPrintable(where));
        QCOMPARE(lines[first + 6], QByteArray::number(record.key) + "\r");

        // The question editor would have stored exactly these texts.
        QuestionTexts checked = record.texts;
        const QString refusal = checkQuestion(n, QString::number(record.key), checked);
        QVERIFY2(refusal.isEmpty(), qPrintable(where + QStringLiteral(": ") + refusal));
        QCOMPARE(checked, record.texts);

        QSet<QString> answers;
        for (int i = 1; i <= 4; ++i)
            answers.insert(record.texts[i].toLower());
        QVERIFY2(answers.size() == 4, qPrintable(where));
        const std::optional<QList<double>> numbers = numericAnswers(record.texts);
        if (numbers) QVERIFY2(std::is_sorted(numbers->begin(), numbers->end()), qPrintable(where));
        ++keys[record.key];
    }
    // The right answer stands in each place about as often as in any other.
    for (int key = 1; key <= 4; ++key) {
        const double share = double(keys.value(key)) / count;
        QVERIFY2(share >= 0.2 && share <= 0.3,
            qPrintable(
                QStringLiteral("key %1 in %2 of %3").arg(key).arg(keys.value(key)).arg(count)));
    }
}

// No fact is asked twice: questions differ in more than case, spacing and punctuation.
void TestDefaultBank::noQuestionTwice()
{
    TestBank bank;
    QVERIFY(removeFolder());
    installDefaultBank(QuestionFiles());
    QHash<QString, QString> seen;
    for (int n = 1; n <= CategoryCount; ++n) {
        const qint64 count = QuestionFiles().countRecords(n);
        for (qint64 k = 1; k <= count; ++k) {
            const QString question = QuestionFiles().readRecord(n, k).texts[0];
            const QString where = QStringLiteral("Questions%1 record %2").arg(n).arg(k);
            const QString key = comparable(question);
            QVERIFY2(!seen.contains(key),
                qPrintable(where + QStringLiteral(" repeats ") + seen.value(key)));
            seen.insert(key, where);
        }
    }
}

QTEST_GUILESS_MAIN(TestDefaultBank)
#include "tst_defaultbank.moc"
