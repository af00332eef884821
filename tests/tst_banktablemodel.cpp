/*
 * Tests BankTableModel on real category files set up by FolderBank. Each test writes raw bytes
 * into one or more files, builds a model over bank.files() with a session backup folder, and calls
 * load() before any change. It then reads the files back byte for byte. Edits, deletes and moves
 * return a BankChange that takeBack undoes and reapply repeats. A file changed by another program
 * since the model read it, a damaged record, or a replace that fails at a chosen step each raise a
 * BankError and leave the files as they were. The last group of tests covers filtering by text and
 * level, and the counts line.
 */
#include "core/bank/bankimport.h"
#include "core/bank/banktablemodel.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QTest>

using namespace quizora;

namespace {

// What an edit writes: the record in the game's own form.
const QuestionFiles::NewRecord Edited
    = storedRecord({ "Edited, with a comma?", "E", "F", "G", "H" }, 2);
// The expected bytes of Edited: a marker line, the question in quotes because it holds a comma,
// four answers, and the key, each line ending in CR LF. changesKeepOtherBytes splices these
// between head and tail.
const QByteArray EditedBytes = "*\r\n\"Edited, with a comma?\"\r\nE\r\nF\r\nG\r\nH\r\n2\r\n";

// Runs call and returns the text of the BankError it throws, decoded as UTF-8. Returns an empty
// string when nothing is thrown. Exceptions of any other type pass through to the test.
template<typename Call> QString bankErrorOf(Call &&call)
{
    try {
        call();
    } catch (const BankError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// The files of the folder, backups aside: no temporary file may be left behind.
QStringList filesIn(const QString &folder)
{
    QDir dir(folder);
    // QDir::Files leaves out the backup subfolder, and QDir::Hidden still lists dot files, so a
    // hidden temporary name would make the comparison fail.
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestBankTableModel : public QObject
{
    Q_OBJECT

private slots:
    void changesKeepOtherBytes_data();
    void changesKeepOtherBytes();
    void refusesFileChangedMeanwhile();
    void failureLeavesFile_data();
    void failureLeavesFile();
    void moveAppendsFirst();
    void filter_data();
    void filter();
    void damagedRecords();
};

// An edit and a delete touch the bytes of their record alone, and undo gives back the file
// byte for byte. `head` and `tail` are the bytes around record `number`.
void TestBankTableModel::changesKeepOtherBytes_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<QByteArray>("tail");

    // The middle record holds only a question and one answer, yet it still counts as record 2, so
    // the clean record after it is number 3.
    QTest::newRow("damaged record before") << record("One?") + "*\r\nCut short?\r\nA\r\n"
                                           << 3 << record("Three?") << record("Four?");
    // Every line here ends in a lone LF, and the record written by the edit uses CR LF while its
    // neighbours keep their LF.
    QTest::newRow("lone LF line ends")
        << QByteArray("*\nOne?\nA\nB\nC\nD\n1\n") << 2 << record("Two?")
        << QByteArray("*\nThree?\nA\nB\nC\nD\n3\n");
    // Lines before the first marker belong to no record; they stay in head and record 1 is the
    // first one after the marker.
    QTest::newRow("text before the first marker")
        << QByteArray("Questions of level 4\r\n\r\n") << 1 << record("One?") << record("Two?");
    // chopped(2) strips the final CR LF, so the file's last line ends at end of file.
    QTest::newRow("no final line end")
        << QByteArray() << 1 << record("One?") << record("Two?").chopped(2);
    // After the edit the file ends with EditedBytes and so does end in CR LF; after undo it again
    // ends without one.
    QTest::newRow("no final line end, last record")
        << record("One?") << 2 << record("Two?").chopped(2) << QByteArray();
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF") << 1 << record("One?") << record("Two?");
    // The stray line after record 2's key belongs to record 2, so the delete removes it too and
    // the edit replaces it.
    QTest::newRow("lines after the key and a quoted comma")
        << record("One?") << 2 << record("Two?") + "stray note\r\n"
        << QByteArray("*\r\n\"Three, quoted?\"\r\nA\r\nB\r\nC\r\nD\r\n4\r\n");
}

void TestBankTableModel::changesKeepOtherBytes()
{
    QFETCH(QByteArray, head);
    QFETCH(int, number);
    QFETCH(QByteArray, changed);
    QFETCH(QByteArray, tail);
    FolderBank bank;
    const QByteArray original = head + changed + tail;
    bank.write(4, original);
    BankTableModel model(bank.files(), bank.files().folder() + "backup/session");
    // load() is expected to return an empty list here; the damage check on target then makes sure
    // the chosen row is a whole record, and prints the reason if it is not.
    QVERIFY(model.load().isEmpty());
    const RecordRef target { 4, number };
    QVERIFY2(!model.isDamaged(target), qPrintable(model.damage(target)));

    // The BankChange that each call returns is what takeBack and reapply act on; the test keeps
    // one for each change.
    const BankChange edit = model.replaceRecord(target, Edited);
    QCOMPARE(bank.read(4), head + EditedBytes + tail);
    QCOMPARE(model.texts(target)[0], QStringLiteral("Edited, with a comma?"));
    model.takeBack(edit);
    QCOMPARE(bank.read(4), original);

    const BankChange removal = model.deleteRecords({ target });
    QCOMPARE(bank.read(4), head + tail);
    model.takeBack(removal);
    QCOMPARE(bank.read(4), original);
    // reapply after takeBack must delete the same bytes again, giving head + tail once more.
    model.reapply(removal);
    QCOMPARE(bank.read(4), head + tail);

    // The copy of the file is the one from before the first change, whatever came after.
    QFile copy(bank.files().folder() + "backup/session/Questions04.txt");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original);
}

// Another program appends between the window's reading and its writing: nothing is written,
// the appended record stays, and the window shows the file as it now is. Undo keeps the rule.
void TestBankTableModel::refusesFileChangedMeanwhile()
{
    FolderBank bank;
    const QByteArray original = record("One?") + record("Two?");
    bank.write(2, original);
    BankTableModel model(bank.files(), bank.files().folder() + "backup/a");
    model.load();

    // The record is appended behind the model's back after load(), so the model's view of file 2
    // is out of date.
    bank.files().appendRecord(2, { "Added meanwhile?", "A", "B", "C", "D" }, "3");
    const QByteArray appended = bank.read(2);
    QString message = bankErrorOf([&] { model.deleteRecords({ { 2, 1 } }); });
    QVERIFY2(message.contains("changed by another program"), qPrintable(message));
    QVERIFY2(message.contains("Questions02.txt"), qPrintable(message));
    QCOMPARE(bank.read(2), appended);
    // After refusing, the model has read the file afresh: the two old records plus the appended
    // one.
    QCOMPARE(model.recordCount(), qint64(3));

    // Now the model matches the file, so the same delete succeeds; the next append makes the file
    // stale again for takeBack.
    const BankChange removal = model.deleteRecords({ { 2, 1 } });
    bank.files().appendRecord(2, { "Added again?", "A", "B", "C", "D" }, "4");
    const QByteArray appendedAgain = bank.read(2);
    message = bankErrorOf([&] { model.takeBack(removal); });
    QVERIFY2(message.contains("changed by another program"), qPrintable(message));
    QCOMPARE(bank.read(2), appendedAgain);
}

// A full disk, a failed flush or a failed rename leave the old file whole and no new file
// beside it.
void TestBankTableModel::failureLeavesFile_data()
{
    // ReplaceStep names the step at which failReplaceAt makes the replace fail, and reason is the
    // text the error message must hold.
    QTest::addColumn<QuestionFiles::ReplaceStep>("step");
    QTest::addColumn<QString>("reason");
    QTest::newRow("write") << QuestionFiles::ReplaceStep::Write << "could not be written";
    QTest::newRow("flush") << QuestionFiles::ReplaceStep::Flush << "could not be saved to the disk";
    QTest::newRow("rename") << QuestionFiles::ReplaceStep::Rename << "could not be replaced";
}

void TestBankTableModel::failureLeavesFile()
{
    QFETCH(QuestionFiles::ReplaceStep, step);
    QFETCH(QString, reason);
    FolderBank bank;
    const QByteArray original = record("One?") + record("Two?");
    bank.write(9, original);
    bank.write(3, record("Three?"));
    // failing is a QuestionFiles of its own that is given the failure. The model writes through
    // it, while bank.read checks the files on disk.
    QuestionFiles failing = bank.files();
    failing.failReplaceAt(step);
    BankTableModel model(failing, bank.files().folder() + "backup/b");
    model.load();

    QString message = bankErrorOf([&] { model.replaceRecord({ 9, 2 }, Edited); });
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY2(message.contains("Questions09.txt"), qPrintable(message));
    QCOMPARE(bank.read(9), original);
    // Only the two category files remain in the folder, so no partly written replacement is left
    // beside them.
    QCOMPARE(filesIn(bank.files().folder()), QStringList({ "Questions03.txt", "Questions09.txt" }));

    // A move that cannot write its target leaves both files as they were.
    message = bankErrorOf([&] { model.moveRecords({ { 9, 1 } }, 3); });
    // A move to file 3 must write file 3 first, and that write fails at the injected step; only
    // the presence of an error is checked.
    QVERIFY(!message.isEmpty());
    QCOMPARE(bank.read(9), original);
    QCOMPARE(bank.read(3), record("Three?"));
}

// A move writes its target first, so that a crash in between leaves the record twice; undo
// puts both files back.
void TestBankTableModel::moveAppendsFirst()
{
    FolderBank bank;
    const QByteArray source = record("One?") + record("\"Two, or not?\"") + record("Three?");
    const QByteArray target = record("Five?").chopped(2); // no final line end
    bank.write(1, source);
    bank.write(5, target);
    BankTableModel model(bank.files(), bank.files().folder() + "backup/c");
    model.load();

    // The moved record is rewritten in the game's own form, with its question quoted because of
    // the comma.
    const QByteArray moved = "*\r\n\"Two, or not?\"\r\nAlpha\r\nBravo\r\nCharlie\r\nDelta\r\n1\r\n";
    const BankChange move = model.moveRecords({ { 1, 2 }, { 1, 3 } }, 5);
    // Two files changed: target 5 is listed first, before source 1, matching the order in which
    // the move writes.
    QCOMPARE(move.files.size(), 2);
    QCOMPARE(move.files[0].category, 5);
    // A CR LF is put after target's last line, which had none, then the moved records follow in
    // the order given.
    QCOMPARE(bank.read(5), target + "\r\n" + moved + record("Three?"));
    QCOMPARE(bank.read(1), record("One?"));
    model.takeBack(move);
    QCOMPARE(bank.read(1), source);
    QCOMPARE(bank.read(5), target);
}

void TestBankTableModel::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("questions");
    // An empty text with level 0 shows every record, file 6 before file 7 and each in file order.
    QTest::newRow("all") << "" << 0
                         << QStringList { "Où est Paris?", "Which city, then?", "Crème?", "Key?" };
    QTest::newRow("without accent") << "ou est" << 0 << QStringList { "Où est Paris?" };
    QTest::newRow("case and accent") << "CREME" << 0 << QStringList { "Crème?" };
    QTest::newRow("in an answer") << "lyon" << 0 << QStringList { "Which city, then?" };
    QTest::newRow("quoted text with its comma")
        << "city, then" << 0 << QStringList { "Which city, then?" };
    // The level picks the file: level 7 shows only the records of Questions07, and level 0 shows
    // them all.
    QTest::newRow("level") << "" << 7 << QStringList { "Crème?", "Key?" };
    QTest::newRow("level and text")
        << "e" << 6 << QStringList { "Où est Paris?", "Which city, then?" };
    // Record "Où est Paris?" and record "Key?" both have key 3, yet nothing matches, so the key is
    // not searched.
    QTest::newRow("not the key") << "3" << 0 << QStringList {};
    // Text with characters that Windows-1252 cannot encode matches no record.
    QTest::newRow("nothing a file can hold") << "東京" << 0 << QStringList {};
}

void TestBankTableModel::filter()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(QStringList, questions);
    FolderBank bank;
    // The accented letters are written as single Windows-1252 bytes, so the model must decode them
    // before matching.
    bank.write(6,
        "*\r\nO\xF9 est Paris?\r\nLille\r\nNice\r\nParis\r\nTours\r\n3\r\n"
        "*\r\n\"Which city, then?\"\r\nLyon\r\nMetz\r\nNancy\r\nBrest\r\n1\r\n");
    bank.write(7, "*\r\nCr\xE8me?\r\nA\r\nB\r\nC\r\nD\r\n2\r\n" + record("Key?", 3));
    BankTableModel model(bank.files(), {});
    model.load();

    // Typed a letter at a time, as the search field hands it over.
    for (qsizetype typed = 0; typed <= text.size(); ++typed)
        model.setFilter(text.left(typed), level);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.data(model.index(row, BankTableModel::QuestionColumn)).toString());
    QCOMPARE(shown, questions);
    // The counts line starts with the number of rows shown.
    QVERIFY(model.countsText().startsWith(QStringLiteral("%1 question").arg(questions.size())));
}

// Damaged records are rows too, with check's reason; they can be deleted, not edited or moved.
void TestBankTableModel::damagedRecords()
{
    FolderBank bank;
    // A key line of x is not a number, so this record is damaged but still counted.
    const QByteArray damaged = "*\r\nNo key?\r\nA\r\nB\r\nC\r\nD\r\nx\r\n";
    bank.write(8, record("One?") + damaged + record("Three?"));
    BankTableModel model(bank.files(), bank.files().folder() + "backup/d");
    model.load();
    QCOMPARE(model.recordCount(), qint64(3));
    QCOMPARE(model.damagedCount(), qint64(1));
    QVERIFY(model.countsText().endsWith(QStringLiteral("3 records, 1 of them damaged.")));
    QVERIFY2(
        model.damage({ 8, 2 }).contains("not a whole number"), qPrintable(model.damage({ 8, 2 })));
    // Row 1 is the damaged second record; its DamageColumn gives the reason as text.
    QVERIFY(
        model.data(model.index(1, BankTableModel::DamageColumn)).toString().contains("answer key"));

    // Editing or moving a damaged record throws, and the file stays exactly as written.
    QVERIFY(!bankErrorOf([&] { model.replaceRecord({ 8, 2 }, Edited); }).isEmpty());
    QVERIFY(!bankErrorOf([&] { model.moveRecords({ { 8, 2 } }, 9); }).isEmpty());
    QCOMPARE(bank.read(8), record("One?") + damaged + record("Three?"));
    // Deleting the damaged record is allowed and clears the damaged count.
    model.deleteRecords({ { 8, 2 } });
    QCOMPARE(bank.read(8), record("One?") + record("Three?"));
    QCOMPARE(model.damagedCount(), qint64(0));
}

QTEST_GUILESS_MAIN(TestBankTableModel)
#include "tst_banktablemodel.moc"
