#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace quizora {

// Bytes taken out of a file at `at` and others put in their place.
struct Splice
{
    qsizetype at = 0;
    QByteArray removed;
    QByteArray inserted;
};

// What a change does to one category file: its splices, in ascending order of where they stand
// in the file before the change and not overlapping.
struct FileChange
{
    int category = 0;
    QList<Splice> splices;
};

// A change of the bank that can be taken back: the files it touches, in the order they are
// written (a move writes its target first and its sources after).
struct BankChange
{
    QString description;
    QList<FileChange> files;
};

// The bytes with the splices made; nothing when the bytes do not hold what a splice takes out,
// as when another program changed the file.
std::optional<QByteArray> applySplices(QByteArrayView bytes, const QList<Splice> &splices);

// The splices that take the result of applySplices() back to the bytes it was given.
QList<Splice> invertSplices(const QList<Splice> &splices);

// The change that takes `change` back: its files in the opposite order, each spliced back.
BankChange invertChange(const BankChange &change);

} // namespace quizora
