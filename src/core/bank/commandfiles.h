#pragma once

#include "core/bank/questionfiles.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

namespace quizora {

// The files that the bank commands read and write besides the category files: the files to
// import, and the files an export writes.

// The whole of an ordinary file. Anything else is refused before a byte is read: a pipe would
// keep the command waiting for a writer, and a device such as /dev/zero never ends. Nothing, with
// the reason in `error`, when the file cannot be read.
std::optional<QByteArray> readOrdinaryFile(const QString &path, QString *error);

// Whether `path` names one of the fifteen category files of `files`, as the file itself (by
// device and inode, so that a link or another spelling of the path is found too) or, for a
// category file that is missing, by its folder and name.
bool isCategoryFile(const QuestionFiles &files, const QString &path);

// Puts `bytes` in place of the file at `path`: written to a temporary file in the same folder,
// saved to the disk, then renamed over `path`, so that a failed write leaves what was there. The
// empty text, or the system's reason for the failure.
QString replaceFile(const QString &path, const QByteArray &bytes);

// Writes all of `bytes` to `device` and flushes it; the empty text, or why not all of them reached
// it.
QString writeWhole(QIODevice &device, const QByteArray &bytes);

} // namespace quizora
