#include "words/word_list_loader.h"

#include "words/word_list.h"

#include <QFileInfo>

#include <future>
#include <malloc.h>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace lexitile {
namespace {

// What the check of the kept index found, once it is done; nothing when it ran out of
// memory too, since the list is then indexed afresh, or fails as it does.
std::optional<IndexCache::Kept> keptIndex(std::future<std::optional<IndexCache::Kept>>& kept) {
    if (!kept.valid())
        return std::nullopt;
    try {
        return kept.get();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

} // namespace

WordIndexLoad LoadWordIndex(const QString& path, const WordIndexOptions& options) {
    // Reading and decoding take a small part of a build; the stretches follow what a
    // large list costs on each step.
    const ProgressStretch whole(&options.progress, 0.0, 1.0);
    WordIndexLoad load;
    // The kept index is read and checked while the list is read: the two take about
    // as long, and only comparing the list with it needs both.
    const IndexCache cache(options.cacheFolder);
    const QString key = options.cacheFolder.isEmpty() ? QString() : KeyListPath(path);
    std::future<std::optional<IndexCache::Kept>> kept;
    if (!key.isEmpty() && QFileInfo(key).size() >= options.cacheFrom) {
        const auto open = [&cache, &key] { return cache.open(key); };
        try {
            kept = std::async(std::launch::async, open);
        } catch (const std::system_error&) {
            kept = std::async(std::launch::deferred, open); // no thread to be had
        } catch (const std::bad_alloc&) {
        }
    }
    WordListBytes read = ReadWordListFile(path, whole.part(0.0, 0.05));
    std::optional<IndexCache::Kept> ready = keptIndex(kept);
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
                HashContent(read.bytes.constData(), static_cast<std::size_t>(read.bytes.size()))};
            if (ready && ready->list == identity) {
                load.ok = true;
                load.index = std::move(ready->index);
                load.fromCache = true;
                whole.tell(1.0);
                return load;
            }
        }
        ready.reset();
        QString text = DecodeWordListBytes(std::exchange(read.bytes, {}));
        whole.tell(0.1);
        load.index = WordIndex::fromWordListText(std::move(text), whole.part(0.1, 0.97));
    } catch (const std::bad_alloc&) {
        load.index = WordIndex();
        load.errorText = WordListErrorText(read.fullPath, OutOfMemoryReason(read.size));
        return load;
    }
    // Keeping the index is only a saving for later starts: a write that runs out of
    // memory leaves the load as good as it is.
    if (cached)
        cache.write(key, identity, load.index);
    // The text and the builder's buffers are gone; what they held goes back to the system
    // rather than staying with a program that will not need that much again.
    ::malloc_trim(0);
    whole.tell(1.0);
    load.ok = true;
    return load;
}

} // namespace lexitile
