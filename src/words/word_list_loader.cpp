#include "words/word_list_loader.h"

#include "words/folded_entries.h"
#include "words/word_list.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <malloc.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace lexitile {
namespace {

// The kept index for the list at path; nothing when there is none or no memory for it,
// since the list is then indexed afresh, or fails as it does.
std::optional<IndexCache::Kept> keptIndex(const IndexCache& cache, const QString& path) {
    try {
        return cache.open(path);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The kept index the options read ahead for key, or else the one kept now.
std::optional<IndexCache::Kept> keptIndex(const IndexCache& cache, const QString& key,
                                          const WordIndexOptions& options) {
    if (options.readAhead) {
        if (std::optional<IndexCache::Kept> ahead =
                options.readAhead->take(key, options.cacheFolder))
            return ahead;
    }
    return keptIndex(cache, key);
}

// The list file's status as it is now, without opening it.
std::optional<ListFileStatus> statusOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return ListFileStatusOf(status);
}

std::uint32_t stampOf(const ListFileStatus& status) {
    return ListFileStamp(status.changed, status.inode, status.device);
}

// Keeps load's index as the one of the list at listPath, now or, with keepLater, when the
// caller asks.
void keepIndex(WordIndexLoad& load, const WordIndexOptions& options, const QString& listPath,
               const ListIdentity& list) {
    load.keep = [cache = IndexCache(options.cacheFolder), listPath, list, index = load.index] {
        try {
            cache.write(listPath, list, index);
        } catch (const std::bad_alloc&) {
            // Keeping the index only saves later starts the build.
        }
    };
    if (!options.keepLater)
        std::exchange(load.keep, [] {})();
}

} // namespace

void TellOnStandardError(const QString& text) {
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

QString SetAsideSentence(const QString& path, std::int64_t setAside) {
    return (setAside == 1 ? QStringLiteral("1 entry of the word list \"%1\" is longer than %2 "
                                           "characters, which no rack can form, and is left out")
                          : QStringLiteral("%3 entries of the word list \"%1\" are longer than %2 "
                                           "characters, which no rack can form, and are left out"))
        .arg(QFileInfo(path).absoluteFilePath())
        .arg(LongestIndexedEntry)
        .arg(setAside);
}

QString SetAsideText(const QString& path, std::int64_t setAside) {
    return QStringLiteral("lexitile: ") + SetAsideSentence(path, setAside);
}

KeptIndexReadAhead::KeptIndexReadAhead(std::function<Where()> where) {
    try {
        m_thread = std::thread([this, where = std::move(where)] { read(where); });
    } catch (const std::system_error&) {
        // Read when loaded, then.
    }
}

KeptIndexReadAhead::KeptIndexReadAhead(QString listPath, QString cacheFolder)
    : KeptIndexReadAhead([listPath = std::move(listPath), cacheFolder = std::move(cacheFolder)] {
          return Where{listPath, cacheFolder};
      }) {}

KeptIndexReadAhead::~KeptIndexReadAhead() {
    if (m_thread.joinable())
        m_thread.join();
}

void KeptIndexReadAhead::read(const std::function<Where()>& where) {
    try {
        Where found = where();
        m_listPath = std::move(found.listPath);
        m_cacheFolder = std::move(found.cacheFolder);
        if (m_cacheFolder.isEmpty())
            return;
        m_key = KeyListPath(m_listPath);
        if (!m_key.isEmpty())
            m_kept = keptIndex(IndexCache(m_cacheFolder), m_key);
    } catch (const std::bad_alloc&) {
        m_kept.reset();
    }
}

std::optional<IndexCache::Kept> KeptIndexReadAhead::take(const QString& key,
                                                         const QString& cacheFolder) {
    if (m_thread.joinable())
        m_thread.join();
    if (key != m_key || cacheFolder != m_cacheFolder)
        return std::nullopt;
    return std::exchange(m_kept, std::nullopt);
}

namespace {

WordIndexLoad LoadIndexOf(const QString& path, const WordIndexOptions& options);

} // namespace

WordIndexLoad LoadWordIndex(const QString& path, const WordIndexOptions& options) {
    WordIndexLoad load = LoadIndexOf(path, options);
    const std::int64_t setAside = load.index.summary().setAside;
    if (load.ok && setAside > 0 && options.tellSetAside)
        options.tellSetAside(SetAsideText(path, setAside));
    return load;
}

namespace {

WordIndexLoad LoadIndexOf(const QString& path, const WordIndexOptions& options) {
    // Reading and decoding take a small part of a build; the stretches follow what a
    // large list costs on each step.
    const ProgressStretch whole(&options.progress, 0.0, 1.0);
    WordIndexLoad load;
    const IndexCache cache(options.cacheFolder);
    const QString key = options.cacheFolder.isEmpty() ? QString() : KeyListPath(path);
    std::optional<IndexCache::Kept> ready;
    if (!key.isEmpty()) {
        const std::optional<ListFileStatus> now = statusOf(key);
        if (now && now->size >= options.cacheFrom) {
            ready = keptIndex(cache, key, options);
            // The list is the very file the kept index was made from, untouched since: it
            // is not read, nor hashed.
            if (ready && ready->list.sameFileAs(now->size, now->modified, stampOf(*now))) {
                load.ok = true;
                load.index = std::move(ready->index);
                load.fromCache = true;
                whole.tell(1.0);
                return load;
            }
        }
    }
    WordListBytes read = ReadWordListFile(path, whole.part(0.0, 0.05));
    if (!read.ok) {
        load.errorText = std::move(read.errorText);
        return load;
    }

    const bool cached = !key.isEmpty() && read.size >= options.cacheFrom;
    ListIdentity identity;
    try {
        if (cached) {
            identity = {
                read.size, read.modified,
                HashContent(read.bytes.constData(), static_cast<std::size_t>(read.bytes.size())),
                stampOf(read)};
            if (ready && ready->list == identity) {
                load.ok = true;
                load.index = std::move(ready->index);
                load.fromCache = true;
                // The same list in another file (copied with its times, say): kept again
                // under this file's stamp, so that the next start need not read it.
                if (ready->list.stamp != identity.stamp)
                    keepIndex(load, options, key, identity);
                whole.tell(1.0);
                return load;
            }
        }
        ready.reset();
        load.index =
            WordIndex::fromWordListBytes(std::exchange(read.bytes, {}), whole.part(0.05, 0.97));
    } catch (const std::bad_alloc&) {
        load.index = WordIndex();
        load.errorText = WordListErrorText(read.fullPath, OutOfMemoryReason(read.size));
        return load;
    }
    // Keeping the index is only a saving for later starts: a write that runs out of
    // memory leaves the load as good as it is.
    if (cached)
        keepIndex(load, options, key, identity);
    // The text and the builder's buffers are gone; what they held goes back to the system
    // rather than staying with a program that will not need that much again.
    if (options.giveBackMemory)
        ::malloc_trim(0);
    whole.tell(1.0);
    load.ok = true;
    return load;
}

} // namespace
} // namespace lexitile
