#pragma once

#include "core/bank/questionfiles.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

namespace quizora {

enum class ExportFormat { Csv, Aiken, Gift };

// "csv", "aiken", "gift": the names the command line uses.
std::optional<ExportFormat> exportFormatNamed(const QString &name);

struct CategoryExport
{
    QByteArray text; // in UTF-8
    qint64 exported = 0;
    // "Questions07.txt:123: record 18: not exported: reason", one for each record that the game
    // does not read as it stands.
    QStringList notExported;
    QString error; // why the file cannot be read; then nothing is exported
};

// Writes the records of category file n that the game reads whole in `format`, in file order,
// so that importing the text into an empty category file, keeping the order of the answers,
// gives back the same records. CSV keeps
// the spaces around a text, which the game does not show; Aiken and GIFT cannot.
// With `include`, only the records whose numbers it accepts.
CategoryExport exportCategory(const QuestionFiles &files, int n, ExportFormat format,
    const std::function<bool(qint64 record)> &include = {});

} // namespace quizora
