#include "words/index_cache.h"

#include "words/file_descriptor.h"
#include "words/fresh_memory.h"
#include "words/parallel_parts.h"
#include "words/user_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lexitile {
namespace {

using Header = IndexFileHeader;
constexpr std::size_t IndexOffset = IndexFileIndexOffset;

// A temporary file left by a write that was cut short, once no write can still be going
// on in it: a write takes seconds.
constexpr qint64 StaleTemporarySeconds = 600;

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads size bytes from offset on; false when the file ends sooner or a read fails.
bool readAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<char*>(data);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, p + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// A header that claims more index than a file of the cache may hold, or than the list
// could have made, is refused before the index is read.
bool headerFits(const Header& header, qint64 fileSize, std::size_t maxKeptBytes) {
    if (std::memcmp(header.magic, IndexFileMagic, sizeof IndexFileMagic) != 0 ||
        header.byteOrder != IndexFileByteOrder || header.version != IndexFileVersion ||
        header.setAside > header.listSize || header.headerHash != IndexFileHeaderHash(header) ||
        (header.flags & ~IndexFileHoldsSpace) != 0 || header.listSize > (std::uint64_t{1} << 62) ||
        header.listPathBytes > MaxIndexFileListPathBytes)
        return false;
    // Checked before adding, so that no size can wrap the sum around.
    return header.indexBytes >= 1 && header.indexBytes <= static_cast<std::uint64_t>(fileSize) &&
           static_cast<std::uint64_t>(fileSize) ==
               IndexOffset + header.indexBytes + header.listPathBytes &&
           header.longestEntry <= 0xFFFFFFFFull &&
           // Every entry takes a line of the list: no more entries than its bytes, so
           // that nothing sized by the words can be larger than the list itself.
           header.entryCount >= 0 &&
           static_cast<std::uint64_t>(header.entryCount) <= header.listSize &&
           static_cast<std::uint64_t>(fileSize) <= maxKeptBytes &&
           header.indexBytes <= WordIndex::storedBytesBound(header.listSize);
}

// The header of an index file and the path of its list, once they are found to fit the
// file; nothing else of it has been read.
struct IndexFile {
    Header header{};
    QByteArray listPath;
};

// Non-blocking and no further than a regular file: a pipe planted there cannot hang.
bool readIndexFileHead(int fd, IndexFile& file, std::size_t maxKeptBytes) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) < IndexOffset ||
        !readAt(fd, &file.header, sizeof file.header, 0) ||
        !headerFits(file.header, status.st_size, maxKeptBytes))
        return false;
    file.listPath.resize(file.header.listPathBytes);
    return readAt(fd, file.listPath.data(), file.header.listPathBytes,
                  IndexOffset + file.header.indexBytes);
}

FileDescriptor openForReading(const QString& path) {
    return FileDescriptor(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

// The index file's own name, and the names its temporary files take.
const QRegularExpression& indexFileName() {
    static const QRegularExpression name(QStringLiteral("^words-[0-9a-f]{16}\\.index$"));
    return name;
}
const QRegularExpression& temporaryFileName() {
    static const QRegularExpression name(
        QStringLiteral("^words-[0-9a-f]{16}\\.index\\.[A-Za-z0-9]{6}$"));
    return name;
}

// A name for a temporary file beside path, as mkstemp makes them.
QByteArray temporaryName(const QString& path) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QFile::encodeName(path) + '.';
    for (int i = 0; i < 6; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int{sizeof Letters} - 1)];
    return name;
}

// Gives the complete unnamed file open at fd a temporary name beside path; false when it
// cannot be named (no /proc to name it through, say).
bool nameUnnamed(int fd, const QString& path, QByteArray& temporary) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = temporaryName(path);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    temporary.clear();
    return false;
}

// Writes the file's bytes to a new file at path, which is put in place whole. The bytes go
// to an unnamed file, given a name only once complete, so that a write cut short by a kill
// leaves nothing; where the file system has no unnamed files, or one cannot be named, to
// a named temporary file, which tidying removes once it is stale. Either is the user's
// alone (0600), as mkostemp makes its files.
template <typename WriteBytes>
bool writeInPlace(const QString& folder, const QString& path, WriteBytes&& writeBytes) {
    QByteArray temporary;
    {
        const FileDescriptor unnamed(
            ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (unnamed.get() >= 0 &&
            (!writeBytes(unnamed.get()) || !nameUnnamed(unnamed.get(), path, temporary)))
            temporary.clear();
    }
    if (temporary.isEmpty()) {
        temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
        const FileDescriptor named(::mkostemp(temporary.data(), O_CLOEXEC));
        if (named.get() < 0)
            return false;
        if (!writeBytes(named.get())) {
            ::unlink(temporary.constData());
            return false;
        }
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace

std::uint64_t HashBytes(const void* data, std::size_t size) {
    return XXH3_64bits(data, size);
}

std::uint32_t ListFileStamp(std::int64_t changed, std::uint64_t inode, std::uint64_t device) {
    const std::uint64_t fields[] = {static_cast<std::uint64_t>(changed), inode, device};
    const std::uint64_t hash = HashBytes(fields, sizeof fields);
    const auto stamp = static_cast<std::uint32_t>(hash ^ hash >> 32);
    return stamp != 0 ? stamp : 1;
}

std::uint64_t IndexFileHeaderHash(const IndexFileHeader& header) {
    return HashBytes(&header, offsetof(IndexFileHeader, headerHash));
}

namespace {

// The hash of the size bytes at data: that of the hashes of its pieces of pieceBytes,
// side by side when there are megabytes of them (a hash takes a thread's start-up time
// for each megabyte or so).
std::uint64_t HashInPieces(const unsigned char* data, std::size_t size, std::size_t pieceBytes) {
    constexpr std::size_t SideBySideFrom = std::size_t{8} << 20;
    std::vector<std::uint64_t> pieces((size + pieceBytes - 1) / pieceBytes);
    const auto hashPiece = [&](std::size_t p) {
        pieces[p] = HashBytes(data + p * pieceBytes, std::min(pieceBytes, size - p * pieceBytes));
    };
    if (size < SideBySideFrom) {
        for (std::size_t p = 0; p < pieces.size(); ++p)
            hashPiece(p);
    } else {
        RunPiecesSideBySide(pieces.size(), hashPiece);
    }
    return HashBytes(pieces.data(), pieces.size() * sizeof(std::uint64_t));
}

// A list's pieces, and an index's: an index's are those it is read and checked in.
constexpr std::size_t ListHashPiece = std::size_t{1} << 20;
constexpr std::size_t IndexHashPiece = WordIndex::StoredPieceBytes;

} // namespace

std::uint64_t HashContent(const void* data, std::size_t size) {
    return HashInPieces(static_cast<const unsigned char*>(data), size, ListHashPiece);
}

std::uint64_t HashIndexContent(const void* data, std::size_t size) {
    return HashInPieces(static_cast<const unsigned char*>(data), size, IndexHashPiece);
}

QString DefaultIndexCacheFolder() {
    return UserCacheFolder() + QStringLiteral("/lexitile");
}

QString KeyListPath(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

QString IndexCache::filePathFor(const QString& listPath) const {
    const QByteArray path = listPath.toUtf8();
    return m_folder + QStringLiteral("/words-%1.index")
                          .arg(HashBytes(path.constData(), static_cast<std::size_t>(path.size())),
                               16, 16, QLatin1Char('0'));
}

std::optional<IndexCache::Kept> IndexCache::open(const QString& listPath) const {
    if (m_folder.isEmpty())
        return std::nullopt;
    const FileDescriptor fd = openForReading(filePathFor(listPath));
    return readFile(fd.get(), listPath);
}

std::optional<IndexCache::Kept> IndexCache::readFile(int fd, const QString& listPath) const {
    IndexFile file;
    if (!readIndexFileHead(fd, file, m_maxKeptBytes) || file.listPath != listPath.toUtf8())
        return std::nullopt;
    const Header& header = file.header;
    const std::size_t indexBytes = header.indexBytes;
    // The index is read into memory of the program's own, and used there: a file in the
    // cache folder may be cut short, rewritten or replaced by another process at any time,
    // which a mapping of it would pass on to the search. Its pages are put in place by the
    // reads side by side, not all at once beforehand: that would hold the process's
    // memory map for a millisecond, and the thread starting the program up would wait for
    // it at its next mapping.
    std::unique_ptr<FreshMemory> stored = FreshMemory::take(indexBytes, false);
    if (!stored)
        return std::nullopt;
    auto* const into = static_cast<unsigned char*>(stored->data());
    WordIndex::Summary summary;
    summary.entryCount = header.entryCount;
    summary.longestEntry = static_cast<std::uint32_t>(header.longestEntry);
    summary.holdsSpace = (header.flags & IndexFileHoldsSpace) != 0;
    summary.setAside = header.setAside;
    // Each piece is hashed as it is read, and its records checked as soon as the pieces
    // they take are in, side by side.
    std::vector<std::uint64_t> pieces((indexBytes + IndexHashPiece - 1) / IndexHashPiece);
    std::optional<WordIndex> index =
        WordIndex::fromStoredPieces(std::move(stored), indexBytes, summary,
                                    [fd, into, &pieces](std::size_t offset, std::size_t bytes) {
                                        if (!readAt(fd, into + offset, bytes, IndexOffset + offset))
                                            return false;
                                        pieces[offset / IndexHashPiece] =
                                            HashBytes(into + offset, bytes);
                                        return true;
                                    });
    if (index &&
        HashBytes(pieces.data(), pieces.size() * sizeof(std::uint64_t)) != header.indexHash)
        return std::nullopt;
    if (!index)
        return std::nullopt;
    // Its time tells the tidying of the folder which lists were used last.
    ::futimens(fd, nullptr);
    return Kept{{static_cast<qint64>(header.listSize), header.listModified, header.listHash,
                 header.listStamp},
                std::move(*index)};
}

std::optional<WordIndex> IndexCache::read(const QString& listPath, const ListIdentity& list) const {
    std::optional<Kept> kept = open(listPath);
    if (!kept || kept->list != list)
        return std::nullopt;
    return std::move(kept->index);
}

bool IndexCache::write(const QString& listPath, const ListIdentity& list,
                       const WordIndex& index) const {
    if (m_folder.isEmpty())
        return false;
    // Keeping an index only saves later starts the build: running out of memory for it
    // costs nothing more.
    try {
        if (!writeFile(listPath, list, index))
            return false;
        tidy(filePathFor(listPath));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool IndexCache::writeFile(const QString& listPath, const ListIdentity& list,
                           const WordIndex& index) const {
    const std::span<const std::byte> stored = index.storedBytes();
    const QByteArray path = listPath.toUtf8();
    const QString finalPath = filePathFor(listPath);
    if (IndexOffset + stored.size() + static_cast<std::size_t>(path.size()) > m_maxKeptBytes ||
        static_cast<std::size_t>(path.size()) > MaxIndexFileListPathBytes) {
        // Too large to keep in a cache folder: such a list is built at every start, and a file kept
        // for an earlier version of it goes.
        QFile::remove(finalPath);
        return false;
    }
    // A file larger than the process may write (ulimit -f) would be cut short, and the
    // program ended by SIGXFSZ unless it ignores the signal: such an index is not kept.
    rlimit fileSize{};
    if (::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != RLIM_INFINITY &&
        IndexOffset + stored.size() + static_cast<std::size_t>(path.size()) > fileSize.rlim_cur)
        return false;
    if (!MakeUserFolder(m_folder))
        return false;
    const WordIndex::Summary summary = index.summary();
    Header header{};
    std::memcpy(header.magic, IndexFileMagic, sizeof IndexFileMagic);
    header.byteOrder = IndexFileByteOrder;
    header.version = IndexFileVersion;
    header.flags = summary.holdsSpace ? IndexFileHoldsSpace : 0u;
    header.setAside = static_cast<std::uint32_t>(
        std::min<std::int64_t>(summary.setAside, std::numeric_limits<std::uint32_t>::max()));
    header.listSize = static_cast<std::uint64_t>(list.size);
    header.listModified = list.modified;
    header.listHash = list.contentHash;
    header.indexBytes = stored.size();
    header.entryCount = summary.entryCount;
    header.longestEntry = summary.longestEntry;
    header.indexHash = HashIndexContent(stored.data(), stored.size());
    header.listPathBytes = static_cast<std::uint32_t>(path.size());
    header.listStamp = list.stamp;
    header.headerHash = IndexFileHeaderHash(header);
    return writeInPlace(m_folder, finalPath, [&](int fd) {
        return writeAll(fd, &header, sizeof header) && writeAll(fd, stored.data(), stored.size()) &&
               writeAll(fd, path.constData(), static_cast<std::size_t>(path.size()));
    });
}

void IndexCache::tidy(const QString& keptFile) const {
    struct Candidate {
        QString path;
        QDateTime used;
        qint64 bytes;
    };
    std::vector<Candidate> kept;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries = QDir(m_folder).entryInfoList(
        {QStringLiteral("words-*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString path = entry.filePath();
        if (temporaryFileName().match(name).hasMatch()) {
            if (entry.lastModified().secsTo(now) > StaleTemporarySeconds)
                QFile::remove(path);
            continue;
        }
        if (!indexFileName().match(name).hasMatch())
            continue;
        if (path != keptFile) {
            // A file that is damaged, of another version of the program or another list's
            // name, or kept for a list that is gone, would never be used again.
            IndexFile file;
            const FileDescriptor fd = openForReading(path);
            if (!readIndexFileHead(fd.get(), file, m_maxKeptBytes) ||
                filePathFor(QString::fromUtf8(file.listPath)) != path ||
                !QFileInfo::exists(QString::fromUtf8(file.listPath))) {
                QFile::remove(path);
                continue;
            }
        }
        kept.push_back({path, path == keptFile ? now : entry.lastModified(), entry.size()});
    }
    std::sort(kept.begin(), kept.end(),
              [](const Candidate& a, const Candidate& b) { return a.used > b.used; });
    std::size_t bytes = 0;
    std::size_t files = 0;
    for (const Candidate& file : kept) {
        const auto size = static_cast<std::size_t>(file.bytes);
        if (files == MaxKeptIndexes || bytes + size > m_maxKeptBytes) {
            QFile::remove(file.path);
            continue;
        }
        bytes += size;
        ++files;
    }
}

} // namespace lexitile
