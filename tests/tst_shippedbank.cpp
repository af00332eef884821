/*
 * Checks the text-fit measures on a few chosen texts first, then on each record that
 * installDefaultBank writes, reading every category file back through QuestionFiles. The style and
 * font substitutes are set once, before any test measures anything, because how wide a text comes
 * out depends on both. Misfits are gathered into a list instead of failing at the first one, so a
 * single run names them all.
 */
#include "app/fonts.h"
#include "app/textfit.h"
#include "core/bank/defaultbank.h"
#include "testsupport.h"

#include <QApplication>
#include <QTest>

using namespace quizora;

// Every question of the bank a new player starts with shows whole in the game window, with the
// fonts the game uses: the question in two lines at most, each answer on its one line.
class TestShippedBank : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both settings come before any measuring, since the fit of a text depends on the style
        // and fonts in use.
        QApplication::setStyle(QStringLiteral("Fusion"));
        installFontSubstitutes();
    }

    void measuresTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("fits");
        QTest::newRow("short answer") << "Paris" << false << true;
        // Sixty of the wide letter W, which the test expects to overflow an answer field.
        QTest::newRow("answer wider than its field") << QString(60, u'W') << false << false;
        QTest::newRow("one-line question") << "Which is the capital of France?" << true << true;
        // Twenty repeats of an eleven-character phrase plus "?", 221 characters, which is expected
        // to need more than two lines.
        QTest::newRow("question of three lines")
            << QString("Which word ").repeated(20) + "?" << true << false;
    }

    void measuresTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, question);
        QFETCH(bool, fits);
        // The question column picks which measure applies: the two-line question view or the
        // one-line answer field.
        QCOMPARE(question ? fitsQuestionView(text) : fitsAnswerField(text), fits);
    }

    void everyTextFits()
    {
        TestBank bank;
        // Any bank folder left behind is removed, so installDefaultBank writes the bank afresh
        // into an empty place.
        QDir(bank.folder()).removeRecursively();
        const QuestionFiles files;
        installDefaultBank(files);
        QStringList misfits;
        for (int n = 1; n <= CategoryCount; ++n) {
            const qint64 count = files.countRecords(n);
            for (qint64 k = 1; k <= count; ++k) {
                const QuestionRecord record = files.readRecord(n, k);
                const QString where = QStringLiteral("Questions%1 record %2: ").arg(n).arg(k);
                // texts[0] is the question; texts[1] to texts[4] are the four answers.
                if (!fitsQuestionView(record.texts[0])) misfits << where + record.texts[0];
                for (int i = 1; i <= 4; ++i)
                    if (!fitsAnswerField(record.texts[i])) misfits << where + record.texts[i];
            }
        }
        // On failure the message lists each misfit, prefixed by its file and record number.
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestShippedBank)
#include "tst_shippedbank.moc"
