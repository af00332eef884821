#include "core/bank/bankimport.h"

#include "core/bank/bankcheck.h"
#include "core/bank/categoryscan.h"
#include "core/bank/cp1252.h"
#include "core/bank/questioncheck.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quizora {

namespace {

    // As many records as the game can count in a category file.
    constexpr qint64 MaxRecordsPerFile = 32767;

    // Stands for a comma while the editor's checks run: they refuse commas, since the editor writes
    // lines as typed, where an import quotes a text that holds one. Control characters are refused
    // before, so this one cannot be in a text.
    constexpr QChar CommaStandIn = QChar(0x1F);

    bool isLineBreak(QChar c)
    {
        return c == u'\r' || c == u'\n' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    }

    QString codePoint(char32_t c)
    {
        return QStringLiteral("U+") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
    }

    // The first control character of a text, line breaks aside (the editor's checks name those).
    qsizetype controlCharacter(const QString &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if ((c < 0x20 || (c >= 0x7F && c < 0xA0)) && !isLineBreak(text[i])) return i;
        }
        return -1;
    }

    // A text the game would misread with straight double quotes in it (one stored in quotes, or one
    // starting with a quote) gets typographic ones.
    QString withTypographicQuotes(QString text)
    {
        if (!text.contains(u'"')) return text;
        if (!text.contains(u',') && !text.startsWith(u'"')) return text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'"') continue;
            const bool opening = i == 0 || text[i - 1].isSpace()
                || QStringView(u"([{\u2013\u2014/").contains(text[i - 1]);
            text[i] = opening ? QChar(0x201C) : QChar(0x201D);
        }
        return text;
    }

    int boxOf(QStringView name)
    {
        if (name == boxName(0)) return 0;
        for (int box = 1; box <= 4; ++box) {
            if (name == boxName(box)) return box;
        }
        return -1;
    }

    // The editor's refusal, which names a box of its window, said of the imported item.
    QString plainRefusal(const QString &refusal, const QuestionTexts &texts)
    {
        const QString head = refusal.section(QLatin1Char('\r'), 0, 0);
        const auto boxAfter = [&](QLatin1String prefix) {
            return head.startsWith(prefix) ? boxOf(QStringView(head).sliced(prefix.size())) : -1;
        };
        if (head == QLatin1String("Please Enter A Question"))
            return textName(0) + QStringLiteral(" is empty");
        if (const int box = boxAfter(QLatin1String("Please Fill In Answer Box:")); box > 0)
            return textName(box) + QStringLiteral(" is empty");
        if (const int box = boxAfter(QLatin1String("Invalid Answer in BOX:")); box > 0)
            return textName(box)
                + QStringLiteral(" is \"*\", which the game reads as a record marker");
        if (const int box = boxAfter(QLatin1String("Invalid Character in BOX:")); box >= 0) {
            const QString &text = texts[box];
            if (std::any_of(text.begin(), text.end(), isLineBreak))
                return textName(box) + QStringLiteral(" holds a line break");
            for (qsizetype i = 0; i < text.size(); ++i) {
                // A character beyond the first 65536 comes as two halves.
                const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                const QString character = text.sliced(i, length);
                if (isCp1252(character)) continue;
                return textName(box)
                    + QStringLiteral(" has a character that Windows-1252 cannot hold: \"%1\" (%2)")
                          .arg(character, codePoint(character.toUcs4().value(0)));
            }
        }
        QString plain = refusal;
        return plain.replace(QLatin1Char('\r'), QStringLiteral(": "));
    }

    // The choices as numbers, when all four are plain numbers; nothing otherwise.
    std::optional<std::array<double, 4>> numbers(const QuestionTexts &texts)
    {
        std::array<double, 4> values {};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            values[i] = QLocale::c().toDouble(texts[i + 1].trimmed(), &ok);
            if (!ok || !std::isfinite(values[i])) return std::nullopt;
        }
        return values;
    }

    // Puts the choices (texts 1 to 4) in `order`, returning where the right one went.
    int reorder(QuestionTexts &texts, const std::array<int, 4> &order, int right)
    {
        const QuestionTexts before = texts;
        for (int i = 0; i < 4; ++i)
            texts[i + 1] = before[order[i] + 1];
        return int(std::find(order.begin(), order.end(), right) - order.begin());
    }

    bool endsASentence(const QString &question)
    {
        const QString trimmed = question.trimmed();
        return trimmed.endsWith(u'.') || trimmed.endsWith(u':') || trimmed.endsWith(u'!');
    }

    // ' ("What is the chemical…")' for a skip line, or nothing for an item without a question.
    QString questionStart(const QString &question)
    {
        constexpr qsizetype Shown = 20;
        if (question.isEmpty()) return {};
        QString start = question.left(Shown);
        if (start.back().isHighSurrogate()) start.chop(1);
        if (question.size() > start.size()) start = start.trimmed() + QChar(0x2026);
        return QStringLiteral(" (\"%1\")").arg(start);
    }

    // The record as the category file will hold it, and the first error that the bank's check
    // would find in it: what the import writes must read back whole.
    QString readBackError(const QuestionFiles::NewRecord &record)
    {
        class FirstError : public CategoryScanVisitor
        {
        public:
            void problem(const BankProblem &problem) override
            {
                if (problem.severity == Severity::Error && error.isEmpty()) error = problem.reason;
            }
            void record(const ScannedRecord &) override { }
            QString error;
        };
        qsizetype size = 5 + record.key.size();
        for (const QString &text : record.texts)
            size += text.size() + 2;
        QByteArray bytes;
        bytes.reserve(size);
        bytes += "*\r\n";
        for (const QString &text : record.texts) {
            if (const auto stored = toCp1252(text)) bytes += *stored;
            bytes += "\r\n";
        }
        bytes += record.key.toLatin1();
        bytes += "\r\n";
        FirstError visitor;
        scanCategoryFile(bytes, visitor);
        return visitor.error;
    }

} // namespace

QString prepareQuestion(int category, int key, QuestionTexts &texts)
{
    for (int i = 0; i < 5; ++i) {
        if (const qsizetype at = controlCharacter(texts[i]); at >= 0)
            return textName(i)
                + QStringLiteral(" holds a control character (%1)")
                      .arg(codePoint(texts[i][at].unicode()));
        texts[i] = withTypographicQuotes(texts[i]);
        if (texts[i].contains(u',')) texts[i].replace(u',', CommaStandIn);
    }
    const QString refusal = checkQuestion(category, QString::number(key), texts);
    for (QString &text : texts) {
        if (text.contains(CommaStandIn)) text.replace(CommaStandIn, u',');
    }
    if (!refusal.isEmpty()) return plainRefusal(refusal, texts);
    return {};
}

QuestionFiles::NewRecord storedRecord(const QuestionTexts &texts, int key)
{
    QuestionFiles::NewRecord record;
    for (int i = 0; i < 5; ++i)
        record.texts[i]
            = texts[i].contains(u',') ? QLatin1Char('"') + texts[i] + QLatin1Char('"') : texts[i];
    record.key = QString::number(key);
    return record;
}

BankImport::BankImport(const QuestionFiles &files, int category, FitCheck fitCheck, quint32 seed)
    : m_files(files)
    , m_category(category)
    , m_fitCheck(std::move(fitCheck))
    , m_seed(seed)
    , m_random(seed)
    , m_questions([this](quint32 id) { return m_known[id].question; })
{
}

bool BankImport::readBank(QString *error)
{
    return readBank(error, false);
}

bool BankImport::readBank(QString *error, bool locked)
{
    class Questions : public CategoryScanVisitor
    {
    public:
        Questions(BankImport &import, const QString &fileName)
            : m_import(import)
            , m_fileName(fileName)
        {
        }
        void problem(const BankProblem &) override { }
        void record(const ScannedRecord &record) override
        {
            const QByteArrayView question = record.texts[0];
            const auto id = quint32(m_import.m_known.size());
            if (!m_import.m_questions.add(questionHash(question), id, question)) {
                // The scan's texts do not outlast the call.
                m_import.m_bankQuestions.append(question.toByteArray());
                m_import.m_known.push_back({ m_import.m_bankQuestions.constLast(), m_fileName,
                    record.lines[0], record.number });
            }
        }

    private:
        BankImport &m_import;
        const QString &m_fileName;
    };

    for (int n = 1; n <= CategoryCount; ++n) {
        const QString path = m_files.categoryPath(n);
        if (!QFileInfo::exists(path)) continue;
        const QString name = categoryFileName(m_files, n);
        Questions questions(*this, name);
        QString unreadable;
        // Under the category file's exclusive lock, no other lock is waited for: two imports
        // into two files would each wait for the other's.
        const auto counts = scanCategoryFile(path, questions, &unreadable, !locked);
        if (!counts) {
            *error = QStringLiteral("cannot read %1 to look for questions already in the bank: %2")
                         .arg(name, unreadable);
            return false;
        }
        if (n == m_category) m_recordsInFile = counts->records;
    }
    return true;
}

QString BankImport::prepare(
    const QString &fileName, const ImportItem &item, QuestionFiles::NewRecord &record)
{
    if (!item.problem.isEmpty()) return item.problem;
    if (item.choices.size() != 4)
        return QStringLiteral("has %1 choices where the game needs four").arg(item.choices.size());
    if (item.right.size() != 1)
        return item.right.isEmpty()
            ? QStringLiteral("has no right answer")
            : QStringLiteral("has %1 right answers where the game needs one")
                  .arg(item.right.size());

    QuestionTexts texts { item.question, item.choices[0], item.choices[1], item.choices[2],
        item.choices[3] };
    int right = item.right[0];
    const bool reordered
        = m_order == AnswerOrder::Shuffle || (m_order == AnswerOrder::Automatic && item.rightApart);
    if (reordered) {
        std::array<int, 4> order { 0, 1, 2, 3 };
        if (const auto values = numbers(texts)) {
            // Numbers read best in ascending order, wherever that puts the right one.
            std::stable_sort(order.begin(), order.end(),
                [&](int a, int b) { return (*values)[a] < (*values)[b]; });
        } else {
            // Fisher and Yates's shuffle, spelt out so that a seed gives the same order
            // everywhere.
            for (int i = 3; i > 0; --i)
                std::swap(order[i], order[m_random() % (i + 1)]);
        }
        right = reorder(texts, order, right);
    }
    const bool sentence = endsASentence(texts[0]);

    if (const QString refusal = prepareQuestion(m_category, right + 1, texts); !refusal.isEmpty())
        return refusal;
    // A question that ends as a sentence or an instruction does ("Choose the largest planet.")
    // reads wrongly with a question mark after it.
    if (sentence && texts[0].endsWith(u'?')) texts[0].chop(1);

    if (m_fitCheck) {
        const QString misfit = m_fitCheck(texts);
        if (!misfit.isEmpty()) return misfit;
    }

    const QByteArray question = *toCp1252(texts[0]);
    const quint64 hash = questionHash(question);
    if (const auto earlier = m_questions.find(hash, question)) {
        const KnownQuestion &known = m_known[*earlier];
        return known.record > 0
            ? QStringLiteral("the same question is already in the bank, at %1:%2 (record %3)")
                  .arg(known.file)
                  .arg(known.line)
                  .arg(known.record)
            : QStringLiteral("the same question is already in this import, at %1:%2")
                  .arg(known.file)
                  .arg(known.line);
    }
    if (m_recordsInFile + m_records.size() >= MaxRecordsPerFile)
        return QStringLiteral("%1 is full: it holds %2 questions, as many as the game can count")
            .arg(categoryFileName(m_files, m_category))
            .arg(MaxRecordsPerFile);

    QuestionFiles::NewRecord stored = storedRecord(texts, right + 1);
    if (const QString error = readBackError(stored); !error.isEmpty())
        return QStringLiteral("would not read back as it stands: %1").arg(error);

    m_importedQuestions.append(question);
    m_questions.add(hash, quint32(m_known.size()), m_importedQuestions.constLast());
    m_known.push_back({ m_importedQuestions.constLast(), fileName, item.line, 0 });
    record = std::move(stored);
    return {};
}

void BankImport::addItems(const QString &fileName, const QList<ImportItem> &items)
{
    m_records.reserve(m_records.size() + items.size());
    for (const ImportItem &item : items) {
        if (m_probing && !m_records.isEmpty()) return;
        QuestionFiles::NewRecord record;
        const QString reason = prepare(fileName, item, record);
        if (reason.isEmpty())
            m_records.append(record);
        else if (item.line > 0 || item.number == 0)
            m_skipLines.append(
                QStringLiteral("%1:%2: skipped: %3").arg(fileName).arg(item.line).arg(reason));
        else
            m_skipLines.append(QStringLiteral("%1: item %2%3: skipped: %4")
                                   .arg(fileName)
                                   .arg(item.number)
                                   .arg(questionStart(item.question), reason));
    }
}

void BankImport::restart()
{
    m_bankQuestions.clear();
    m_importedQuestions.clear();
    m_known.clear();
    m_questions = QuestionIndex([this](quint32 id) { return m_known[id].question; });
    m_random.seed(m_seed);
    m_recordsInFile = 0;
    m_skipLines.clear();
    m_records.clear();
}

bool BankImport::importLocked(const std::function<void()> &addAll, QString *error)
{
    // A missing category file is created only when there is something to write to it.
    if (!QFileInfo::exists(m_files.categoryPath(m_category))) {
        if (!readBank(error, false)) return false;
        // Whether one record would be written is all this pass needs to know: the pass under the
        // lock below does the work again.
        m_probing = true;
        addAll();
        m_probing = false;
        if (m_records.isEmpty()) return true;
        restart();
    }
    bool read = true;
    m_files.appendChosenRecords(m_category, [&] {
        read = readBank(error, true);
        if (!read) return QList<QuestionFiles::NewRecord>();
        addAll();
        return m_records;
    });
    return read;
}

QString BankImport::summary(bool dryRun) const
{
    const qsizetype count = m_records.size();
    return QStringLiteral("%1 %2 %3 into %4, skipped %5")
        .arg(dryRun ? QStringLiteral("would import") : QStringLiteral("imported"))
        .arg(count)
        .arg(count == 1 ? QStringLiteral("question") : QStringLiteral("questions"))
        .arg(categoryFileName(m_files, m_category))
        .arg(m_skipLines.size());
}

} // namespace quizora
