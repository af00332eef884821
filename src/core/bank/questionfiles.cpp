#include "core/bank/questionfiles.h"

#include "core/bank/cp1252.h"
#include "core/bank/numbertext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quizora {

namespace {

    // A piece of a file is read in one go, under one shared lock.
    constexpr qsizetype PieceSize = 256 * 1024;

    QString fileProblem(const QString &path, const QString &what)
    {
        return QStringLiteral("The question file %1 %2.").arg(QDir::toNativeSeparators(path), what);
    }

    QString systemError()
    {
        return qt_error_string(errno);
    }

    // A text as a message shows it: a long one is cut short.
    QString shown(const QString &text)
    {
        constexpr qsizetype Longest = 40;
        return text.size() <= Longest ? text : text.left(Longest) + QStringLiteral("...");
    }

    // Only an ordinary file holds questions: opening a pipe would wait for a writer, reading a
    // device could go on for ever, and writing to one loses the record.
    void requireOrdinaryFile(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.exists()) return; // opening the file says what is wrong
        if (info.isDir())
            throw BankError(fileProblem(path, QStringLiteral("is a folder, not a file")));
        if (!info.isFile())
            throw BankError(fileProblem(path,
                QStringLiteral("is not an ordinary file: it is a device, a pipe or a socket")));
    }

    // A lock on an open category file, shared while a piece of it is read and exclusive for a whole
    // append, so that no reader ever sees part of a record being appended and no two appends mix.
    // On Windows, where a lock also stops other programs' reads and writes, the one byte locked
    // lies far beyond any real end of file, so that only the lock holders notice each other.
    class FileLock
    {
    public:
        enum Kind { Shared, Exclusive };

        FileLock(QFile &file, Kind kind)
            : m_file(file)
        {
            take(kind);
        }
        ~FileLock()
        {
            if (!m_locked) return;
#ifdef Q_OS_WIN
            OVERLAPPED place = lockedByte();
            UnlockFileEx(handle(), 0, 1, 0, &place);
#else
            ::flock(m_file.handle(), LOCK_UN);
#endif
        }
        FileLock(const FileLock &) = delete;
        FileLock &operator=(const FileLock &) = delete;

        bool isLocked() const
        {
            return m_locked;
        }
        const QString &error() const
        {
            return m_error;
        }

        // Turns the lock into one of the other kind; false, with error(), when that fails.
        bool relock(Kind kind)
        {
#ifdef Q_OS_WIN
            // Windows has no conversion: the byte is let go and locked again.
            OVERLAPPED place = lockedByte();
            UnlockFileEx(handle(), 0, 1, 0, &place);
#endif
            return take(kind);
        }

    private:
        // True when the lock of `kind` is held. flock converts a lock already held in one call; a
        // failed conversion leaves the lock held, which the destructor then lets go.
        bool take(Kind kind)
        {
#ifdef Q_OS_WIN
            OVERLAPPED place = lockedByte();
            m_locked = LockFileEx(
                handle(), kind == Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &place);
            if (!m_locked) m_error = qt_error_string(int(GetLastError()));
            return m_locked;
#else
            int result;
            do {
                result = ::flock(m_file.handle(), kind == Exclusive ? LOCK_EX : LOCK_SH);
            } while (result != 0 && errno == EINTR);
            if (result != 0) m_error = systemError();
            m_locked = m_locked || result == 0;
            return result == 0;
#endif
        }

#ifdef Q_OS_WIN
        HANDLE handle() const
        {
            return reinterpret_cast<HANDLE>(_get_osfhandle(m_file.handle()));
        }
        static OVERLAPPED lockedByte()
        {
            OVERLAPPED place {};
            place.Offset = 0xFFFFFFFE;
            place.OffsetHigh = 0x7FFFFFFF;
            return place;
        }
#endif

        QFile &m_file;
        bool m_locked = false;
        QString m_error;
    };

    // Waits until what has been written to the file is on the disk; false, with errno set, when the
    // system reports that it could not be.
    bool syncToDisk(int fd)
    {
#ifdef Q_OS_WIN
        return _commit(fd) == 0;
#else
        int result;
        do {
            result = ::fsync(fd);
        } while (result != 0 && errno == EINTR);
        return result == 0;
#endif
    }

    bool syncToDisk(QFile &file)
    {
        return syncToDisk(file.handle());
    }

    // A file just created, or removed, is only found so after a power cut once its folder is on the
    // disk too. Windows keeps the folder with the file, and some file systems cannot sync a folder;
    // false, with errno set, when the folder was there but could not be saved.
    bool syncFolder([[maybe_unused]] const QString &folder)
    {
#ifndef Q_OS_WIN
        const int fd
            = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return true;
        const bool synced = syncToDisk(fd) || errno == EINVAL;
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return synced;
#else
        return true;
#endif
    }

    QString folderOf(const QString &path)
    {
        return QFileInfo(path).absolutePath();
    }

    // An append first leaves a note beside the file with the length the file had, on the disk
    // before the first byte of the records, and removes it once the records are on the disk. A
    // note found later belongs to an append that was cut off (the program killed, the power lost):
    // the file is cut back to that length, so that every reader and writer sees all of an append
    // or none of it. The note names the file it belongs to (device and inode), so that a file put
    // in the place of the one appended to is never cut.
    QString rollbackPath(const QString &path)
    {
        return path + QStringLiteral(".rollback");
    }

    struct Rollback
    {
        qint64 size = 0;
        quint64 device = 0;
        quint64 inode = 0;
    };

    QByteArray rollbackText(const Rollback &note)
    {
        return "rollback " + QByteArray::number(note.size) + ' ' + QByteArray::number(note.device)
            + ' ' + QByteArray::number(note.inode) + '\n';
    }

    // Nothing when the note was cut off while it was written: its append never began.
    std::optional<Rollback> parseRollback(const QByteArray &text)
    {
        if (!text.startsWith("rollback ") || !text.endsWith('\n')) return std::nullopt;
        const QList<QByteArray> words = text.chopped(1).split(' ');
        if (words.size() != 4) return std::nullopt;
        bool sizeOk = false;
        bool deviceOk = false;
        bool inodeOk = false;
        Rollback note { words[1].toLongLong(&sizeOk), words[2].toULongLong(&deviceOk),
            words[3].toULongLong(&inodeOk) };
        if (!sizeOk || !deviceOk || !inodeOk || note.size < 0) return std::nullopt;
        return note;
    }

    // The device and inode of an open file; both 0 where the system has none.
    std::pair<quint64, quint64> identityOf([[maybe_unused]] int fd)
    {
#ifndef Q_OS_WIN
        struct stat status
        {
        };
        if (::fstat(fd, &status) == 0) return { quint64(status.st_dev), quint64(status.st_ino) };
#endif
        return { 0, 0 };
    }

    // Writes the note and has it on the disk; the empty text, or why not.
    QString writeRollback(const QString &notePath, const Rollback &note)
    {
        QFile noteFile(notePath);
        QString failure;
        if (!noteFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return noteFile.errorString();
        const QByteArray text = rollbackText(note);
        if (noteFile.write(text) != text.size())
            failure = noteFile.errorString();
        else if (!syncToDisk(noteFile) || !syncFolder(folderOf(notePath)))
            failure = systemError();
        noteFile.close();
        if (!failure.isEmpty()) QFile::remove(notePath);
        return failure;
    }

    constexpr QIODevice::OpenMode ReadMode = QIODevice::ReadOnly | QIODevice::Unbuffered;

    void openForReading(QFile &file, const QString &path)
    {
        requireOrdinaryFile(path);
        if (!file.open(ReadMode))
            throw BankError(fileProblem(
                path, QStringLiteral("cannot be opened for reading: ") + file.errorString()));
    }

    // Whether `path` still names the file open in `file`. A rewrite renames a new file over the
    // old one while it holds the exclusive lock, so whoever was waiting for the lock then holds
    // it on a file that is no longer in the folder. On Windows a file that is open cannot be
    // renamed over, so it is always the one named.
    bool stillNamedBy(const QFile &file, const QString &path)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(file);
        Q_UNUSED(path);
        return true;
#else
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (::fstat(file.handle(), &opened) != 0) return false;
        if (::stat(QFile::encodeName(path).constData(), &named) != 0) return false;
        return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
#endif
    }

    // While an append is between its first byte and the removal of its rollback note, Ctrl-C and
    // the like wait: the append finishes, and the signal ends the program after it.
    class HeldSignals
    {
    public:
        HeldSignals()
        {
#ifndef Q_OS_WIN
            sigset_t held;
            sigemptyset(&held);
            for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
                sigaddset(&held, signal);
            pthread_sigmask(SIG_BLOCK, &held, &m_previous);
#endif
        }
        ~HeldSignals()
        {
#ifndef Q_OS_WIN
            pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
#endif
        }
        HeldSignals(const HeldSignals &) = delete;
        HeldSignals &operator=(const HeldSignals &) = delete;

    private:
#ifndef Q_OS_WIN
        sigset_t m_previous {};
#endif
    };

    // Makes the file whole again when an append to it was cut off (see rollbackPath): cuts it back
    // under the exclusive lock, taken for the while when `lock` is a shared one, and removes the
    // note. Returns where a reader must stop: the length before that append when it could not be
    // taken back (this program may not write to the file), or -1 for the end of the file. Throws
    // BankError for a writer when the file cannot be made whole.
    qint64 takeBackCutOffAppend(QFile &file, FileLock &lock, FileLock::Kind kind)
    {
        const QString path = file.fileName();
        const QString notePath = rollbackPath(path);
        if (!QFileInfo::exists(notePath)) return -1;
        const auto fail = [&](const QString &why) {
            throw BankError(fileProblem(path,
                QStringLiteral("was left part-written by an append that was cut off, and %1")
                    .arg(why)));
        };
        if (kind == FileLock::Shared && !lock.relock(FileLock::Exclusive))
            fail(QStringLiteral("cannot be locked to take it back: ") + lock.error());
        qint64 readableEnd = -1;
        QString problem;
        QFile noteFile(notePath);
        if (noteFile.open(QIODevice::ReadOnly)) {
            const std::optional<Rollback> note = parseRollback(noteFile.read(256));
            noteFile.close();
            const auto [device, inode] = identityOf(file.handle());
            bool whole = true;
            if (note && note->device == device && note->inode == inode
                && file.size() > note->size) {
                if (kind == FileLock::Exclusive) {
                    whole = file.resize(note->size) && syncToDisk(file);
                    if (!whole) problem = file.errorString();
                } else {
                    // A reader's file is open for reading only.
                    QFile writable(path);
                    whole = writable.open(
                                QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
                        && identityOf(writable.handle()) == identityOf(file.handle())
                        && writable.resize(note->size) && syncToDisk(writable);
                    if (!whole) problem = writable.errorString();
                }
            }
            if (!whole) {
                readableEnd = note->size;
            } else if (!QFile::remove(notePath) && QFileInfo::exists(notePath)) {
                problem = QStringLiteral("its note %1 cannot be removed")
                              .arg(QDir::toNativeSeparators(notePath));
                if (note) readableEnd = note->size;
            } else {
                syncFolder(folderOf(path));
            }
        } else if (noteFile.exists()) {
            // Another program may have taken it back meanwhile; otherwise the note is unreadable.
            problem = QStringLiteral("its note %1 cannot be read: %2")
                          .arg(QDir::toNativeSeparators(notePath), noteFile.errorString());
        }
        if (kind == FileLock::Shared) {
            // A reader that cannot take the append back still never reads the part appended.
            lock.relock(FileLock::Shared);
            return readableEnd;
        }
        if (!problem.isEmpty()) fail(QStringLiteral("cannot be taken back: ") + problem);
        return -1;
    }

    // The one way a category file is locked. Opens `file` with `mode` unless it is open already,
    // takes the lock and makes sure that the path still names the locked file; if a rewrite
    // replaced it meanwhile, opens the new file and locks that instead. `opening` says what the
    // file is opened for, in the message when it cannot be. Then takes back an append that was cut
    // off; `readableEnd`, when given, is set to where a reader must stop (-1: the end).
    std::unique_ptr<FileLock> lockCategoryFile(QFile &file, FileLock::Kind kind,
        QIODevice::OpenMode mode, const QString &opening, qint64 *readableEnd = nullptr)
    {
        const QString path = file.fileName();
        // Each round waits for a rewrite to end; a file replaced this often is not left alone by
        // some other program.
        constexpr int Rounds = 1000;
        for (int round = 0; round < Rounds; ++round) {
            if (!file.isOpen()) {
                requireOrdinaryFile(path);
                if (!file.open(mode))
                    throw BankError(fileProblem(path,
                        QStringLiteral("cannot be opened for %1: ").arg(opening)
                            + file.errorString()));
            }
            auto lock = std::make_unique<FileLock>(file, kind);
            if (!lock->isLocked())
                throw BankError(fileProblem(path,
                    QStringLiteral("cannot be locked against other programs changing it at the "
                                   "same time: ")
                        + lock->error()));
            if (stillNamedBy(file, path)) {
                const qint64 end = takeBackCutOffAppend(file, *lock, kind);
                if (readableEnd) *readableEnd = end;
                return lock;
            }
            lock.reset();
            file.close();
        }
        throw BankError(fileProblem(path,
            QStringLiteral("is replaced over and over by another program, so it cannot be "
                           "locked")));
    }

    // Reads the next piece of the file, under a shared lock: between appends the file holds whole
    // records, so each piece ends with the file as it was, never inside a record being appended.
    // False at the end of the file. A short read is the end of an ordinary file: it sets
    // `lastRead`, and no further read is made.
    bool readPiece(QFile &file, const QString &path, QByteArray &piece, bool &lastRead)
    {
        piece.resize(0);
        if (lastRead) return false;
        qint64 got;
        bool limited = false;
        {
            // A reader that has read nothing yet follows a rewrite to the new file; one part-way
            // through goes on with the file it began, which stays whole.
            std::unique_ptr<FileLock> lock;
            qint64 end = -1;
            if (file.pos() == 0) {
                lock = lockCategoryFile(
                    file, FileLock::Shared, ReadMode, QStringLiteral("reading"), &end);
            } else {
                lock = std::make_unique<FileLock>(file, FileLock::Shared);
                // An append may have been cut off since the last piece.
                if (lock->isLocked()) end = takeBackCutOffAppend(file, *lock, FileLock::Shared);
            }
            // Reading goes on where the file system has no locks: only writers need them.
            // No more room than the rest of the file needs, for the many small files; one byte
            // more, so that the read that takes the last byte is short.
            qint64 wanted = qBound<qint64>(1, file.size() - file.pos() + 1, PieceSize);
            if (end >= 0 && file.pos() + wanted > end) {
                wanted = qMax<qint64>(0, end - file.pos());
                limited = true;
            }
            piece.resize(wanted);
            got = wanted > 0 ? file.read(piece.data(), piece.size()) : 0;
        }
        if (got < 0)
            throw BankError(
                fileProblem(path, QStringLiteral("cannot be read: ") + file.errorString()));
        lastRead = limited || got < piece.size();
        piece.resize(got);
        return got > 0;
    }

    // The answer key that a field's text stands for: a whole number 1 to 4, with an optional plus
    // sign and leading zeros; 0 for any other text.
    int keyValue(QByteArrayView text)
    {
        if (text.startsWith('+')) text = text.sliced(1);
        while (text.size() > 1 && text.front() == '0')
            text = text.sliced(1);
        return text.size() == 1 && text[0] >= '1' && text[0] <= '4' ? text[0] - '0' : 0;
    }

    // How a line reads back once written with its CR LF after it, as the readers see it inside a
    // file: as one field, or as more.
    struct LineReadBack
    {
        bool oneField = false;
        bool marker = false;
        bool overlong = false;
        QByteArray text;
    };

    LineReadBack readBack(const QByteArray &line)
    {
        // A leading space keeps a scanner at the start of a file from taking the line's first
        // bytes for a byte-order mark; leading spaces are dropped anyway.
        const QByteArray written = ' ' + line + "\r\n";
        FieldScanner scanner;
        scanner.feed(written);
        LineReadBack back;
        if (!scanner.nextField()) return back;
        back.marker = scanner.isMarker();
        back.overlong = scanner.isOverlong();
        back.text = scanner.text();
        back.oneField = !scanner.nextField() && !scanner.finish();
        return back;
    }

    // Writes `bytes` to a new file in the folder of `path` and renames it over `path`, flushing
    // both to the disk: a crash, a kill or a full disk at any moment leaves the old file or the
    // new one, whole. Returns why it failed, with the new file gone, or the empty text.
    QString writeAndRename(const QString &path, QByteArrayView bytes,
        QFileDevice::Permissions permissions, QuestionFiles::ReplaceStep failAt)
    {
        using Step = QuestionFiles::ReplaceStep;
        const QFileInfo info(path);
        QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName()
            + QStringLiteral(".XXXXXX"));
        if (!temp.open())
            return QStringLiteral("its folder does not take a new file: ") + temp.errorString();
        for (qsizetype done = 0; done < bytes.size();) {
            const qint64 wrote
                = failAt == Step::Write ? -1 : temp.write(bytes.data() + done, bytes.size() - done);
            if (wrote <= 0)
                return QStringLiteral("could not be written: ")
                    + (failAt == Step::Write ? qt_error_string(ENOSPC) : temp.errorString());
            done += wrote;
        }
        if (!temp.flush()) return QStringLiteral("could not be written: ") + temp.errorString();
        if (failAt == Step::Flush || !syncToDisk(temp))
            return QStringLiteral("could not be saved to the disk: ")
                + (failAt == Step::Flush ? qt_error_string(EIO) : systemError());
        temp.setPermissions(permissions);
#ifdef Q_OS_WIN
        const bool renamed = failAt != Step::Rename
            && MoveFileExW(reinterpret_cast<const wchar_t *>(
                               QDir::toNativeSeparators(temp.fileName()).utf16()),
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        const QString renameError = qt_error_string(int(GetLastError()));
#else
        const bool renamed = failAt != Step::Rename
            && ::rename(QFile::encodeName(temp.fileName()).constData(),
                   QFile::encodeName(path).constData())
                == 0;
        const QString renameError
            = failAt == Step::Rename ? qt_error_string(EACCES) : systemError();
#endif
        if (!renamed) return QStringLiteral("could not be replaced: ") + renameError;
        temp.setAutoRemove(false);
        syncFolder(info.absolutePath());
        return {};
    }

} // namespace

QString QuestionFiles::defaultFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\Program Files\\Trivora\\");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Trivora/");
#endif
}

QuestionFiles::QuestionFiles(QString folder)
    : m_folder(std::move(folder))
{
}

QString QuestionFiles::categoryPath(int n) const
{
    // The two digits come from the spaced form: " 7" gives "07", " 12" gives "12".
    const QString s = spacedNumber(n);
    const QString digits = s.size() == 2 ? QLatin1Char('0') + s.right(1) : s.right(2);
    return m_folder + QStringLiteral("Questions") + digits + QStringLiteral(".txt");
}

qint64 QuestionFiles::countRecords(int n) const
{
    const QString path = categoryPath(n);
    QFile file(path);
    openForReading(file, path);
    QByteArray piece;
    bool lastRead = false;
    FieldScanner scanner;
    qint64 count = 0;
    while (readPiece(file, path, piece, lastRead)) {
        scanner.feed(piece);
        while (scanner.nextMarker())
            ++count;
    }
    if (scanner.finish() && scanner.isMarker()) ++count;
    return count;
}

QuestionRecord QuestionFiles::readRecord(int n, qint64 k) const
{
    FieldReader reader(categoryPath(n));
    reader.skipToRecord(k);
    QuestionRecord record;
    for (QString &text : record.texts)
        text = reader.readText();
    record.key = reader.readKey();
    return record;
}

void QuestionFiles::appendRecord(int n, const QuestionTexts &texts, const QString &key) const
{
    appendRecords(n, { { texts, key } });
}

void QuestionFiles::appendRecords(int n, const QList<NewRecord> &records) const
{
    const QByteArray lines = recordLines(n, records);
    appendLines(n, [&] { return lines; });
}

void QuestionFiles::appendChosenRecords(
    int n, const std::function<QList<NewRecord>()> &choose) const
{
    appendLines(n, [&] { return recordLines(n, choose()); });
}

QByteArray QuestionFiles::recordLines(int n, const QList<NewRecord> &records) const
{
    const QString path = categoryPath(n);
    const auto refuse = [&](const QString &why) { throw BankError(fileProblem(path, why)); };
    const auto encoded = [&](const QString &text) {
        const auto bytes = toCp1252(text);
        if (!bytes)
            refuse(QStringLiteral("cannot hold the text \"%1\": it has a character that the "
                                  "question files cannot store")
                       .arg(shown(text)));
        return *bytes;
    };

    QByteArray lines;
    for (const NewRecord &record : records) {
        lines += "*\r\n";
        for (const QString &text : record.texts) {
            const QByteArray bytes = encoded(text);
            const LineReadBack back = readBack(bytes);
            if (!back.oneField)
                refuse(
                    QStringLiteral("cannot hold the text \"%1\": it would read back as more than "
                                   "one line of the record")
                        .arg(shown(text)));
            if (back.marker)
                refuse(
                    QStringLiteral("cannot hold the text \"%1\": it would read back as the start "
                                   "of a new record")
                        .arg(shown(text)));
            if (back.overlong)
                refuse(QStringLiteral("cannot hold a text longer than %1 characters")
                           .arg(MaxTextLength));
            lines += bytes + "\r\n";
        }
        const QByteArray keyBytes = encoded(record.key);
        const LineReadBack keyBack = readBack(keyBytes);
        if (!keyBack.oneField || keyValue(keyBack.text) == 0)
            refuse(QStringLiteral("cannot hold the answer key \"%1\": it must be 1, 2, 3 or 4")
                       .arg(shown(record.key)));
        lines += keyBytes + "\r\n";
    }
    return lines;
}

void QuestionFiles::appendLines(int n, const std::function<QByteArray()> &linesToAppend) const
{
    const QString path = categoryPath(n);
    const auto refuse = [&](const QString &why) { throw BankError(fileProblem(path, why)); };
    requireOrdinaryFile(path);
    const bool created = !QFileInfo::exists(path);
    // Unbuffered, so that a failed write leaves nothing behind for close() to write after the
    // file has been cut back; in append mode, so that even a writer that takes no lock is never
    // written over.
    QFile file(path);
    const auto lock = lockCategoryFile(file, FileLock::Exclusive,
        QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered, QStringLiteral("adding"));

    QByteArray lines = linesToAppend();
    if (lines.isEmpty()) return;
    const qint64 oldSize = file.size();
    const HeldSignals held;
    const QString notePath = rollbackPath(path);
    const auto [device, inode] = identityOf(file.handle());
    if (const QString failure = writeRollback(notePath, { oldSize, device, inode });
        !failure.isEmpty())
        refuse(QStringLiteral("could not be prepared for adding: ") + failure);
    // A last line without its line end (the file was edited by hand, or a write was cut off)
    // gets one first, or the new marker would be glued to it and never read as a marker.
    if (oldSize > 0 && file.seek(oldSize - 1)) {
        char last = 0;
        if (file.getChar(&last) && last != '\n' && last != '\r') lines.prepend("\r\n");
    }
    // A short write is retried so that a full disk ends in an error that says why.
    QString failure;
    for (qsizetype done = 0; failure.isEmpty() && done < lines.size();) {
        const qint64 wrote = file.write(lines.constData() + done, lines.size() - done);
        if (wrote <= 0)
            failure = QStringLiteral("could not be written: ") + file.errorString();
        else
            done += wrote;
    }
    if (failure.isEmpty() && !syncToDisk(file))
        failure = QStringLiteral("could not be saved to the disk: ") + systemError();
    // The records are all there: without the note, nothing takes them back. The folder is saved
    // so that the note does not come back after a power cut.
    if (failure.isEmpty() && (!QFile::remove(notePath) || !syncFolder(m_folder)))
        failure = QStringLiteral("could not be saved to the disk: ") + systemError();
    if (!failure.isEmpty()) {
        // Still under the lock, so that no other writer's record is cut off with ours.
        // The note stays until the file is cut back on the disk too.
        if (!file.resize(oldSize))
            failure += QStringLiteral("; the part of the record already written could not be "
                                      "taken back: ")
                + file.errorString();
        else if (syncToDisk(file))
            QFile::remove(notePath);
        refuse(failure);
    }
    if (created) syncFolder(m_folder);
}

struct CategoryReadLock::Held
{
    std::unique_ptr<FileLock> lock;
    qint64 readableEnd = -1;
};

CategoryReadLock::CategoryReadLock(QFile &file, const QString &path)
    : m_held(std::make_unique<Held>())
{
    Q_ASSERT(file.fileName() == path);
    m_held->lock = lockCategoryFile(
        file, FileLock::Shared, ReadMode, QStringLiteral("reading"), &m_held->readableEnd);
}

CategoryReadLock::~CategoryReadLock() = default;

qint64 CategoryReadLock::readableEnd() const
{
    return m_held->readableEnd;
}

void QuestionFiles::replaceFile(
    int n, QByteArrayView expected, QByteArrayView replacement, const QString &backupPath) const
{
    const QString path = categoryPath(n);
    QFile file(path);
    // Read and write: a file the user has made read-only is not replaced behind their back. A
    // missing file is made only where nothing was expected.
    QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (!expected.isEmpty()) mode |= QIODevice::ExistingOnly;
    const auto lock = lockCategoryFile(file, FileLock::Exclusive, mode, QStringLiteral("changing"));

    const QByteArray now = file.readAll();
    if (now.size() != file.size())
        throw BankError(fileProblem(path, QStringLiteral("cannot be read: ") + file.errorString()));
    if (QByteArrayView(now) != expected)
        throw FileChangedError(fileProblem(path,
            QStringLiteral("was changed by another program since it was read, so it was not "
                           "written")));
    const QFileDevice::Permissions permissions = file.permissions();

    if (!backupPath.isEmpty() && !QFileInfo::exists(backupPath)) {
        QDir().mkpath(QFileInfo(backupPath).absolutePath());
        const QString failure
            = writeAndRename(backupPath, now, permissions, QuestionFiles::ReplaceStep::None);
        if (!failure.isEmpty())
            throw BankError(fileProblem(path,
                QStringLiteral("was not changed, as a copy of it could not be kept in %1: %2")
                    .arg(QDir::toNativeSeparators(backupPath), failure)));
    }
    const QString failure = writeAndRename(path, replacement, permissions, m_failAt);
    if (!failure.isEmpty()) throw BankError(fileProblem(path, failure));
}

FieldReader::FieldReader(const QString &path)
    : m_path(path)
    , m_file(path)
{
    openForReading(m_file, path);
}

// Scans on to the end of the next field, or with markerOnly of the next marker; false at the
// end of the file.
bool FieldReader::scanNext(bool markerOnly)
{
    for (;;) {
        if (markerOnly ? m_scanner.nextMarker() : m_scanner.nextField()) return true;
        if (m_fileEnded) return false;
        if (readPiece(m_file, m_path, m_piece, m_lastPieceRead)) {
            m_scanner.feed(m_piece);
            continue;
        }
        m_fileEnded = true;
        return m_scanner.finish() && (!markerOnly || m_scanner.isMarker());
    }
}

bool FieldReader::atEnd()
{
    if (!m_fieldWaiting) m_fieldWaiting = scanNext(false);
    return !m_fieldWaiting;
}

// Moves on to the next field; false at the end of the file.
bool FieldReader::takeField()
{
    if (m_fieldWaiting) {
        m_fieldWaiting = false;
        return true;
    }
    return scanNext(false);
}

// What the field about to be read is, for the messages.
QString FieldReader::fieldName() const
{
    static const char *const names[]
        = { "question", "answer A", "answer B", "answer C", "answer D", "answer key" };
    if (m_markers == 0 || m_fieldsOfRecord >= 6) return QStringLiteral("a text");
    return QStringLiteral("its ") + QLatin1String(names[m_fieldsOfRecord]);
}

void FieldReader::damaged(const QString &what) const
{
    throw BankError(fileProblem(m_path,
        m_markers == 0 ? QStringLiteral("is damaged: ") + what
                       : QStringLiteral("has a damaged record %1: %2").arg(m_markers).arg(what)));
}

// Moves on to the next field of the record being read, which must be there and be a text.
void FieldReader::takeRecordField()
{
    const QString name = fieldName();
    if (!takeField()) {
        if (m_markers == 0)
            throw BankError(fileProblem(m_path, QStringLiteral("ends before its first record")));
        damaged(QStringLiteral("the file ends where %1 should be").arg(name));
    }
    if (m_scanner.isMarker())
        damaged(QStringLiteral("it is cut short, with a record marker \"*\" where %1 should be")
                    .arg(name));
    if (m_scanner.isOverlong())
        damaged(QStringLiteral("%1 is longer than %2 characters").arg(name).arg(MaxTextLength));
    ++m_fieldsOfRecord;
}

bool FieldReader::readMarker()
{
    if (!takeField())
        throw BankError(fileProblem(m_path,
            m_markers == 0 ? QStringLiteral("ends before its first record")
                           : QStringLiteral("ends in the middle of record %1").arg(m_markers)));
    const bool marker = m_scanner.isMarker();
    if (marker) {
        ++m_markers;
        m_fieldsOfRecord = 0;
    } else {
        ++m_fieldsOfRecord;
    }
    return marker;
}

QString FieldReader::readText()
{
    takeRecordField();
    return fromCp1252(m_scanner.text());
}

qint64 FieldReader::readKey()
{
    const QString name = fieldName();
    takeRecordField();
    const int key = keyValue(m_scanner.text());
    if (key == 0)
        damaged(QStringLiteral("%1 \"%2\" is not 1, 2, 3 or 4")
                    .arg(name, shown(fromCp1252(m_scanner.text()))));
    return key;
}

// Markers are looked for without keeping any text, passing over whole lines that cannot hold
// one.
void FieldReader::skipToRecord(qint64 k)
{
    if (m_markers < k && m_fieldWaiting) readMarker();
    while (m_markers < k) {
        if (!scanNext(true))
            throw BankError(fileProblem(
                m_path, QStringLiteral("has no record %1; it holds %2").arg(k).arg(m_markers)));
        ++m_markers;
        m_fieldsOfRecord = 0;
    }
}

} // namespace quizora
