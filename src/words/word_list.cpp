#include "words/word_list.h"

#include "words/file_descriptor.h"
#include "words/user_folders.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lexitile {
namespace {

QString systemReason(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

WordListBytes failure(const QString& fullPath, const QString& reason) {
    WordListBytes read;
    read.fullPath = fullPath;
    read.errorText = WordListErrorText(fullPath, reason);
    return read;
}

// A pipe or a device may never deliver an end of file, so anything but a regular file is
// turned away before a single byte is read.
QString nonRegularReason(mode_t mode) {
    if (S_ISDIR(mode))
        return systemReason(EISDIR);
    return QStringLiteral("not a regular file");
}

QString overLimitReason(qint64 size) {
    return QStringLiteral("the file is %1 bytes long, over the limit of %2 bytes (%3 MiB)")
        .arg(size)
        .arg(WordListByteLimit)
        .arg(WordListByteLimit >> 20);
}

// One read of up to size bytes, tried again when a signal cut it short: the bytes read, 0 at
// the end of the file, -1 with errno set when the read fails.
ssize_t readPiece(int fd, char* into, qsizetype size) {
    for (;;) {
        const ssize_t n = ::read(fd, into, static_cast<std::size_t>(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Reads up to bytes.size() bytes into bytes, in pieces, telling progress after each; a
// file that ends sooner (it shrank) leaves bytes cut to what was read. False with errno
// set when a read fails.
bool readInto(int fd, QByteArray& bytes, const ProgressStretch& progress) {
    constexpr qsizetype Piece = qsizetype{1} << 20;
    const qsizetype wanted = bytes.size();
    char* const data = bytes.data();
    qsizetype got = 0;
    while (got < wanted) {
        const ssize_t n = readPiece(fd, data + got, std::min(Piece, wanted - got));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
        progress.tell(static_cast<double>(got) / static_cast<double>(wanted));
    }
    bytes.truncate(got);
    return true;
}

// Reads a file that tells no size to its end, as long as it stays within the limit; bytes
// then holds what was read. False with errno set when a read fails, or with tooLong set.
bool readToEnd(int fd, QByteArray& bytes, bool& tooLong) {
    constexpr qsizetype Piece = qsizetype{64} << 10;
    tooLong = false;
    qsizetype got = 0;
    for (;;) {
        if (got > WordListByteLimit) {
            tooLong = true;
            return false;
        }
        if (bytes.size() < got + Piece)
            bytes.resize(got + Piece);
        const ssize_t n = readPiece(fd, bytes.data() + got, Piece);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return true;
}

// The text up to its first character of code 0: nothing after it is read.
QString cutAtNul(QString text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

} // namespace

QString WordListErrorText(const QString& fullPath, const QString& reason) {
    return QStringLiteral("Cannot read the word list \"%1\": %2").arg(fullPath, reason);
}

QString OutOfMemoryReason(qint64 size) {
    return QStringLiteral("there is not enough memory to load its %1 bytes").arg(size);
}

QString DecodeWordListBytes(const QByteArray& bytes) {
    const QByteArrayView all(bytes);
    // The mark itself is dropped here, so the decoders are told to keep any later one.
    constexpr auto flags =
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
        // Half of the bytes of a UTF-16 text are 0, so its end is sought after decoding.
        QStringDecoder decoder(
            all.front() == '\xFF' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, flags);
        return cutAtNul(decoder.decode(all.sliced(2)));
    }
    QByteArrayView rest = all.startsWith("\xEF\xBB\xBF") ? all.sliced(3) : all;
    // Nothing after a NUL is read, so bytes past it cannot change how the text decodes.
    const qsizetype nul = rest.indexOf('\0');
    if (nul >= 0)
        rest = rest.first(nul);
    // Stateless: a sequence cut off by the end of the file counts as invalid too.
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    QString text = decoder.decode(rest);
    if (decoder.hasError())
        return QString::fromLatin1(rest);
    return text;
}

QStringList SplitWordListText(QStringView text) {
    QStringList entries;
    ForEachWordListLine(text, [&entries](QStringView line) { entries.append(line.toString()); });
    return entries;
}

ListFileStatus ListFileStatusOf(const struct stat& status) {
    const auto nanoseconds = [](const timespec& time) {
        return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
    };
    return {status.st_size, nanoseconds(status.st_mtim), nanoseconds(status.st_ctim),
            static_cast<std::uint64_t>(status.st_ino), static_cast<std::uint64_t>(status.st_dev)};
}

WordListBytes ReadWordListFile(const QString& path, const ProgressStretch& progress) {
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const QByteArray nativePath = QFile::encodeName(fullPath);

    struct stat status {};
    if (::stat(nativePath.constData(), &status) != 0)
        return failure(fullPath, systemReason(errno));
    if (!S_ISREG(status.st_mode))
        return failure(fullPath, nonRegularReason(status.st_mode));

    // Non-blocking, so that a file swapped for a pipe after the check cannot hang the open.
    const FileDescriptor fd(::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return failure(fullPath, systemReason(errno));
    if (::fstat(fd.get(), &status) != 0)
        return failure(fullPath, systemReason(errno));
    if (!S_ISREG(status.st_mode))
        return failure(fullPath, nonRegularReason(status.st_mode));
    const qint64 size = status.st_size;
    if (size > WordListByteLimit)
        return failure(fullPath, overLimitReason(size));

    WordListBytes read;
    static_cast<ListFileStatus&>(read) = ListFileStatusOf(status);
    read.fullPath = fullPath;
    if (size == 0) {
        // Files such as those of /proc tell no size, yet have content.
        bool tooLong = false;
        try {
            if (!readToEnd(fd.get(), read.bytes, tooLong))
                return failure(fullPath, tooLong ? QStringLiteral("the file is longer than the "
                                                                  "limit of %1 bytes (%2 MiB)")
                                                       .arg(WordListByteLimit)
                                                       .arg(WordListByteLimit >> 20)
                                                 : systemReason(errno));
        } catch (const std::bad_alloc&) {
            return failure(fullPath, OutOfMemoryReason(read.bytes.size()));
        }
        read.size = read.bytes.size();
        read.ok = true;
        return read;
    }
    try {
        read.bytes = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return failure(fullPath, OutOfMemoryReason(size));
    }
    if (!readInto(fd.get(), read.bytes, progress))
        return failure(fullPath, systemReason(errno));
    read.ok = true;
    return read;
}

QString UserWordListPath() {
    return UserDataFolder() + QStringLiteral("/lexitile/Allwords.txt");
}

QString DefaultWordListPathBeside(const QString& programFolder) {
    const QString own = UserWordListPath();
    // A link to nowhere, a folder or an unreadable file there is still the player's: the
    // load then reports that path rather than quietly using another list.
    if (QFileInfo(own).exists() || QFileInfo(own).isSymLink())
        return own;
    return programFolder + QStringLiteral("/Allwords.txt");
}

QString DefaultWordListPath() {
    return DefaultWordListPathBeside(QCoreApplication::applicationDirPath());
}

} // namespace lexitile
