// Appends records to one category file, as a second program doing so at the same time as
// others: appendworker FOLDER CATEGORY WORKER COUNT appends records 0 to COUNT - 1 of WORKER.

#include "appendworker.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

using namespace quizora;

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER CATEGORY WORKER COUNT\n", argv[0]);
        return 2;
    }
    const QuestionFiles files(QString::fromLocal8Bit(argv[1]));
    const int category = std::atoi(argv[2]);
    const int worker = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        try {
            files.appendRecord(
                category, workerTexts(worker, i), QString::number(workerKey(worker, i)));
        } catch (const BankError &error) {
            std::fprintf(stderr, "record %d: %s\n", i, error.what());
            return 1;
        }
    }
    return 0;
}
