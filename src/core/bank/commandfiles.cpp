/*
 * Reads the files that bank commands import and writes the files they replace or export, through
 * raw descriptors on POSIX systems and Qt file classes on Windows. readOrdinaryFile checks the
 * kind of the file it opened before reading any of it. isCategoryFile compares a path with each
 * category path of a QuestionFiles: by the file itself when the path exists, otherwise by folder
 * and name. replaceFile writes a temporary file beside the target and renames it over the target.
 * writeWhole keeps writing through short writes on any QIODevice, then flushes a file.
 */
#include "core/bank/commandfiles.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quizora {

namespace {

    // Error texts shared by both platform branches of readOrdinaryFile.
    const QString NotOrdinary
        = QStringLiteral("it is not an ordinary file: it is a device, a pipe or a socket");
    const QString Folder = QStringLiteral("it is a folder, not a file");

#ifndef Q_OS_WIN
    QByteArray nativePath(const QString &path)
    {
        return QFile::encodeName(path);
    }

    // A hard link or another spelling of the same path gives the same device and inode pair.
    bool sameFile(const struct stat &a, const struct stat &b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    // Writes all of `bytes`, going on after a short write; false, with errno set, when the system
    // refuses to take more.
    bool writeAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t wrote
                = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            // A write cut short by a signal is tried again, so EINTR never ends the loop.
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                // A write that takes no bytes would loop for ever, so it is treated as a full disk
                // and errno is given a reason to report.
                if (wrote == 0) errno = ENOSPC;
                return false;
            }
            done += wrote;
        }
        return true;
    }
#endif

} // namespace

std::optional<QByteArray> readOrdinaryFile(const QString &path, QString *error)
{
    QFile file;
#ifndef Q_OS_WIN
    // Opened without waiting, so that a pipe with no writer is found out rather than waited for;
    // the kind of file is then asked of the file that was opened, not of its name.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return std::nullopt;
    }
    struct stat status
    {
    };
    // When fstat fails, status stays zeroed, so a mode of 0 selects the system's reason saved in
    // `cause`; a folder gets Folder and any other kind NotOrdinary.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int cause = errno;
        *error = S_ISDIR(status.st_mode) ? Folder
            : status.st_mode != 0        ? NotOrdinary
                                         : qt_error_string(cause);
        ::close(fd);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return std::nullopt;
    }
#else
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = Folder;
        return std::nullopt;
    }
    // A name that does not exist passes these checks, and open reports why it cannot be read.
    if (info.exists() && !info.isFile()) {
        *error = NotOrdinary;
        return std::nullopt;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
#endif
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so only the device's error state tells whether a read
    // failed partway.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool isCategoryFile(const QuestionFiles &files, const QString &path)
{
#ifndef Q_OS_WIN
    struct stat target
    {
    };
    const bool exists = ::stat(nativePath(path).constData(), &target) == 0;
    struct stat targetFolder
    {
    };
    // The containing folder is only looked up for a path that does not exist.
    const bool folderExists = !exists
        && ::stat(nativePath(QFileInfo(path).absolutePath()).constData(), &targetFolder) == 0;
    struct stat bankFolder
    {
    };
    const bool sameFolder = folderExists
        && ::stat(nativePath(files.folder()).constData(), &bankFolder) == 0
        && sameFile(targetFolder, bankFolder);
    for (int n = 1; n <= CategoryCount; ++n) {
        const QString category = files.categoryPath(n);
        struct stat status
        {
        };
        // An existing path must be one of the category files themselves; a missing one matches by
        // folder identity and an exact, case-sensitive file name.
        if (exists) {
            if (::stat(nativePath(category).constData(), &status) == 0 && sameFile(status, target))
                return true;
        } else if (sameFolder && QFileInfo(path).fileName() == QFileInfo(category).fileName()) {
            return true;
        }
    }
    return false;
#else
    const QFileInfo target(path);
    for (int n = 1; n <= CategoryCount; ++n) {
        const QFileInfo category(files.categoryPath(n));
        // On Windows, names compare without regard to case: canonical paths for an existing file,
        // folder and file name for a missing one.
        if (target.exists() ? category.exists()
                    && category.canonicalFilePath().compare(
                           target.canonicalFilePath(), Qt::CaseInsensitive)
                        == 0
                            : QDir(category.absolutePath()) == QDir(target.absolutePath())
                    && category.fileName().compare(target.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
#endif
}

QString replaceFile(const QString &path, const QByteArray &bytes)
{
#ifndef Q_OS_WIN
    const QByteArray target = nativePath(QFileInfo(path).absoluteFilePath());
    // mkostemp replaces the six X's with unique characters and creates the file; being in the
    // target's folder keeps the rename on one file system.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return qt_error_string(errno);
    // The file keeps the permissions it had; a new one gets those of any new file.
    struct stat old
    {
    };
    mode_t mode;
    if (::stat(target.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so the old mask is put straight back; a mask of
        // 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes);
    while (written && ::fsync(fd) != 0) {
        if (errno != EINTR) written = false;
    }
    // The close's own errno is kept only when it is the first failure; otherwise errno is restored
    // to the failure of fchmod, write or fsync.
    const int cause = errno;
    if (::close(fd) != 0 && written) {
        written = false;
    } else {
        errno = cause;
    }
    // On any failure the temporary file is removed, so only the old file remains.
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        const QString reason = qt_error_string(errno);
        ::unlink(temporary.constData());
        return reason;
    }
    // The new name lasts through a power cut only once the folder is on the disk as well.
    const int folder = ::open(
        nativePath(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
#else
    // QSaveFile writes to a temporary file and only replaces `path` on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return {};
#endif
}

QString writeWhole(QIODevice &device, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 wrote = device.write(bytes.constData() + done, bytes.size() - done);
        // A write that takes nothing or fails ends the loop with the device's reason.
        if (wrote <= 0) return device.errorString();
        done += wrote;
    }
    // A file buffers what it is given; only the flush tells whether it reached its place.
    if (auto *file = qobject_cast<QFileDevice *>(&device); file && !file->flush())
        return file->errorString();
    return {};
}

} // namespace quizora
