#pragma once

#include "core/bank/questionfiles.h"

// The records that appendworker appends: record i of worker w names both in every text, so that
// a record mixed from two appends, or shifted by a lost line, cannot pass for a sound one.
inline quizora::QuestionTexts workerTexts(int worker, int i)
{
    const QString tag = QStringLiteral("%1.%2").arg(worker).arg(i);
    return { QStringLiteral("Worker %1 record %2?").arg(worker).arg(i), QStringLiteral("A ") + tag,
        QStringLiteral("B ") + tag, QStringLiteral("C ") + tag, QStringLiteral("D ") + tag };
}

inline int workerKey(int worker, int i)
{
    return (worker + i) % 4 + 1;
}
