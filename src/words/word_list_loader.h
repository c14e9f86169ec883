#pragma once
// Loading the word list the way both programs do at start-up: read the file, then read
// the index kept for it in the cache folder, or build one and keep it there.

#include "words/index_cache.h"
#include "words/progress.h"
#include "words/word_index.h"

#include <QString>

#include <functional>
#include <optional>
#include <thread>

namespace lexitile {

// The index kept for a list, read ahead on a thread of its own while a program starts up,
// for LoadWordIndex to take (WordIndexOptions::readAhead) when it loads that very list
// from that cache folder; a load of another list reads as if there were none.
class KeptIndexReadAhead {
public:
    struct Where {
        QString listPath;
        QString cacheFolder;
    };
    // Reads for the list and folder that where() tells, on the thread it starts: what it
    // takes to find them is read ahead too.
    explicit KeptIndexReadAhead(std::function<Where()> where);
    KeptIndexReadAhead(QString listPath, QString cacheFolder);
    ~KeptIndexReadAhead();
    KeptIndexReadAhead(const KeptIndexReadAhead&) = delete;
    KeptIndexReadAhead& operator=(const KeptIndexReadAhead&) = delete;

    // Once the read is done: what it found for key (a path as KeyListPath gives) in
    // cacheFolder, once; nothing when it read another list's, another folder's or none.
    std::optional<IndexCache::Kept> take(const QString& key, const QString& cacheFolder);

private:
    void read(const std::function<Where()>& where);

    QString m_listPath;
    QString m_cacheFolder;
    QString m_key; // the list's KeyListPath, once read
    std::optional<IndexCache::Kept> m_kept;
    std::thread m_thread;
};

// Writes text and a line end to standard error.
void TellOnStandardError(const QString& text);
// What is told of the entries of the list at path that were set aside, too long for any
// rack to form (Summary::setAside of them): the sentence, as the window shows it, and the
// line on standard error, which names the program.
QString SetAsideSentence(const QString& path, std::int64_t setAside);
QString SetAsideText(const QString& path, std::int64_t setAside);

struct WordIndexOptions {
    ProgressReport progress;                         // hears how far the load has come
    QString cacheFolder = DefaultIndexCacheFolder(); // empty: build every time, keep nothing
    // Shorter lists are built in less time than a kept index takes to check, and leave no
    // file behind.
    qint64 cacheFrom = qint64{256} << 10;
    // The index is kept only when the caller calls WordIndexLoad::keep, once its answer
    // is out: writing the file is a good part of a first start.
    bool keepLater = false;
    // Memory the build used and let go goes back to the system at once, rather than
    // staying with a program that will not need that much again. A program that ends
    // once its answer is out leaves that to its end.
    bool giveBackMemory = true;
    // A kept index read ahead, taken in place of reading it now when it is the list's.
    KeptIndexReadAhead* readAhead = nullptr;
    // Hears, once a load, what the list's entries too long for any rack were (see
    // SetAsideText): by default it is told on standard error.
    std::function<void(const QString&)> tellSetAside = TellOnStandardError;
};

struct WordIndexLoad {
    bool ok = false;
    WordIndex index;   // an empty list when !ok, so that every search finds nothing
    QString errorText; // names the full path and the reason when !ok (see ReadWordListFile)
    bool fromCache = false;
    // With WordIndexOptions::keepLater: keeps the index in the cache folder, or does
    // nothing when there is nothing to keep. Safe to call from another thread, once.
    std::function<void()> keep = [] {};
};

// Loads the list at path into an index. The file is read as ReadWordListFile reads it and
// fails as it does; running out of memory while indexing fails the same way. A cache
// folder that is missing, read-only or full only costs the build.
WordIndexLoad LoadWordIndex(const QString& path, const WordIndexOptions& options = {});

} // namespace lexitile
