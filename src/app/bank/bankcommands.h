#pragma once

#include "core/bank/bankimport.h"
#include "core/bank/formats/importformats.h"

#include <QStringList>

#include <optional>

class QIODevice;

namespace quizora {

// The commands that manage the question bank from the command line, in the manner of git's:
// `quizora check`, `quizora import`, `quizora export`. None of them needs a display.

bool isBankCommand(const QString &name);

// The style and fonts the game is shown with: main() applies them, and so does `import`, which
// measures texts as the game shows them.
void applyGameLook();

// The commands with a line on what each does, for `quizora --help`.
QString bankCommandsHelp();

// Runs a command (`arguments` as the program got them: its name, the command, the rest) and
// returns its exit status: 0 when all went well, 1 when the command found problems (check),
// skipped questions (import) or left records out (export), 2 when it could not run. Lines for the
// user go to `out`, errors to `err`, both in UTF-8. `import` measures texts with the game's
// fonts, so it needs a QApplication to exist already.
int runBankCommand(const QStringList &arguments, QIODevice &out, QIODevice &err);

// Reads the files to import as `quizora import` does, each in `format` or in the format its name
// and content tell, into `parsed`. Returns why they cannot all be read, or the empty text.
QString readImportFiles(
    const QStringList &names, std::optional<ImportFormat> format, QList<ImportFile> *parsed);

// The question-bank window's preview of an import: a line "imports: QUESTION" for each question
// that would be appended, then what `quizora import --dry-run` reports for the same files. On a
// failure, `error` says why and nothing is returned.
QStringList importPreview(const QuestionFiles &files, int category, const QStringList &names,
    const FitCheck &fit, quint32 seed, QString *error);

// Imports the files as `quizora import` does, in one append; returns the lines appended.
// BankError when nothing could be imported.
QByteArray importQuestions(const QuestionFiles &files, int category, const QStringList &names,
    const FitCheck &fit, quint32 seed);

// Runs a command from main(): creates the application object it needs (Qt Core alone, or for
// `import` a QApplication on the off-screen platform) and writes to the standard streams.
int runBankCommand(int &argc, char **argv);

} // namespace quizora
