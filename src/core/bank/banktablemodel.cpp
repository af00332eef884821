/*
 * Presents every record of all category files as one Qt table, and turns edits, deletions and
 * moves into BankChange splices that it writes and can undo. load() or reloadFile() reads a file's
 * bytes, and readFile() scans them into Rows that hold offsets into those bytes, the key and the
 * damage reason. Each row is named by a packed 32-bit id. sortOrder() lists all the ids in
 * m_order, rebuildShown() or setFilter() keeps the matching ones in m_shown, and data() decodes
 * texts on demand through a cache. Every change goes through apply(), which writes each file with
 * a backup, then rereads, re-sorts and refilters inside one model reset.
 */
#include "core/bank/banktablemodel.h"

#include "core/bank/bankcheck.h"
#include "core/bank/categoryscan.h"
#include "core/bank/cp1252.h"
#include "core/bank/questionindex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <map>

namespace quizora {

namespace {

    // A row is named by one 32-bit id: category minus one in the top four bits, record index in
    // the low 28. Categories 1 to 16 and indexes below 2^28 fit. Since sortOrder() packs category
    // by category in file order, ascending ids are file order.
    constexpr int IndexBits = 28;
    constexpr quint32 IndexMask = (quint32(1) << IndexBits) - 1;

    // Worked: pack(3, 5) = (2 << 28) | 5 = 0x20000005; categoryOf() gives 2 + 1 = 3 and indexOf()
    // gives 5, which is record number 6.
    quint32 pack(int category, qsizetype index)
    {
        return (quint32(category - 1) << IndexBits) | quint32(index);
    }
    int categoryOf(quint32 packed)
    {
        return int(packed >> IndexBits) + 1;
    }
    qsizetype indexOf(quint32 packed)
    {
        return qsizetype(packed & IndexMask);
    }

    // Each byte of Windows-1252 as the filter compares it: lower case, without its accent.
    const std::array<uchar, 256> &foldTable()
    {
        // Built once, on the first call. Each byte is decoded, and one that is not a single
        // character keeps its own value. Otherwise decomposition splits off the accents, left(1)
        // keeps the base letter, and that letter is lower-cased and encoded again. Only a result
        // of one byte replaces the entry, so É folds to e, and a character without a one-byte
        // plain form stays itself.
        static const std::array<uchar, 256> table = [] {
            std::array<uchar, 256> fold {};
            for (int b = 0; b < 256; ++b) {
                fold[b] = uchar(b);
                const char byte = char(b);
                const QString character = fromCp1252(QByteArrayView(&byte, 1));
                if (character.size() != 1) continue;
                const QString plain
                    = character.normalized(QString::NormalizationForm_D).left(1).toLower();
                if (const auto folded = toCp1252(plain); folded && folded->size() == 1)
                    fold[b] = uchar(folded->at(0));
            }
            return fold;
        }();
        return table;
    }

    // The text as the filter looks for it, or nothing when no file can hold it.
    std::optional<QByteArray> foldedNeedle(const QString &text)
    {
        // All combining marks are dropped, not only the first character's, and the result is
        // lower-cased; a character outside Windows-1252 gives nothing. The bytes then pass through
        // the same table as the file bytes, so both sides end up folded alike.
        QString plain;
        for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
            if (!c.isMark()) plain += c;
        }
        auto bytes = toCp1252(plain.toLower());
        if (!bytes) return std::nullopt;
        const auto &fold = foldTable();
        for (char &c : *bytes)
            c = char(fold[uchar(c)]);
        return bytes;
    }

    // The haystack is folded byte by byte as it is read; the needle was folded beforehand. An
    // empty needle matches anything. A haystack shorter than the needle makes last negative, so
    // the loop never runs and the answer is false.
    bool containsFolded(QByteArrayView hay, QByteArrayView needle)
    {
        const qsizetype n = needle.size();
        if (n == 0) return true;
        const auto &fold = foldTable();
        const auto *h = reinterpret_cast<const uchar *>(hay.data());
        const auto *w = reinterpret_cast<const uchar *>(needle.data());
        const uchar first = w[0];
        for (qsizetype i = 0, last = hay.size() - n; i <= last; ++i) {
            if (fold[h[i]] != first) continue;
            qsizetype j = 1;
            while (j < n && fold[h[i + j]] == w[j])
                ++j;
            if (j == n) return true;
        }
        return false;
    }

    // Orders by folded byte values, not by locale. When one text is a prefix of the other, the
    // shorter sorts first, so "ab" against "abc" gives -1.
    int compareFolded(QByteArrayView a, QByteArrayView b)
    {
        const auto &fold = foldTable();
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            const uchar x = fold[uchar(a[i])];
            const uchar y = fold[uchar(b[i])];
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }

    // Where the line that starts at `from` ends, and where the next one starts.
    qsizetype lineEnd(QByteArrayView bytes, qsizetype from, qsizetype *next)
    {
        qsizetype p = from;
        while (p < bytes.size() && bytes[p] != '\r' && bytes[p] != '\n')
            ++p;
        *next = p < bytes.size() && bytes[p] == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n'
            ? p + 2
            : std::min(p + 1, bytes.size());
        return p;
    }

    // Line `line` of a record's bytes after its marker line (0 the question, 5 the key), as the
    // game reads a line that is one field: without the spaces around it, and a text in double
    // quotes without them.
    QByteArrayView recordLine(QByteArrayView record, int line)
    {
        // The marker line is skipped first, then line more lines; a record with too few lines
        // gives an empty view.
        qsizetype next = 0;
        lineEnd(record, 0, &next);
        for (int i = 0; i < line && next < record.size(); ++i)
            lineEnd(record, next, &next);
        if (next >= record.size()) return {};
        qsizetype after = 0;
        QByteArrayView text = record.sliced(next, lineEnd(record, next, &after) - next);
        text = text.trimmed();
        while (!text.isEmpty() && text.front() == ' ')
            text = text.sliced(1);
        while (!text.isEmpty() && text.back() == ' ')
            text.chop(1);
        // Only the opening quote and everything from the next quote on are dropped: a line holding
        // Paris, France in double quotes gives Paris, France, and a quote that never closes leaves
        // the rest of the line.
        if (text.startsWith('"')) {
            text = text.sliced(1);
            const qsizetype close = text.indexOf('"');
            if (close >= 0) text.truncate(close);
        }
        return text;
    }

    QString counted(qint64 n, const char *one, const char *many)
    {
        // counted(1, ...) gives "1 record"; any other count takes the plural, as in "0 records".
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    }

    // A text as it is to stand in a file: one with a comma in double quotes, as import stores it.
    QString stored(const QString &text)
    {
        // recordLine() strips the quotes, so moveRecords() puts them back here before writing:
        // Paris, France is written inside double quotes.
        return text.contains(u',') ? QLatin1Char('"') + text + QLatin1Char('"') : text;
    }

} // namespace

// data() fills a text cache that is created with 4096. load(), rebuildShown() and every write,
// through rebuildShown(), empty it, because it is keyed by packed ids that a reread can give to
// other records.
BankTableModel::BankTableModel(
    const QuestionFiles &files, const QString &backupFolder, QObject *parent)
    : QAbstractTableModel(parent)
    , m_files(files)
    , m_backupFolder(backupFolder)
    , m_texts(4096)
{
}

QString BankTableModel::backupFolderFor(const QuestionFiles &files)
{
    // Gives one folder per moment, to the second, under the bank folder's backup folder;
    // writeFile() puts each replaced file there under its own name.
    return files.folder() + QStringLiteral("backup/")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QString BankTableModel::fileName(int category) const
{
    return categoryFileName(m_files, category);
}

QStringList BankTableModel::load()
{
    // A missing file counts as empty and raises no problem; an unreadable one is reported and also
    // shown as empty. sortOrder() must run before rebuildShown(), which walks m_order.
    QStringList problems;
    beginResetModel();
    for (int n = 1; n <= CategoryCount; ++n) {
        QFile file(m_files.categoryPath(n));
        QByteArray bytes;
        if (file.exists()) {
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
            else
                problems.append(
                    QStringLiteral("%1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        }
        readFile(n, std::move(bytes));
    }
    m_texts.clear();
    sortOrder();
    rebuildShown();
    endResetModel();
    return problems;
}

void BankTableModel::readFile(int category, QByteArray bytes)
{
    // Collects the scanner's callbacks into the file's Rows: a row for each marker, then its
    // texts, key and damage as the scan reaches them.
    class Reader : public CategoryScanVisitor
    {
    public:
        Reader(File &file)
            : m_file(file)
        {
        }
        // alone says whether the marker line holds nothing but the marker; removableProblem()
        // refuses to cut out a record whose marker does not stand alone.
        void recordStart(qint64, qint64 lineBegin, bool alone) override
        {
            Row row;
            row.begin = lineBegin;
            row.alone = alone;
            m_file.rows.push_back(row);
        }
        void record(const ScannedRecord &record) override
        {
            // Record numbers count from 1 and match the rows in the order recordStart() added
            // them. The views in record.texts point into file.bytes, the buffer handed to
            // scanCategoryFile(), so their offsets follow by subtraction. The span runs from the
            // question to the end of answer D and is kept relative to the row start.
            Row &row = m_file.rows[size_t(record.number - 1)];
            const char *base = m_file.bytes.constData();
            const qsizetype from = record.texts[0].data() - base;
            const qsizetype to = record.texts[4].data() + record.texts[4].size() - base;
            row.hasTexts = true;
            row.textsOffset = quint32(from - row.begin);
            row.textsLength = quint32(to - from);
            // A key outside 1 to 4 is kept as 0, which data() shows as an empty cell and ascending
            // sorting puts before A.
            row.key = record.key >= 1 && record.key <= 4 ? qint8(record.key) : 0;
            if (!record.readable) row.damaged = true;
        }
        void problem(const BankProblem &problem) override
        {
            // Only errors tied to a record count, and only for a row already started; the first
            // reason given for a record is the one kept.
            if (problem.record <= 0 || problem.severity != Severity::Error) return;
            const qsizetype index = problem.record - 1;
            if (index >= qsizetype(m_file.rows.size())) return;
            m_file.rows[size_t(index)].damaged = true;
            if (!m_file.damage.contains(index)) m_file.damage.insert(index, problem.reason);
        }

    private:
        File &m_file;
    };

    File &file = m_bank[size_t(category - 1)];
    file.bytes = std::move(bytes);
    file.rows.clear();
    file.damage.clear();
    Reader reader(file);
    scanCategoryFile(file.bytes, reader);
    file.damaged = 0;
    // Worked: if row 4 is damaged for reason X and row 5 has no texts, row 5 is named with X too;
    // had row 4 been sound, row 5 would get "the game cannot read it". Each undamaged row empties
    // lastReason, so a reason carries over only across a run of damaged rows.
    QString lastReason;
    for (size_t i = 0; i < file.rows.size(); ++i) {
        Row &row = file.rows[i];
        // A record the game cannot read at all, as a marker where a line of the record before
        // belongs: the reason given for that record names this one too.
        if (!row.hasTexts) row.damaged = true;
        if (row.damaged && !file.damage.contains(qsizetype(i)))
            file.damage.insert(qsizetype(i),
                lastReason.isEmpty() ? QStringLiteral("the game cannot read it") : lastReason);
        lastReason = row.damaged ? file.damage.value(qsizetype(i)) : QString();
        if (row.damaged) ++file.damaged;
    }
}

// Unlike load(), a file that is missing or cannot be opened is shown as empty without a word.
// Callers run this inside a model reset and sort and filter afterwards.
void BankTableModel::reloadFile(int category)
{
    QFile file(m_files.categoryPath(category));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    readFile(category, std::move(bytes));
}

// A record runs from the start of its marker line to the next marker or the end of the file, so it
// includes its marker and its trailing line ends. index must name an existing row.
QByteArrayView BankTableModel::recordBytes(int category, qsizetype index) const
{
    const File &file = m_bank[size_t(category - 1)];
    const qsizetype begin = file.rows[size_t(index)].begin;
    const qsizetype end = size_t(index + 1) < file.rows.size() ? file.rows[size_t(index + 1)].begin
                                                               : file.bytes.size();
    return QByteArrayView(file.bytes).sliced(begin, end - begin);
}

const BankTableModel::Row &BankTableModel::rowOf(quint32 packed) const
{
    return m_bank[size_t(categoryOf(packed) - 1)].rows[size_t(indexOf(packed))];
}

const BankTableModel::Row *BankTableModel::find(const RecordRef &record) const
{
    // Null for a category outside 1 to CategoryCount or a number outside 1 to the file's row
    // count; every public method that takes a RecordRef relies on these checks.
    if (record.category < 1 || record.category > CategoryCount) return nullptr;
    const File &file = m_bank[size_t(record.category - 1)];
    if (record.number < 1 || record.number > qint64(file.rows.size())) return nullptr;
    return &file.rows[size_t(record.number - 1)];
}

int BankTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int BankTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BankTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size())) return {};
    // Display, tool tip and accessible text all get the same string; other roles get nothing.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    const quint32 packed = m_shown[size_t(index.row())];
    const RecordRef record { categoryOf(packed), indexOf(packed) + 1 };
    const Row &row = rowOf(packed);
    switch (index.column()) {
    case LevelColumn:
        return QString::number(record.category);
    case NumberColumn:
        return QString::number(record.number);
    case RightAnswerColumn:
        // Keys 1 to 4 show as A to D, so key 2 gives B; key 0 shows empty.
        return row.key > 0 ? QString(QChar(u'A' + row.key - 1)) : QString();
    case DamageColumn:
        return row.damaged ? damage(record) : QString();
    default:
        break;
    }
    // The text columns follow QuestionColumn in the order question, A, B, C, D, so the offset
    // indexes QuestionTexts. On a cache miss all five texts are decoded at once. The result is
    // copied out before insert() hands the object to the cache, which may delete it.
    const int text = index.column() - QuestionColumn;
    if (const QuestionTexts *cached = m_texts.object(packed)) return (*cached)[size_t(text)];
    auto *texts = new QuestionTexts(this->texts(record));
    const QString result = (*texts)[size_t(text)];
    m_texts.insert(packed, texts);
    return result;
}

QVariant BankTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    // Row headers give the position in the shown list, counting from 1, not the record number.
    if (orientation == Qt::Vertical) return section + 1;
    static const char *const names[] = { "Level", "No.", "Question", "Answer A", "Answer B",
        "Answer C", "Answer D", "Right Answer", "Damaged" };
    // The names must stay in the order of the column enum, since the section indexes them.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

void BankTableModel::sort(int column, Qt::SortOrder order)
{
    beginResetModel();
    // The column and order are kept, so load(), apply() and takeAppended() sort again the same
    // way.
    m_sortColumn = column;
    m_sortOrder = order;
    sortOrder();
    rebuildShown();
    endResetModel();
}

void BankTableModel::sortOrder()
{
    // m_order is rebuilt category by category in file order, which is ascending packed order; a
    // negative column leaves it in that order.
    m_order.clear();
    for (int n = 1; n <= CategoryCount; ++n) {
        for (size_t i = 0; i < m_bank[size_t(n - 1)].rows.size(); ++i)
            m_order.push_back(pack(n, qsizetype(i)));
    }
    const int column = m_sortColumn;
    if (column < 0) return;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const auto natural = [](quint32 a, quint32 b) { return a < b; };
    // Rows are already in level order, so descending reverses everything, including the numbers
    // within each file.
    if (column == LevelColumn) {
        if (descending) std::reverse(m_order.begin(), m_order.end());
        return;
    }
    const auto sortBy = [&](auto &&key) {
        std::stable_sort(m_order.begin(), m_order.end(), [&](quint32 a, quint32 b) {
            const int c = key(a, b);
            // Ties fall back to file order whatever the direction, so equal rows keep their places
            // when the order flips.
            if (c != 0) return descending ? c > 0 : c < 0;
            return natural(a, b);
        });
    };
    if (column == NumberColumn) {
        sortBy([](quint32 a, quint32 b) {
            // Only the number is compared, so record 3 of every file sorts together, and those
            // files then follow in ascending order.
            return indexOf(a) == indexOf(b) ? 0 : (indexOf(a) < indexOf(b) ? -1 : 1);
        });
    } else if (column == RightAnswerColumn) {
        // Key difference: when ascending, 0 for an unknown key sorts before 1 to 4.
        sortBy([this](quint32 a, quint32 b) { return rowOf(a).key - rowOf(b).key; });
    } else if (column == DamageColumn) {
        sortBy(
            [this](quint32 a, quint32 b) { return int(rowOf(b).damaged) - int(rowOf(a).damaged); });
    } else {
        // The line of each record once, not once a comparison.
        std::vector<QByteArrayView> lines(m_order.size());
        // Text column 0 is the question line and 1 to 4 are the answers, as recordLine() counts
        // lines after the marker.
        for (size_t i = 0; i < m_order.size(); ++i)
            lines[i] = recordLine(
                recordBytes(categoryOf(m_order[i]), indexOf(m_order[i])), column - QuestionColumn);
        std::vector<quint32> positions(m_order.size());
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = quint32(i);
        // Positions start in file order, and stable_sort keeps rows with equal lines in that
        // order.
        std::stable_sort(positions.begin(), positions.end(), [&](quint32 a, quint32 b) {
            const int c = compareFolded(lines[a], lines[b]);
            return descending ? c > 0 : c < 0;
        });
        std::vector<quint32> sorted(m_order.size());
        for (size_t i = 0; i < positions.size(); ++i)
            sorted[i] = m_order[positions[i]];
        m_order = std::move(sorted);
    }
}

void BankTableModel::setFilter(const QString &text, int level)
{
    // An empty text folds to an empty needle and shows every row of the level. A text with a
    // character no file can hold shows nothing at all.
    const auto needle = foldedNeedle(text);
    const QByteArray folded = needle.value_or(QByteArray());
    // A longer text finds only among what the shorter one found.
    const bool narrowing
        = level == m_level && !m_filterUnmatchable && needle && folded.startsWith(m_filter);
    beginResetModel();
    m_level = level;
    m_filter = folded;
    m_filterUnmatchable = !needle;
    // Worked: after "par", typing "pari" rechecks only the shown rows, which already pass the
    // level and "par" and stay in sort order. A change of level, a shorter text or an earlier
    // unmatchable text rebuilds from m_order. Row ids do not change here, so the text cache is
    // kept.
    if (narrowing) {
        std::vector<quint32> kept;
        kept.reserve(m_shown.size());
        for (const quint32 packed : m_shown) {
            const Row &row = rowOf(packed);
            const QByteArrayView record = recordBytes(categoryOf(packed), indexOf(packed));
            // Readable records are searched from the question to answer D, leaving out the marker
            // and key lines; a record the scanner found no texts in is searched whole.
            const QByteArrayView texts
                = row.hasTexts ? record.sliced(row.textsOffset, row.textsLength) : record;
            if (containsFolded(texts, m_filter)) kept.push_back(packed);
        }
        m_shown = std::move(kept);
    } else {
        rebuildShown();
    }
    endResetModel();
}

void BankTableModel::rebuildShown()
{
    m_shown.clear();
    m_texts.clear();
    if (m_filterUnmatchable) return;
    m_shown.reserve(m_order.size());
    for (const quint32 packed : m_order) {
        // Level 0 means every category. Walking m_order keeps the shown rows in sort order.
        if (m_level != 0 && categoryOf(packed) != m_level) continue;
        if (!m_filter.isEmpty()) {
            const Row &row = rowOf(packed);
            const QByteArrayView record = recordBytes(categoryOf(packed), indexOf(packed));
            const QByteArrayView texts
                = row.hasTexts ? record.sliced(row.textsOffset, row.textsLength) : record;
            if (!containsFolded(texts, m_filter)) continue;
        }
        m_shown.push_back(packed);
    }
}

qint64 BankTableModel::recordCount() const
{
    // Counts every record of the bank, whatever the filter shows.
    qint64 count = 0;
    for (const File &file : m_bank)
        count += qint64(file.rows.size());
    return count;
}

qint64 BankTableModel::damagedCount() const
{
    qint64 count = 0;
    for (const File &file : m_bank)
        count += file.damaged;
    return count;
}

QString BankTableModel::countsText() const
{
    // Gives, for example, "1 question shown; the bank holds 812 records, 4 of them damaged."
    return QStringLiteral("%1 shown; the bank holds %2, %3 of them damaged.")
        .arg(counted(qint64(m_shown.size()), "question", "questions"),
            counted(recordCount(), "record", "records"))
        .arg(damagedCount());
}

RecordRef BankTableModel::recordAt(int row) const
{
    // A row outside the shown list gives a default RecordRef.
    if (row < 0 || row >= int(m_shown.size())) return {};
    const quint32 packed = m_shown[size_t(row)];
    return { categoryOf(packed), indexOf(packed) + 1 };
}

int BankTableModel::rowOf(const RecordRef &record) const
{
    // A linear search of m_shown; -1 when the record does not exist or the filter hides it.
    if (!find(record)) return -1;
    const quint32 packed = pack(record.category, qsizetype(record.number - 1));
    const auto at = std::find(m_shown.begin(), m_shown.end(), packed);
    return at == m_shown.end() ? -1 : int(at - m_shown.begin());
}

bool BankTableModel::isDamaged(const RecordRef &record) const
{
    const Row *row = find(record);
    return row && row->damaged;
}

QString BankTableModel::damage(const RecordRef &record) const
{
    const Row *row = find(record);
    if (!row || !row->damaged) return {};
    return m_bank[size_t(record.category - 1)].damage.value(qsizetype(record.number - 1));
}

QuestionTexts BankTableModel::texts(const RecordRef &record) const
{
    // A record that does not exist gives five empty texts, and a missing line gives an empty text;
    // recordLine() has already removed the quotes.
    QuestionTexts texts;
    if (!find(record)) return texts;
    const QByteArrayView bytes = recordBytes(record.category, qsizetype(record.number - 1));
    for (int i = 0; i < 5; ++i)
        texts[size_t(i)] = fromCp1252(recordLine(bytes, i));
    return texts;
}

int BankTableModel::key(const RecordRef &record) const
{
    const Row *row = find(record);
    return row ? row->key : 0;
}

std::optional<RecordRef> BankTableModel::findQuestion(
    const QString &question, const RecordRef &except) const
{
    // A question outside Windows-1252 cannot be in any file, so there is nothing to find. Files
    // are searched in order and the first match is returned. except lets an edited record skip
    // itself, and rows without texts are passed over.
    const auto bytes = toCp1252(question);
    if (!bytes) return std::nullopt;
    for (int n = 1; n <= CategoryCount; ++n) {
        const File &file = m_bank[size_t(n - 1)];
        for (size_t i = 0; i < file.rows.size(); ++i) {
            const RecordRef record { n, qint64(i) + 1 };
            if (record == except || !file.rows[i].hasTexts) continue;
            if (sameQuestion(recordLine(recordBytes(n, qsizetype(i)), 0), *bytes)) return record;
        }
    }
    return std::nullopt;
}

// Why the record cannot be taken out of its file by itself, or the empty text.
QString BankTableModel::removableProblem(const RecordRef &record) const
{
    const Row *row = find(record);
    if (!row)
        return QStringLiteral("%1 has no record %2 any more")
            .arg(fileName(record.category))
            .arg(record.number);
    // Every edit, deletion and move checks this, so a record whose marker shares its line is
    // refused by all of them.
    if (!row->alone)
        return QStringLiteral("Record %1 of %2 starts on a line that holds more than its marker "
                              "\"*\"; it can only be changed in a text editor.")
            .arg(record.number)
            .arg(fileName(record.category));
    return {};
}

BankChange BankTableModel::replaceRecord(
    const RecordRef &record, const QuestionFiles::NewRecord &replacement)
{
    // The checks run in order: the record must exist with a lone marker, then it must be
    // undamaged. The splice holds the record's old bytes from its marker up to the next one, so
    // apply() can see whether the file still holds them and takeBack() can put them back.
    if (const QString problem = removableProblem(record); !problem.isEmpty())
        throw BankError(problem);
    if (isDamaged(record))
        throw BankError(QStringLiteral("Record %1 of %2 is damaged; it can be deleted, but not "
                                       "edited.")
                            .arg(record.number)
                            .arg(fileName(record.category)));
    const qsizetype index = qsizetype(record.number - 1);
    const Splice splice { find(record)->begin, recordBytes(record.category, index).toByteArray(),
        m_files.recordLines(record.category, { replacement }) };
    BankChange change {
        QStringLiteral("Edit record %1 of %2").arg(record.number).arg(fileName(record.category)),
        { { record.category, { splice } } }
    };
    apply(change);
    return change;
}

// Adds to `change` the removal of each record, one file change per file, records in file order
// (a record named twice is removed once).
void BankTableModel::appendRemovals(const QList<RecordRef> &records, BankChange *change) const
{
    // The map keeps files in ascending category order, and sort plus unique drop duplicates.
    // Worked: (2,7), (1,3), (2,7), (2,4) give file 1 with record 3 and file 2 with records 4 and
    // 7.
    std::map<int, std::vector<qint64>> byFile;
    for (const RecordRef &record : records)
        byFile[record.category].push_back(record.number);
    for (auto &[category, numbers] : byFile) {
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        FileChange file { category, {} };
        // Each splice gives no new bytes, so it removes the record's whole bytes, from its marker
        // to the next marker.
        for (const qint64 number : numbers)
            file.splices.append({ m_bank[size_t(category - 1)].rows[size_t(number - 1)].begin,
                recordBytes(category, qsizetype(number - 1)).toByteArray(), {} });
        change->files.append(file);
    }
}

BankChange BankTableModel::deleteRecords(const QList<RecordRef> &records)
{
    // Every record is checked before anything is written, so one refused record stops the whole
    // deletion; damaged records may be deleted.
    for (const RecordRef &record : records) {
        if (const QString problem = removableProblem(record); !problem.isEmpty())
            throw BankError(problem);
    }
    BankChange change;
    change.description = records.size() == 1
        ? QStringLiteral("Delete record %1 of %2")
              .arg(records[0].number)
              .arg(fileName(records[0].category))
        : QStringLiteral("Delete %1 records").arg(records.size());
    appendRemovals(records, &change);
    apply(change);
    return change;
}

BankChange BankTableModel::moveRecords(const QList<RecordRef> &records, int target)
{
    QList<QuestionFiles::NewRecord> moved;
    QList<RecordRef> sources;
    for (const RecordRef &record : records) {
        // Records already in the target are passed over, and the move fails only when none is
        // left.
        if (record.category == target) continue;
        if (const QString problem = removableProblem(record); !problem.isEmpty())
            throw BankError(problem);
        if (isDamaged(record))
            throw BankError(QStringLiteral("Record %1 of %2 is damaged, so it cannot be "
                                           "written to another file; it can only be deleted.")
                                .arg(record.number)
                                .arg(fileName(record.category)));
        const QuestionTexts texts = this->texts(record);
        QuestionFiles::NewRecord copy;
        // Texts are stored again, quoted where they hold a comma, and the key is written as its
        // number.
        for (size_t i = 0; i < texts.size(); ++i)
            copy.texts[i] = stored(texts[i]);
        copy.key = QString::number(key(record));
        moved.append(copy);
        sources.append(record);
    }
    if (moved.isEmpty())
        throw BankError(QStringLiteral("The records are in %1 already.").arg(fileName(target)));

    const QByteArray &targetBytes = m_bank[size_t(target - 1)].bytes;
    // A last line without its line end gets one, or the first marker would be glued to it.
    const bool needsLineEnd
        = !targetBytes.isEmpty() && targetBytes.back() != '\n' && targetBytes.back() != '\r';
    // Worked: a target of 100 bytes whose last byte is not a line end gets CR LF first, so the
    // moved lines start at byte 102.
    const QByteArray appended
        = (needsLineEnd ? QByteArray("\r\n") : QByteArray()) + m_files.recordLines(target, moved);
    BankChange change;
    change.description = QStringLiteral("Move %1 to %2")
                             .arg(counted(moved.size(), "record", "records"), fileName(target));
    // The target first: a crash between the two writes leaves the records twice, not lost.
    change.files.append({ target, { { targetBytes.size(), {}, appended } } });
    // Each removal splice carries the source bytes, so a source file that has changed since it was
    // read is refused by apply() rather than cut.
    appendRemovals(sources, &change);
    apply(change);
    return change;
}

std::optional<BankChange> BankTableModel::takeAppended(
    int category, const QByteArray &appendedLines, const QString &description)
{
    // Used after lines have been appended to the file outside this model. The old bytes are copied
    // because reloadFile() replaces them. Worked: 100 old bytes without a final line end and 50
    // appended bytes expect a file of 152 bytes that starts with the old ones and ends with CR LF
    // plus the 50.
    const QByteArray before = m_bank[size_t(category - 1)].bytes;
    const bool needsLineEnd = !before.isEmpty() && before.back() != '\n' && before.back() != '\r';
    const QByteArray appended = (needsLineEnd ? QByteArray("\r\n") : QByteArray()) + appendedLines;
    beginResetModel();
    reloadFile(category);
    const QByteArray &now = m_bank[size_t(category - 1)].bytes;
    std::optional<BankChange> change;
    // Anything else, such as other lines written meanwhile, gives no change to undo, though the
    // model still shows the file as it now is.
    if (now.size() == before.size() + appended.size() && now.startsWith(before)
        && now.endsWith(appended))
        change = BankChange { description, { { category, { { before.size(), {}, appended } } } } };
    sortOrder();
    rebuildShown();
    endResetModel();
    return change;
}

void BankTableModel::reapply(const BankChange &change)
{
    // Redo: the same change again, checked by apply() against the current bytes.
    apply(change);
}

void BankTableModel::takeBack(const BankChange &change)
{
    // Undo: the inverted splices expect the bytes the change wrote and put the old ones back.
    apply(invertChange(change));
}

void BankTableModel::writeFile(int category, const QByteArray &bytes)
{
    // The current bytes go along as what the file should still hold, and the backup lands in this
    // model's backup folder. The model then rereads the bytes it wrote, not the disk.
    m_files.replaceFile(category, m_bank[size_t(category - 1)].bytes, bytes,
        m_backupFolder + QLatin1Char('/') + fileName(category));
    readFile(category, bytes);
}

void BankTableModel::apply(const BankChange &change)
{
    beginResetModel();
    QList<FileChange> done;
    QString failure;
    for (const FileChange &file : change.files) {
        const QByteArray &current = m_bank[size_t(file.category - 1)].bytes;
        // applySplices() gives nothing when the file no longer holds the bytes the splices name.
        // That is turned into FileChangedError, so both ways of failing stop the loop.
        const auto next = applySplices(current, file.splices);
        try {
            if (!next)
                throw FileChangedError(
                    QStringLiteral("%1 no longer holds what this change was made on, so it was "
                                   "not written.")
                        .arg(QDir::toNativeSeparators(m_files.categoryPath(file.category))));
            writeFile(file.category, *next);
            done.append(file);
        } catch (const FileChangedError &error) {
            // A file that changed underneath is reread, so the model shows what is now on disk; a
            // plain write failure leaves the model's bytes as they were.
            reloadFile(file.category);
            failure = QString::fromUtf8(error.what());
            break;
        } catch (const BankError &error) {
            failure = QString::fromUtf8(error.what());
            break;
        }
    }
    if (!failure.isEmpty()) {
        // The files already written go back as they were, so that the change is all or nothing.
        for (auto file = done.crbegin(); file != done.crend(); ++file) {
            // Written files are undone last first, starting from the bytes just written; a file
            // that cannot be put back is named in the message and reread.
            const auto back = applySplices(
                m_bank[size_t(file->category - 1)].bytes, invertSplices(file->splices));
            try {
                if (back) writeFile(file->category, *back);
            } catch (const BankError &error) {
                failure += QStringLiteral(" %1 keeps its part of the change: %2")
                               .arg(fileName(file->category), QString::fromUtf8(error.what()));
                reloadFile(file->category);
            }
        }
    }
    // The reset ends before the error is thrown, so views never see a reset left open.
    sortOrder();
    rebuildShown();
    endResetModel();
    if (!failure.isEmpty()) throw BankError(failure);
}

} // namespace quizora
