#pragma once
// The word list's index kept in a file of the user's cache folder, so that a start-up
// reads a ready index instead of building it. A file is used only for the very list it was
// made from, and only when it holds exactly such an index as the builder lays out; any
// other file is left for a new one to replace.

#include "words/word_index.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lexitile {

// A 64-bit hash of size bytes at data, quick enough to run over a whole list at start-up:
// XXH3's, from the system's xxHash library. It guards against accident, not against
// intent. Its values are part of the index file and of its name.
std::uint64_t HashBytes(const void* data, std::size_t size);
// The hash a file keeps of a list: HashBytes of the HashBytes of each MiB of the bytes, so
// that the pieces are hashed side by side.
std::uint64_t HashContent(const void* data, std::size_t size);
// The hash it keeps of its index: the same, of each 256 KiB.
std::uint64_t HashIndexContent(const void* data, std::size_t size);

// What ties an index file to one version of one list: its size, times and content, and
// a stamp of the file it was read from.
struct ListIdentity {
    qint64 size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970
    std::uint64_t contentHash = 0;
    std::uint32_t stamp = 0; // ListFileStamp of the file read, 0 for none
    // The same version of the list: size, modification time and content.
    bool operator==(const ListIdentity& other) const {
        return size == other.size && modified == other.modified && contentHash == other.contentHash;
    }
    // Read from the very file that is there now, unchanged since: the file's size and
    // modification time are the same, and so are its inode, device and status change
    // time, which the system moves at every write and every change of the times, and
    // which no program can set back. The list then need not be read to know it.
    bool sameFileAs(qint64 fileSize, std::int64_t fileModified, std::uint32_t fileStamp) const {
        return stamp != 0 && stamp == fileStamp && size == fileSize && modified == fileModified;
    }
};
// A stamp of a file's status change time (nanoseconds since 1970), inode and device;
// never 0.
std::uint32_t ListFileStamp(std::int64_t changed, std::uint64_t inode, std::uint64_t device);

// The layout of an index file: this header, then the index from IndexFileIndexOffset on,
// as WordIndex::storedBytes() gives it, then the list's path (listPathBytes bytes of
// UTF-8) to the end of the file. Every field is checked before the index is looked at.
struct IndexFileHeader {
    char magic[8];           // IndexFileMagic
    std::uint32_t byteOrder; // IndexFileByteOrder as the machine that wrote it stores it
    std::uint32_t version;   // IndexFileVersion
    std::uint32_t setAside;  // the list's entries too long to index (Summary::setAside)
    std::uint32_t flags;     // IndexFileHoldsSpace, or 0
    std::uint64_t listSize;  // the list's ListIdentity
    std::int64_t listModified;
    std::uint64_t listHash;
    std::uint64_t indexBytes; // the stored index's size
    // The index's WordIndex::Summary:
    std::int64_t entryCount;
    std::uint64_t longestEntry;
    std::uint64_t indexHash;     // HashIndexContent of the stored index
    std::uint32_t listPathBytes; // the path that follows the index
    std::uint32_t listStamp;     // the list's ListIdentity::stamp
    std::uint64_t headerHash;    // IndexFileHeaderHash
};
static_assert(sizeof(IndexFileHeader) == 96);
inline constexpr char IndexFileMagic[8] = {'L', 'X', 'T', 'I', 'N', 'D', 'E', 'X'};
inline constexpr std::uint32_t IndexFileByteOrder = 0x01020304u;
// 2: the hashes are XXH3's. 3: the list's path follows the nodes, and the header keeps
// the list file's stamp. 4: a minimal automaton in place of the prefix tree. 5: the
// automaton's records as the walk reads them. 6: chains of one-letter states, a table of
// where each piece's records begin, and the entries set aside. 7: chains and tails of any
// units.
inline constexpr std::uint32_t IndexFileVersion = 7;
inline constexpr std::uint32_t IndexFileHoldsSpace = 1u;
inline constexpr std::size_t IndexFileIndexOffset = 96;
static_assert(IndexFileIndexOffset == sizeof(IndexFileHeader));

// The most the kept index files take in all, and so the largest one kept: the default
// list's takes under 2 MiB, while a list of tens of megabytes of unrelated words would
// take hundreds.
inline constexpr std::size_t MaxKeptIndexBytes = std::size_t{128} << 20;
// The most index files kept: those of the lists used last.
inline constexpr std::size_t MaxKeptIndexes = 4;
// The longest list path kept in a file.
inline constexpr std::size_t MaxIndexFileListPathBytes = 4096;

// HashBytes of every byte of header before its headerHash.
std::uint64_t IndexFileHeaderHash(const IndexFileHeader& header);

// "lexitile" in the user's cache folder ($XDG_CACHE_HOME, ~/.cache when unset).
QString DefaultIndexCacheFolder();

// A list's path as its index is kept under: the file it names once links are resolved,
// so that a list reached by two paths has one index. Empty when there is no such file.
QString KeyListPath(const QString& path);

// The index files of one cache folder. Each names its list, so that the folder keeps the
// files of at most MaxKeptIndexes lists, those used last, in at most maxKeptBytes, and none
// of a list that is gone.
class IndexCache {
public:
    explicit IndexCache(QString folder, std::size_t maxKeptBytes = MaxKeptIndexBytes)
        : m_folder(std::move(folder)), m_maxKeptBytes(maxKeptBytes) {}

    // The file that keeps the index of the list at listPath (a path as KeyListPath gives).
    QString filePathFor(const QString& listPath) const;

    // The index kept for the list at listPath, read from its file into memory of its own
    // and used there (its bytes are hashed, its header checked: see
    // WordIndex::fromStoredPieces), and the version of the list it was made from. Nothing
    // when there is none, or the file is damaged, truncated, foreign or another list's.
    // Whatever happens to the file afterwards, even while it is read, the index stays as it
    // was read. Needs no byte of the list, so it may run while the list is read. The file
    // counts as used now.
    struct Kept {
        ListIdentity list;
        WordIndex index;
    };
    std::optional<Kept> open(const QString& listPath) const;
    // The same from the file open at fd, which stays open: the kept file once found, or
    // one that lies in no folder.
    std::optional<Kept> readFile(int fd, const QString& listPath) const;
    // The index kept for the list at listPath; nothing when there is none, or the file is
    // damaged, truncated, foreign or made from another version of the list.
    std::optional<WordIndex> read(const QString& listPath, const ListIdentity& list) const;
    // Keeps index as the one of the list at listPath, then tidies the folder (see the
    // class). The file is written unnamed and then put in place whole, so a reader never
    // sees half of it and a write cut short leaves nothing behind. False when the folder
    // cannot be made or written, or the file would take more than maxKeptBytes (a file
    // kept for the list before then goes); the caller goes on without a cache.
    bool write(const QString& listPath, const ListIdentity& list, const WordIndex& index) const;

private:
    bool writeFile(const QString& listPath, const ListIdentity& list, const WordIndex& index) const;
    void tidy(const QString& keptFile) const;

    QString m_folder;
    std::size_t m_maxKeptBytes;
};

} // namespace lexitile
