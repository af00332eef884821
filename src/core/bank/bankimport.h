#pragma once

#include "core/bank/bankcheck.h"
#include "core/bank/formats/importformats.h"
#include "core/bank/questionfiles.h"
#include "core/bank/questionindex.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace quizora {

// How the answers of an imported question are ordered. Automatic shuffles those whose order
// means nothing in their format (ImportItem::rightApart), putting four numbers in ascending
// order instead, and keeps the rest as the author placed them.
enum class AnswerOrder { Automatic, Keep, Shuffle };

// Why the texts of a question would not show whole in the game (naming the first text that
// would not), or the empty text when they all would.
using FitCheck = std::function<QString(const QuestionTexts &texts)>;

// The checks and normalisation that an imported question goes through before its fit and the
// bank are looked at, for category `category` and right answer `key` (1 to 4): the question
// editor's, but for a text with a comma, which is stored in double quotes; no control characters;
// straight double quotes that the game would misread become typographic ones. Normalises `texts`
// in place; returns why the question cannot be stored, or the empty text.
QString prepareQuestion(int category, int key, QuestionTexts &texts);

// A prepared question as it is to stand in a file: a text with a comma in double quotes.
QuestionFiles::NewRecord storedRecord(const QuestionTexts &texts, int key);

// One import run into category file `category`. Every item goes through the question editor's
// checks and normalisation (checkQuestion), and then through what only an import needs: four
// choices and one right answer, no control characters, texts that fit their boxes, and no
// question that the bank or the run already holds. A text with a comma, which the editor
// refuses, is stored as one double-quoted line instead, which the game reads whole.
class BankImport
{
public:
    BankImport(const QuestionFiles &files, int category, FitCheck fitCheck, quint32 seed);

    void setAnswerOrder(AnswerOrder order) { m_order = order; }

    // Reads the questions already in the bank, so that none is imported twice; false, with the
    // reason in `error`, when a category file is there but cannot be read. For a dry run; a run
    // that writes uses importLocked().
    bool readBank(QString *error);

    // Takes the items of one imported file, named `fileName` in the skip lines.
    void addItems(const QString &fileName, const QList<ImportItem> &items);

    // "FILE:LINE: skipped: reason", one for each item skipped, in the order of the items; an
    // item without a line is named by its number and the start of its question:
    // "FILE: item 7 ("What is the chemical…"): skipped: reason".
    const QStringList &skipLines() const { return m_skipLines; }
    const QList<QuestionFiles::NewRecord> &records() const { return m_records; }

    // Reads the bank, takes the items through `addAll` (which calls addItems()) and appends the
    // accepted records in one write, all under the exclusive lock of the category file, so that
    // two imports at once can neither both store the same question nor both take the last room.
    // False, with the reason in `error`, when a file of the bank cannot be read; throws BankError
    // when the write fails, leaving the category file as it was.
    bool importLocked(const std::function<void()> &addAll, QString *error);

    // "imported 812 questions into Questions07.txt, skipped 40", or with `dryRun` what would be.
    QString summary(bool dryRun) const;

private:
    // Why the item cannot become a record; otherwise the empty text, with `record` filled in.
    QString prepare(
        const QString &fileName, const ImportItem &item, QuestionFiles::NewRecord &record);

    // A question of the bank or of the run, by the number the index knows it by.
    struct KnownQuestion
    {
        QByteArrayView question;
        QString file;
        qint64 line;
        qint64 record; // 0 for an imported item
    };

    bool readBank(QString *error, bool locked);
    // Back to the state before readBank(), for a second reading of the bank.
    void restart();

    QuestionFiles m_files;
    QList<QByteArray> m_bankQuestions;
    QList<QByteArray> m_importedQuestions;
    std::vector<KnownQuestion> m_known;
    int m_category;
    FitCheck m_fitCheck;
    quint32 m_seed;
    std::mt19937 m_random;
    AnswerOrder m_order = AnswerOrder::Automatic;
    QuestionIndex m_questions;
    qint64 m_recordsInFile = 0;
    QStringList m_skipLines;
    QList<QuestionFiles::NewRecord> m_records;
    bool m_probing = false; // addItems() stops at the first record
};

} // namespace quizora
