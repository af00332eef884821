#pragma once

#include "core/bank/categoryscan.h"
#include "core/bank/questionfiles.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

namespace quizora {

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
