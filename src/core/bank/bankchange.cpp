/*
 * Applies a list of byte splices to a file's contents, and builds the splices and bank changes
 * that undo them.
 */
#include "core/bank/bankchange.h"

namespace quizora {

std::optional<QByteArray> applySplices(QByteArrayView bytes, const QList<Splice> &splices)
{
    // Works out the final size first so that the result is allocated once; for example, 100 bytes
    // with one splice removing 2 and inserting 5 reserve 103.
    qsizetype size = bytes.size();
    for (const Splice &splice : splices)
        size += splice.inserted.size() - splice.removed.size();
    QByteArray result;
    result.reserve(size);
    qsizetype from = 0;
    for (const Splice &splice : splices) {
        // Refuses a splice that starts before the previous one ends, runs past the end of the
        // bytes, or whose removed bytes differ from the file's bytes.
        if (splice.at < from || splice.at + splice.removed.size() > bytes.size()
            || bytes.sliced(splice.at, splice.removed.size()) != QByteArrayView(splice.removed))
            return std::nullopt;
        result.append(bytes.sliced(from, splice.at - from));
        result.append(splice.inserted);
        from = splice.at + splice.removed.size();
    }
    result.append(bytes.sliced(from));
    return result;
}

QList<Splice> invertSplices(const QList<Splice> &splices)
{
    QList<Splice> inverse;
    inverse.reserve(splices.size());
    qsizetype shift = 0;
    for (const Splice &splice : splices) {
        // An inverse splice stands where its splice's inserted bytes lie in the result, moved by
        // what earlier splices grew. For example, (at 10, remove 2, insert 5) then (at 20, remove
        // 1, insert 0) invert to (10, remove 5, insert 2) and (23, remove 0, insert 1).
        inverse.append({ splice.at + shift, splice.inserted, splice.removed });
        shift += splice.inserted.size() - splice.removed.size();
    }
    return inverse;
}

BankChange invertChange(const BankChange &change)
{
    BankChange inverse;
    inverse.description = change.description;
    // Files are taken back in the opposite order of writing, so a move's sources are restored
    // before its target.
    for (auto file = change.files.crbegin(); file != change.files.crend(); ++file)
        inverse.files.append({ file->category, invertSplices(file->splices) });
    return inverse;
}

} // namespace quizora
