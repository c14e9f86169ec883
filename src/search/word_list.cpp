#include "word_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lexitile {
namespace {

QString systemReason(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

WordListText failure(const QString& fullPath, const QString& reason) {
    WordListText load;
    load.errorText = QStringLiteral("Cannot read the word list \"%1\": %2").arg(fullPath, reason);
    return load;
}

// Owns a file descriptor for the length of one load.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A pipe or a device may never deliver an end of file, so anything but a regular file is
// turned away before a single byte is read.
QString nonRegularReason(mode_t mode) {
    if (S_ISDIR(mode))
        return systemReason(EISDIR);
    return QStringLiteral("not a regular file");
}

// Reads the rest of the file; false with errno set when a read fails.
bool readAll(int fd, QByteArray& bytes) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, got);
    }
}

} // namespace

QString DecodeWordListBytes(const QByteArray& bytes) {
    // Stateless: a sequence cut off by the end of the file counts as invalid too.
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

QStringList SplitWordListText(QStringView text) {
    QStringList entries;
    ForEachWordListLine(text, [&entries](QStringView line) { entries.append(line.toString()); });
    return entries;
}

WordListText LoadWordListText(const QString& path) {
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

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(status.st_size));
    if (!readAll(fd.get(), bytes))
        return failure(fullPath, systemReason(errno));

    // Nothing after a NUL is read, so bytes past it cannot change how the text decodes.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);

    WordListText load;
    load.ok = true;
    load.text = DecodeWordListBytes(bytes);
    return load;
}

WordListLoad LoadWordListFile(const QString& path) {
    WordListText read = LoadWordListText(path);
    WordListLoad load;
    load.ok = read.ok;
    load.errorText = std::move(read.errorText);
    if (read.ok)
        load.entries = SplitWordListText(read.text);
    return load;
}

QString DefaultWordListPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Allwords.txt");
}

} // namespace lexitile
