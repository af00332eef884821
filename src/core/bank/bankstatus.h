#pragma once

#include "core/bank/questionfiles.h"

#include <QString>

#include <array>

namespace quizora {

// What the bank status window shows: a line for each category file and the total, counted once.
struct BankStatus
{
    std::array<QString, CategoryCount> lines;
    QString total;
};

// Counts the fifteen files in order, one open at a time; throws BankError when one cannot be
// read.
BankStatus countBank(const QuestionFiles &files);

} // namespace quizora
