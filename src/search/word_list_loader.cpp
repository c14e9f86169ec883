#include "word_list_loader.h"

#include "word_list.h"

#include <malloc.h>
#include <new>
#include <utility>

namespace lexitile {

WordIndexLoad LoadWordIndex(const QString& path, const WordIndexOptions& options) {
    // Reading and decoding take a small part of a build; the stretches follow what a
    // large list costs on each step.
    const ProgressStretch whole(&options.progress, 0.0, 1.0);
    WordIndexLoad load;
    WordListBytes read = ReadWordListFile(path, whole.part(0.0, 0.05));
    if (!read.ok) {
        load.errorText = std::move(read.errorText);
        return load;
    }

    const bool cached = !options.cacheFolder.isEmpty() && read.size >= options.cacheFrom;
    const IndexCache cache(options.cacheFolder);
    ListIdentity identity;
    if (cached) {
        identity = {
            read.size, read.modified,
            HashContent(read.bytes.constData(), static_cast<std::size_t>(read.bytes.size()))};
        if (std::optional<WordIndex> kept = cache.read(read.fullPath, identity)) {
            load.ok = true;
            load.index = std::move(*kept);
            load.fromCache = true;
            whole.tell(1.0);
            return load;
        }
    }

    try {
        QString text = DecodeWordListBytes(std::exchange(read.bytes, {}));
        whole.tell(0.1);
        load.index = WordIndex::fromWordListText(std::move(text), whole.part(0.1, 0.97));
    } catch (const std::bad_alloc&) {
        load.index = WordIndex();
        load.errorText = WordListErrorText(read.fullPath, OutOfMemoryReason(read.size));
        return load;
    }
    if (cached)
        cache.write(read.fullPath, identity, load.index);
    // The text and the builder's buffers are gone; what they held goes back to the system
    // rather than staying with a program that will not need that much again.
    ::malloc_trim(0);
    whole.tell(1.0);
    load.ok = true;
    return load;
}

} // namespace lexitile
