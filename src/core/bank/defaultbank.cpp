/*
 * Copies the category files that ship among the program's resources into the question folder, one
 * at a time, reading each from the resource under :/bank/ that has the same file name as its
 * target.
 */
#include "core/bank/defaultbank.h"

#include "core/bank/questionfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quizora {

void installDefaultBank(const QuestionFiles &files)
{
    const QString folder = files.folder();
    if (QFileInfo::exists(folder)) return;
    if (!QDir().mkpath(folder))
        throw BankError(QStringLiteral("The question folder %1 could not be created.")
                            .arg(QDir::toNativeSeparators(folder)));
    for (int n = 1; n <= CategoryCount; ++n) {
        const QString path = files.categoryPath(n);
        const QString shipped = QStringLiteral(":/bank/") + QFileInfo(path).fileName();
        QFile source(shipped);
        QFile target(path);
        // A failed open, a short write or a failed flush all end the install with the target's
        // error text; files written before the failure stay in place.
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)
            || target.write(source.readAll()) != source.size() || !target.flush())
            throw BankError(QStringLiteral("The question file %1 could not be written: %2.")
                                .arg(QDir::toNativeSeparators(path), target.errorString()));
    }
}

} // namespace quizora
