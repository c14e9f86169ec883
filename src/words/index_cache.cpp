#include "words/index_cache.h"

#include "words/file_descriptor.h"
#include "words/parallel_parts.h"
#include "words/user_folders.h"

#include <QDir>
#include <QFile>

#include <xxhash.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lexitile {
namespace {

using Header = IndexFileHeader;
constexpr std::size_t NodesOffset = IndexFileNodesOffset;

// A mapped file, unmapped when the last index over it goes.
class Mapping {
public:
    Mapping(void* address, std::size_t size) : m_address(address), m_size(size) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { ::munmap(m_address, m_size); }
    const unsigned char* bytes() const { return static_cast<const unsigned char*>(m_address); }

private:
    void* m_address;
    std::size_t m_size;
};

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

bool readHeader(int fd, Header& header) {
    std::size_t got = 0;
    auto* p = reinterpret_cast<char*>(&header);
    while (got < sizeof header) {
        const ssize_t n = ::pread(fd, p + got, sizeof header - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool headerFits(const Header& header, qint64 fileSize) {
    if (std::memcmp(header.magic, IndexFileMagic, sizeof IndexFileMagic) != 0 ||
        header.byteOrder != IndexFileByteOrder || header.version != IndexFileVersion ||
        header.nodeBytes != WordIndex::StoredNodeBytes ||
        header.headerHash != IndexFileHeaderHash(header) ||
        (header.flags & ~IndexFileHoldsSpace) != 0 || header.listSize > (std::uint64_t{1} << 62))
        return false;
    // Checked before multiplying, so that no count can wrap the size around.
    const std::uint64_t maxNodes =
        static_cast<std::uint64_t>(fileSize) / WordIndex::StoredNodeBytes;
    return header.nodeCount >= 1 && header.nodeCount <= maxNodes &&
           static_cast<std::uint64_t>(fileSize) ==
               NodesOffset + header.nodeCount * WordIndex::StoredNodeBytes &&
           header.longestEntry <= 0xFFFFFFFFull;
}

} // namespace

std::uint64_t HashBytes(const void* data, std::size_t size) {
    return XXH3_64bits(data, size);
}

std::uint64_t ListFileStamp(std::int64_t changed, std::uint64_t inode, std::uint64_t device) {
    const std::uint64_t fields[] = {static_cast<std::uint64_t>(changed), inode, device};
    const std::uint64_t stamp = HashBytes(fields, sizeof fields);
    return stamp != 0 ? stamp : 1;
}

std::uint64_t IndexFileHeaderHash(const IndexFileHeader& header) {
    return HashBytes(&header, offsetof(IndexFileHeader, headerHash));
}

std::uint64_t HashContent(const void* data, std::size_t size) {
    constexpr std::size_t Piece = std::size_t{1} << 20;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<std::uint64_t> pieces((size + Piece - 1) / Piece);
    RunInParts(pieces.size(), 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p)
            pieces[p] = HashBytes(bytes + p * Piece, std::min(Piece, size - p * Piece));
    });
    return HashBytes(pieces.data(), pieces.size() * sizeof(std::uint64_t));
}

QString DefaultIndexCacheFolder() {
    return UserCacheFolder() + QStringLiteral("/lexitile");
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
    const QByteArray file = QFile::encodeName(filePathFor(listPath));
    // Non-blocking and no further than a regular file: a pipe planted there cannot hang.
    const FileDescriptor fd(::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    Header header{};
    if (static_cast<std::uint64_t>(status.st_size) < NodesOffset || !readHeader(fd.get(), header) ||
        !headerFits(header, status.st_size))
        return std::nullopt;

    const auto size = static_cast<std::size_t>(status.st_size);
    // Every page is read by the checks below at once, so they are fetched in one go.
    void* const address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
    if (address == MAP_FAILED)
        return std::nullopt;
    const auto mapping = std::make_shared<const Mapping>(address, size);
    const unsigned char* const nodes = mapping->bytes() + NodesOffset;
    const std::size_t nodeBytes = size - NodesOffset;
    if (HashContent(nodes, nodeBytes) != header.nodesHash)
        return std::nullopt;
    WordIndex::Summary summary;
    summary.nodeCount = header.nodeCount;
    summary.entryCount = header.entryCount;
    summary.longestEntry = static_cast<std::uint32_t>(header.longestEntry);
    summary.holdsSpace = (header.flags & IndexFileHoldsSpace) != 0;
    std::optional<WordIndex> index = WordIndex::fromStoredNodes(
        {reinterpret_cast<const std::byte*>(nodes), nodeBytes}, summary, mapping);
    if (!index)
        return std::nullopt;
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
    const std::span<const std::byte> nodes = index.nodeBytes();
    if (nodes.size() > m_maxKeptBytes) {
        // Too large to keep in a cache folder: such a list is built at every start, and a
        // file kept for an earlier, smaller version of it goes.
        QFile::remove(filePathFor(listPath));
        return false;
    }
    if (!QDir().mkpath(m_folder))
        return false;
    const WordIndex::Summary summary = index.summary();
    Header header{};
    std::memcpy(header.magic, IndexFileMagic, sizeof IndexFileMagic);
    header.byteOrder = IndexFileByteOrder;
    header.version = IndexFileVersion;
    header.nodeBytes = WordIndex::StoredNodeBytes;
    header.flags = summary.holdsSpace ? IndexFileHoldsSpace : 0u;
    header.listSize = static_cast<std::uint64_t>(list.size);
    header.listModified = list.modified;
    header.listHash = list.contentHash;
    header.nodeCount = summary.nodeCount;
    header.entryCount = summary.entryCount;
    header.longestEntry = summary.longestEntry;
    header.nodesHash = HashContent(nodes.data(), nodes.size());
    header.listStamp = list.stamp;
    header.headerHash = IndexFileHeaderHash(header);
    const std::array<char, NodesOffset - sizeof(Header)> padding{};

    const QString finalPath = filePathFor(listPath);
    QByteArray temporary = QFile::encodeName(finalPath + QStringLiteral(".XXXXXX"));
    const FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    const bool written = writeAll(fd.get(), &header, sizeof header) &&
                         writeAll(fd.get(), padding.data(), padding.size()) &&
                         writeAll(fd.get(), nodes.data(), nodes.size());
    if (!written ||
        ::rename(temporary.constData(), QFile::encodeName(finalPath).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace lexitile
