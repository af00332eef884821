#pragma once

#include "core/bank/bankchange.h"
#include "core/bank/questionfiles.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace quizora {

// A record of the bank: its category file and its number in that file.
struct RecordRef
{
    int category = 0;
    qint64 number = 0;
    friend bool operator==(const RecordRef &, const RecordRef &) = default;
};

// Every record of the fifteen category files, as the question-bank window shows and changes
// them. The files are read whole once; a row's texts are read from their bytes when the row is
// shown. Only the rows that pass the filter are rows of the model, in the order of the last sort.
//
// A record is its marker line and the lines up to the next marker or the end of the file; lines
// before the first marker belong to no record. A change rewrites the files it touches through
// QuestionFiles::replaceFile(), keeping every byte that is not part of a changed record, and is
// refused, with the file read again, when another program changed the file meanwhile.
class BankTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        LevelColumn,
        NumberColumn,
        QuestionColumn,
        AnswerAColumn,
        AnswerBColumn,
        AnswerCColumn,
        AnswerDColumn,
        RightAnswerColumn,
        DamageColumn,
        ColumnCount
    };

    // The copies of the files taken before this model's first change to each go to
    // `backupFolder`.
    BankTableModel(
        const QuestionFiles &files, const QString &backupFolder, QObject *parent = nullptr);

    // Where the copies of a bank's files are kept: a folder named after the time the
    // question-bank window was opened, under "backup" in the bank's folder.
    static QString backupFolderFor(const QuestionFiles &files);

    // Reads the fifteen files; one line for each file that could not be read. A missing file
    // holds no record.
    QStringList load();

    const QuestionFiles &files() const { return m_files; }
    const QString &backupFolder() const { return m_backupFolder; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows only the records of category `level` (0: all) whose question or answers hold `text`,
    // ignoring case and accents.
    void setFilter(const QString &text, int level);
    // "12 questions shown; the bank holds 3150 records, 2 of them damaged."
    QString countsText() const;
    qint64 recordCount() const;
    qint64 damagedCount() const;

    RecordRef recordAt(int row) const;
    // The row that shows the record, or -1.
    int rowOf(const RecordRef &record) const;
    bool isDamaged(const RecordRef &record) const;
    // Check's reason why the record is damaged; empty for a sound one.
    QString damage(const RecordRef &record) const;
    // The record's texts as the game reads them, and its key (0 when it reads none).
    QuestionTexts texts(const RecordRef &record) const;
    int key(const RecordRef &record) const;

    // Another record whose question is the same as `question`, other than `except`.
    std::optional<RecordRef> findQuestion(const QString &question, const RecordRef &except) const;

    // The changes. Each writes the files and returns what it did, for takeBack(); on a failure it
    // throws BankError, with the files as they were.
    BankChange replaceRecord(const RecordRef &record, const QuestionFiles::NewRecord &replacement);
    BankChange deleteRecords(const QList<RecordRef> &records);
    // Appends the records to category `target` first, then takes them out of their files.
    BankChange moveRecords(const QList<RecordRef> &records, int target);
    // Takes the records that an append added to the end of category `category` as a change that
    // can be taken back; nothing when the file holds more than these after the records it held.
    std::optional<BankChange> takeAppended(
        int category, const QByteArray &appendedLines, const QString &description);

    // Makes the change again (after takeBack()), or takes it back; the same rules as the changes.
    void reapply(const BankChange &change);
    // Not revert(): that name is the item model's own, for dropping edits not yet submitted.
    void takeBack(const BankChange &change);

private:
    struct Row
    {
        qint64 begin = 0; // where the record's first line starts
        quint32 textsOffset = 0; // its texts, as an offset from `begin`, and their length
        quint32 textsLength = 0;
        qint8 key = 0;
        bool alone = true; // its marker stands alone on its line
        bool damaged = false;
        bool hasTexts = false;
    };
    struct File
    {
        QByteArray bytes;
        std::vector<Row> rows;
        QHash<qint64, QString> damage; // by record index
        qint64 damaged = 0;
    };

    void readFile(int category, QByteArray bytes);
    void reloadFile(int category);
    QByteArrayView recordBytes(int category, qsizetype index) const;
    void apply(const BankChange &change);
    void writeFile(int category, const QByteArray &bytes);
    void rebuildShown();
    void sortOrder();
    QString fileName(int category) const;
    const Row &rowOf(quint32 packed) const;
    const Row *find(const RecordRef &record) const;
    QString removableProblem(const RecordRef &record) const;
    void appendRemovals(const QList<RecordRef> &records, BankChange *change) const;

    QuestionFiles m_files;
    QString m_backupFolder;
    std::array<File, CategoryCount> m_bank;
    // Records as category (4 bits) and index (28 bits): all of them in the sort order, and the
    // shown ones in the same order.
    std::vector<quint32> m_order;
    std::vector<quint32> m_shown;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QByteArray m_filter; // folded, in Windows-1252
    bool m_filterUnmatchable = false;
    int m_level = 0;
    mutable QCache<quint32, QuestionTexts> m_texts;
};

} // namespace quizora
