#pragma once

#include "core/bank/categoryscan.h"
#include "core/bank/largememory.h"
#include "core/bank/questionfiles.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>
#include <vector>

namespace quizora {

// The bytes of a category file. A file of usual size is read whole, which costs less than mapping
// it, whose pages are taken one fault at a time; a very large one, as a damaged file can be, is
// mapped where the system allows it, so that it takes no memory of the program's own.
class CategoryFileBytes
{
public:
    // False when the file cannot be opened or read; errorString() then says why. Opening another
    // file reuses the memory of the last. The file is read under a shared lock, unless `lock` is
    // false for a caller that holds the file's exclusive lock itself.
    bool open(const QString &path, bool lock = true);
    QByteArrayView bytes() const { return m_bytes; }
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    QFile m_file;
    QString m_error;
    std::vector<char, LargeAllocator<char>> m_read;
    QByteArray m_readAll;
    QByteArrayView m_bytes;
};

struct BankCheckSummary
{
    qint64 records = 0;
    qint64 errors = 0;
    qint64 warnings = 0;
};

// Checks the fifteen category files of `files` by the game's reading rules: hands `report` one
// line for each problem, file by file and in line order, and warns of the same question asked
// twice anywhere in the bank.
BankCheckSummary checkBank(
    const QuestionFiles &files, const std::function<void(const QString &line)> &report);

// "checked 15 category files, 3150 records: 2 errors, 1 warning".
QString describeSummary(const BankCheckSummary &summary);

// The file name of category file n, "Questions07.txt".
QString categoryFileName(const QuestionFiles &files, int n);

} // namespace quizora
