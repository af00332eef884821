/*
 * Builds the text of the bank status window: each category file's record count, from
 * QuestionFiles::countRecords(), on a line of its own, then the sum of them all, every number put
 * through spacedNumber().
 */
#include "core/bank/bankstatus.h"

#include "core/bank/numbertext.h"

namespace quizora {

BankStatus countBank(const QuestionFiles &files)
{
    BankStatus status;
    qint64 total = 0;
    for (int n = 1; n <= CategoryCount; ++n) {
        const qint64 count = files.countRecords(n);
        status.lines[n - 1] = QStringLiteral("Questions") + spacedNumber(n)
            + QStringLiteral(" Has ") + spacedNumber(count) + QStringLiteral(" entries");
        total += count;
    }
    status.total = QStringLiteral("Total No. of Questions=") + spacedNumber(total);
    return status;
}

} // namespace quizora
