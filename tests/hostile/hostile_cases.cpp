/*
 * Defines named cases that strain the word-list loader and the search: huge, broken or unreadable
 * lists, and racks and key lists far beyond normal play. A list case first has its prepare put the
 * input into a scratch folder, then its run loads it from the same folder. Generated contents come
 * from the same functions in both steps, so run can make them again to know what to expect. Search
 * cases need no input and share a default list that is loaded once per process. Their results are
 * compared with a plain letter-counting search, and every run reports through an Outcome with a
 * summary, problems or a reason for skipping.
 */
#include "hostile_cases.h"

#include "search/search_engine.h"
#include "search/search_key.h"
#include "search/word_lines.h"
#include "words/word_index.h"
#include "words/word_list.h"
#include "words/word_list_loader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <grp.h>
#include <limits>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lexitile::hostile {
namespace {

// The list cases all use this one name, so each needs a scratch folder of its own: a folder, pipe
// or link left by one case would be in the way of the next.
const QString ListName = QStringLiteral("Allwords.txt");

QString listPath(const QDir& scratch) {
    return scratch.filePath(ListName);
}

// Asks the system for the wording at run time, so the expected reason follows the platform and
// locale instead of a text written out here.
QString reasonText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// The list at path loaded as both programs load it, keeping no index.
WordIndexLoad loadList(const QString& path) {
    WordIndexOptions options;
    options.cacheFolder.clear();
    return LoadWordIndex(path, options);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too. qFatal ends the process, so a case is not run on
    // input that could not be written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A small fixed generator, so that every run makes the same files.
class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : m_state(seed) {}
    std::uint32_t next() {
        // Unsigned arithmetic wraps at 2^64, which serves as the generator's modulus. The shift
        // keeps the upper 31 bits, because the low bits of such a generator repeat after short
        // periods.
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33);
    }

private:
    std::uint64_t m_state;
};

// ---- word lists ------------------------------------------------------------------------

constexpr int BigListEntries = 2'000'000;
constexpr int BigEntryLength = 24; // with its line end, 25 bytes: 50 MB in all

// Entry i of the big list: i in base 26, then letters of a generator seeded by i.
QByteArray bigListEntry(int i) {
    // The first five letters are i in base 26 with the lowest digit first, so 27 begins "bbaaa".
    // Five digits tell 26^5 = 11,881,376 numbers apart, more than the two million used, so no two
    // entries are equal. Since the entry depends on i alone, runBigList can make it again.
    QByteArray entry(BigEntryLength, 'a');
    int rest = i;
    for (int d = 0; d < 5; ++d) {
        entry[d] = static_cast<char>('a' + rest % 26);
        rest /= 26;
    }
    Lcg letters(static_cast<std::uint64_t>(i));
    for (int d = 5; d < BigEntryLength; ++d)
        entry[d] = static_cast<char>('a' + letters.next() % 26);
    return entry;
}

void prepareBigList(const QDir& scratch) {
    QFile file(listPath(scratch));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the big list");
    QByteArray chunk;
    for (int i = 0; i < BigListEntries; ++i) {
        chunk += bigListEntry(i);
        chunk += '\n';
        // Writes in pieces of about 1 MiB instead of holding 50 MB: at 25 bytes a line, a piece
        // goes out after 41,944 entries, at 1,048,600 bytes. What is left after the loop goes out
        // together with "cat" and "act", the two extra entries that runBigList counts.
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "cat\nact\n";
    file.write(chunk);
}

QStringList search(const WordIndex& index, const QString& rack, const QStringList& keys,
                   QStringList* messages = nullptr) {
    // With no messages list given, whatever the search reports is dropped.
    return SearchKeys(index, rack, keys, [messages](const QString& m) {
        if (messages)
            messages->append(m);
    });
}

Outcome runBigList(const QDir& scratch) {
    Outcome outcome;
    const WordIndexLoad load = loadList(listPath(scratch));
    // A refusal is a problem here, not a skip: this file is large but in order, so the loader has
    // to take it.
    if (!load.ok)
        return {QStringLiteral("refused"), {load.errorText}, {}};
    const WordIndex& index = load.index;
    const qsizetype expected = BigListEntries + 2;
    if (index.entryCount() != expected)
        outcome.problems
            << QStringLiteral("%1 entries, not %2").arg(index.entryCount()).arg(expected);
    qsizetype lost = 0;
    // Making every entry again and looking it up finds words that were cut, mixed up or dropped,
    // which the entry count alone would not show.
    for (int i = 0; i < BigListEntries; ++i) {
        if (!index.contains(QString::fromLatin1(bigListEntry(i))))
            ++lost;
    }
    if (lost > 0)
        outcome.problems << QStringLiteral("%1 entries lost or changed").arg(lost);
    // Cannot be a generated entry: five leading z's would stand for number 11,881,375, and the
    // last one is 1,999,999.
    if (index.contains(QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzz")))
        outcome.problems << QStringLiteral("a word that is not in the list is found");
    const QStringList found = search(index, QStringLiteral("CAT"), {QStringLiteral("000")});
    // The exact lines in their exact order. The generated entries have 24 letters, so a rack of
    // three tiles can spell only the two words added at the end.
    const QStringList wanted{QStringLiteral("== 000 =="), QStringLiteral("CAT (5)"),
                             QStringLiteral("ACT (5)")};
    if (found != wanted)
        outcome.problems << QStringLiteral("search of CAT gave: ") + found.join(u'|');
    outcome.summary = QStringLiteral("loaded %1 entries, %2 MB index")
                          .arg(index.entryCount())
                          .arg(static_cast<double>(index.memoryBytes()) / 1e6, 0, 'f', 1);
    return outcome;
}

constexpr int LongLineLength = 1 << 20;

QByteArray longLine() {
    QByteArray line(LongLineLength, 'a');
    // Runs through the alphabet again and again, so index 26 is 'a' once more. There is no line
    // end at all, so the loader must also accept a last line without one.
    for (int i = 0; i < LongLineLength; ++i)
        line[i] = static_cast<char>('a' + i % 26);
    return line;
}

Outcome runLongLine(const QDir& scratch) {
    Outcome outcome;
    const WordIndexLoad load = loadList(listPath(scratch));
    if (!load.ok)
        return {QStringLiteral("refused"), {load.errorText}, {}};
    const QString line = QString::fromLatin1(longLine());
    const WordIndex& index = load.index;
    if (index.entryCount() != 1)
        outcome.problems << QStringLiteral("the line did not come back as the one entry");
    // The line less its last character must not be found, which together with the longest length
    // shows that the entry was neither cut nor matched by its beginning alone.
    if (!index.contains(line) || index.contains(line.chopped(1)) ||
        index.longestEntry() != line.size())
        outcome.problems << QStringLiteral("the index does not hold exactly the long line");
    const QStringList keys{QStringLiteral("000"), QStringLiteral("9Z9")};
    const QStringList found = search(index, QStringLiteral("ABCDEFG"), keys);
    // Seven tiles, even with a board letter, are far too few for the one entry, so each key may
    // give its header and nothing else.
    if (found != QStringList{HeaderLine(keys[0]), HeaderLine(keys[1])})
        outcome.problems << QStringLiteral("a search found words: ") + found.join(u'|');
    outcome.summary = QStringLiteral("loaded 1 entry of %1 characters").arg(line.size());
    return outcome;
}

QByteArray junk(bool withNul) {
    // The two kinds have different seeds, so prepare and run must pass the same flag to get the
    // same bytes.
    Lcg bytes(withNul ? 7 : 11);
    QByteArray out(1 << 20, '\0');
    for (char& c : out) {
        const std::uint32_t b = bytes.next() % 256;
        // Without NUL, 1 + b % 255 maps 0 to 1 and 254 to 255, and 255 falls back to 1, so no byte
        // is zero.
        c = static_cast<char>(withNul ? b : 1 + b % 255);
    }
    return out;
}

// The entries as the loader must produce them, split the plain way.
QStringList plainEntries(const QByteArray& fileBytes) {
    // The list ends at the first NUL, so of the junk that contains them only the part before the
    // first one counts. Decoding uses the program's own function; what is worked out independently
    // here is the splitting into lines.
    const qsizetype nul = fileBytes.indexOf('\0');
    QString text = DecodeWordListBytes(nul >= 0 ? fileBytes.first(nul) : fileBytes);
    // The pairs must go first. If single carriage returns were replaced before them, "a\r\nb"
    // would become "a\n\nb" and gain an empty entry.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // "cat\nact\n" splits into three parts, the last one empty, which is no entry. Only one is
    // removed, so a blank line before the end still counts, and an empty text gives no entries.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

Outcome runJunk(const QDir& scratch, bool withNul) {
    Outcome outcome;
    const WordIndexLoad load = loadList(listPath(scratch));
    if (!load.ok)
        return {QStringLiteral("refused"), {load.errorText}, {}};
    const QStringList entries = plainEntries(junk(withNul));
    const WordIndex& index = load.index;
    if (index.entryCount() != entries.size())
        outcome.problems << QStringLiteral("%1 entries, not the %2 lines of the bytes")
                                .arg(index.entryCount())
                                .arg(entries.size());
    // Stops at the first entry not found, since one is enough to fail the case and thousands of
    // equal problems would say no more.
    for (const QString& entry : entries) {
        if (!index.contains(entry)) {
            outcome.problems << QStringLiteral("an entry is not found in the index");
            break;
        }
    }
    // Racks made of the junk's own characters, so that some candidates are entries.
    const QString rack = entries.isEmpty() ? QStringLiteral("AB") : entries.front().left(7);
    const QStringList found = search(index, rack, {QStringLiteral("000"), QStringLiteral("2F3")});
    // Which words a junk rack finds is not predicted; the check is that the search comes through
    // and begins with the first key's header.
    if (found.isEmpty() || found.front() != HeaderLine(QStringLiteral("000")))
        outcome.problems << QStringLiteral("the search of a junk rack went wrong");
    outcome.summary = QStringLiteral("loaded %1 entries, longest %2")
                          .arg(index.entryCount())
                          .arg(index.longestEntry());
    return outcome;
}

// The load must fail, naming the file's full path and the system's reason.
Outcome expectRefusal(const WordIndexLoad& load, const QString& path, const QString& reason) {
    Outcome outcome;
    // For these cases success is the failure. It returns early because there is no message to
    // examine.
    if (load.ok) {
        outcome.summary = QStringLiteral("loaded %1 entries").arg(load.index.entryCount());
        outcome.problems << QStringLiteral("the load succeeded");
        return outcome;
    }
    outcome.summary = QStringLiteral("refused: ") + load.errorText;
    if (!load.errorText.contains(QFileInfo(path).absoluteFilePath()))
        outcome.problems << QStringLiteral("the message does not name the full path");
    if (!load.errorText.contains(reason))
        outcome.problems
            << QStringLiteral("the message does not give the reason \"%1\"").arg(reason);
    // A refused load must not hand over a partly filled index that a caller could go on to search.
    if (load.index.entryCount() != 0)
        outcome.problems << QStringLiteral("a failed load has entries");
    return outcome;
}

Outcome runRefused(const QDir& scratch, int errorNumber) {
    const QString path = listPath(scratch);
    return expectRefusal(loadList(path), path, reasonText(errorNumber));
}

// The reason is not an errno text, because no system call has to fail here. Opening a pipe without
// a writer would block and /dev/zero has no end, so the loader must refuse by the kind of file
// instead of trying to read.
Outcome runRefusedNotRegular(const QDir& scratch) {
    const QString path = listPath(scratch);
    return expectRefusal(loadList(path), path, QStringLiteral("not a regular file"));
}

// Loads the file as the unprivileged user "nobody": root reads any file whatever its
// permissions, so only a child that gave up root shows what a user would see.
Outcome loadAsNobody(const QString& path) {
    constexpr uid_t Nobody = 65534;
    int channel[2];
    // Trouble in setting up the experiment is reported as skipped, since it says nothing about the
    // loader.
    if (::pipe(channel) != 0)
        return {{}, {}, QStringLiteral("no pipe: ") + reasonText(errno)};
    const pid_t child = ::fork();
    if (child < 0)
        return {{}, {}, QStringLiteral("cannot fork: ") + reasonText(errno)};
    if (child == 0) {
        ::close(channel[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The child leaves by _exit throughout, so that it does not run the parent's exit
        // handlers or write out its buffered output a second time.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(3);
        struct stat status {};
        // stat needs access to the folders on the way but no right to read the file, so a failure
        // here points to the path and not to the mode under test.
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            ::_exit(4); // the scratch folder itself is closed to nobody
        const WordIndexLoad load = loadList(path);
        // The report is a first line with "ok" or "failed", then the error text, which may be
        // empty.
        const QByteArray report =
            (load.ok ? QByteArray("ok\n") : QByteArray("failed\n")) + load.errorText.toUtf8();
        const ssize_t written = ::write(channel[1], report.constData(), report.size());
        ::_exit(written == report.size() ? 0 : 5);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[4096];
    // read gives 0 only when every writing end is closed, which is why the parent closes its own
    // copy first. Reading comes before waitpid, so a child with a report larger than the pipe's
    // buffer cannot block while the parent waits for it.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        report.append(buffer, got);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal or unable to deliver its report counts as a problem. Codes 3 and
    // 4 mean the experiment could not be set up, so they become skips.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 5)
        return {
            QStringLiteral("the child ended abnormally"), {QStringLiteral("child crashed")}, {}};
    if (WEXITSTATUS(status) == 3)
        return {{}, {}, QStringLiteral("running as root and cannot become nobody")};
    if (WEXITSTATUS(status) == 4)
        return {{}, {}, QStringLiteral("the scratch folder is closed to nobody")};
    // Only the flag and the message cross the pipe, and the index here stays as it was made. For
    // "failed\n" the line end is at 6, so the message starts at 7.
    WordIndexLoad load;
    load.ok = report.startsWith("ok\n");
    load.errorText = QString::fromUtf8(report.mid(report.indexOf('\n') + 1));
    Outcome outcome = expectRefusal(load, path, reasonText(EACCES));
    outcome.summary += QStringLiteral(" (as nobody: the tests run as root)");
    return outcome;
}

Outcome runUnreadable(const QDir& scratch) {
    const QString path = listPath(scratch);
    // The effective user decides what may be read, so that is the one asked for. An ordinary user
    // can load the file directly without a child.
    if (::geteuid() == 0)
        return loadAsNobody(path);
    return expectRefusal(loadList(path), path, reasonText(EACCES));
}

Outcome runEmpty(const QDir& scratch) {
    Outcome outcome;
    const WordIndexLoad load = loadList(listPath(scratch));
    // An empty file is a valid list without words, unlike the refused cases. The search after it
    // must still give the key's header.
    if (!load.ok || load.index.entryCount() != 0)
        outcome.problems << QStringLiteral("an empty file did not load as an empty list");
    const QStringList found =
        search(load.index, QStringLiteral("RETAINS"), {QStringLiteral("000")});
    if (found != QStringList{QStringLiteral("== 000 ==")})
        outcome.problems << QStringLiteral("the search found words: ") + found.join(u'|');
    outcome.summary = QStringLiteral("loaded 0 entries");
    return outcome;
}

// ---- searches over the default list ---------------------------------------------------

struct DefaultList {
    QStringList entries;
    WordIndex index;
    QStringList words; // the entries in capitals, each once, as candidates would spell them
};

const DefaultList& defaultList() {
    // Loaded at the first call and kept until the process ends, so the search cases share one load
    // and the cases that only read a scratch list don't pay for it.
    static const DefaultList list = [] {
        DefaultList l;
        WordIndexLoad load = loadList(defaultWordListPath());
        if (!load.ok)
            qFatal("%s", qPrintable(load.errorText));
        // Reads the file a second time as raw bytes, because the expected words are split from the
        // text and not taken from the index under test.
        const WordListBytes read = ReadWordListFile(defaultWordListPath());
        l.entries = plainEntries(read.bytes);
        l.index = std::move(load.index);
        QSet<QString> seen;
        for (const QString& entry : l.entries) {
            const QString word = entry.toUpper();
            // Entries that differ only in case, such as "Cat" and "cat", become one candidate. The
            // set finds the repeats while the list keeps the file's order.
            if (!seen.contains(word)) {
                seen.insert(word);
                l.words.append(word);
            }
        }
        return l;
    }();
    return list;
}

using LetterCounts = std::array<int, 26>;

// The words of the list that the rack's tiles spell, with the key's board letter, the
// plain way: by counting letters. Only the first two blanks stand for letters; a third
// stays a space, which no word of the default list holds.
QSet<QString> formableWords(const QString& rack, const QString& key) {
    // Every character of the rack counts as a tile, even one that is neither a letter nor a blank,
    // but only letters and the first two blanks can help to spell a word.
    LetterCounts have{};
    int blanks = 0;
    qsizetype tiles = 0;
    for (const QChar c : rack) {
        ++tiles;
        if (c == u' ')
            ++blanks;
        else if (c >= u'A' && c <= u'Z')
            ++have[c.unicode() - 'A'];
    }
    const int fills = std::min(blanks, 2);
    const bool opening = key == QStringLiteral("000");
    // For "2F3" this gives at most 2 letters before the F and at most 3 after it.
    const int left = key[0].unicode() - '0';
    const int right = key[2].unicode() - '0';
    const QChar board = key[1];

    // skip is the index of the board letter, which costs no tile; -1 means that the whole word
    // comes from the rack.
    const auto spelt = [&](const QString& word, qsizetype skip) {
        LetterCounts need{};
        qsizetype used = 0;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (i == skip)
                continue;
            const QChar c = word[i];
            if (c < u'A' || c > u'Z')
                return false;
            ++need[c.unicode() - 'A'];
            ++used;
        }
        // At least two tiles have to be laid, and no more than the rack holds.
        if (used < 2 || used > tiles)
            return false;
        // Adds up the letters the rack is short of, each of which needs a blank. "RETAIN " spells
        // RETAINS, because only the S is missing and there is one blank to fill in.
        int missing = 0;
        for (int l = 0; l < 26; ++l)
            missing += std::max(0, need[l] - have[l]);
        return missing <= fills;
    };

    QSet<QString> words;
    for (const QString& word : defaultList().words) {
        if (opening) {
            if (spelt(word, -1))
                words.insert(word);
            continue;
        }
        // Tries each place where the board letter occurs. With "2F3", OFFER fits at its first F,
        // with 1 letter before and 3 after, and the four others must come from the rack. One
        // fitting place is enough, hence the break.
        for (qsizetype at = 0; at < word.size(); ++at) {
            if (word[at] == board && at <= left && word.size() - 1 - at <= right &&
                spelt(word, at)) {
                words.insert(word);
                break;
            }
        }
    }
    return words;
}

// Checks the lines one key gave: its header, then word lines with right scores, each
// word once, longer selections before shorter ones, and exactly the words expected.
void checkKeyBlock(const QString& key, const QStringList& lines, const QSet<QString>& expected,
                   QSet<QString>& listed, QStringList& problems) {
    static const QRegularExpression wordLine(QStringLiteral("^(\\S+) \\((\\d+)\\)$"));
    if (lines.isEmpty() || lines.front() != HeaderLine(key)) {
        problems << QStringLiteral("no header line for %1").arg(key);
        return;
    }
    QSet<QString> got;
    // The largest value lets the first word pass, whatever its length.
    qsizetype previousLength = std::numeric_limits<qsizetype>::max();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = wordLine.match(lines[i]);
        if (!match.hasMatch()) {
            problems << QStringLiteral("not a word line: \"%1\"").arg(lines[i]);
            continue;
        }
        const QString word = match.captured(1);
        if (match.captured(2).toInt() != WordScore(word))
            problems << QStringLiteral("wrong score: %1").arg(lines[i]);
        // Within one key, comparing word lengths is the same as comparing tiles laid, because the
        // board letter adds one to every word of a crossing key and nothing for 000.
        if (word.size() > previousLength)
            problems << QStringLiteral("%1 listed after a shorter word").arg(word);
        previousLength = word.size();
        if (listed.contains(word) || got.contains(word))
            problems << QStringLiteral("%1 listed twice").arg(word);
        got.insert(word);
    }
    // A word given under an earlier key is not due again, so those in listed are taken off before
    // anything is called missing. Extra words are compared with the full expectation, as a repeat
    // has already been reported above.
    const QSet<QString> missing = expected - listed - got;
    const QSet<QString> extra = got - expected;
    if (!missing.isEmpty())
        problems << QStringLiteral("%1: %2 words missing, e.g. %3")
                        .arg(key)
                        .arg(missing.size())
                        .arg(*missing.begin());
    if (!extra.isEmpty())
        problems << QStringLiteral("%1: %2 words that do not fit, e.g. %3")
                        .arg(key)
                        .arg(extra.size())
                        .arg(*extra.begin());
    // Passes this key's words on to the next call, so the blocks have to be checked in the order
    // of their keys with the same set.
    listed += got;
}

// Splits a result list into the blocks of its keys, each starting at its header line.
QList<QStringList> keyBlocks(const QStringList& lines) {
    QList<QStringList> blocks;
    for (const QString& line : lines) {
        // Lines before the first header get a block of their own instead of being lost, so they
        // show up as a wrong number of blocks or a missing header.
        if (line.startsWith(QStringLiteral("== ")) || blocks.isEmpty())
            blocks.append(QStringList{});
        blocks.back().append(line);
    }
    return blocks;
}

// A pasted rack of `length` characters: frequent letters first, blanks at `blankAt`.
QString pastedRack(int length, const std::vector<int>& blankAt) {
    static const QString letters = QStringLiteral("ETAOINSHRDLCUMWFGYPBVKJXQZ");
    QString rack;
    // The 26 letters start over in a longer rack, and the blanks then replace letters without
    // making it longer: 20 with blanks at 6 and 13 gives "ETAOIN HRDLCU WFGYPB". Each place in
    // blankAt must lie below length.
    for (int i = 0; i < length; ++i)
        rack += letters[i % letters.size()];
    for (const int at : blankAt)
        rack[at] = u' ';
    return rack;
}

Outcome runLongRack(const QString& rack, const QStringList& keys) {
    Outcome outcome;
    const DefaultList& list = defaultList();
    const QStringList lines = search(list.index, rack, keys);
    const QList<QStringList> blocks = keyBlocks(lines);
    // With the counts unequal, blocks and keys could no longer be paired by their index, so the
    // check ends here.
    if (blocks.size() != keys.size()) {
        outcome.problems
            << QStringLiteral("%1 key blocks for %2 keys").arg(blocks.size()).arg(keys.size());
        return outcome;
    }
    QSet<QString> listed;
    for (qsizetype k = 0; k < keys.size(); ++k)
        checkKeyBlock(keys[k], blocks[k], formableWords(rack, keys[k]), listed, outcome.problems);
    outcome.summary = QStringLiteral("%1 words for a rack of %2 characters with %3 blanks")
                          .arg(listed.size())
                          .arg(rack.size())
                          .arg(rack.count(u' '));
    return outcome;
}

// A thousand key lines: valid keys, repeats, rejected keys and blank lines in turn.
QStringList thousandKeyLines() {
    const QStringList pattern{
        QStringLiteral("2F3"),    QStringLiteral("0T7"), QStringLiteral("000"),
        QStringLiteral("  1A1 "), QStringLiteral("9Z9"), QStringLiteral("2f3"),
        QStringLiteral("3S3"),    QStringLiteral("\t"),  QStringLiteral("0A0"),
        QStringLiteral("7E0"),    QStringLiteral("ABC"), QStringLiteral("9R9")};
    QStringList lines;
    // 1000 is 83 rounds of the twelve lines and four more, so every line of the pattern comes at
    // least 83 times.
    for (int i = 0; i < 1000; ++i)
        lines.append(pattern[i % pattern.size()]);
    return lines;
}

Outcome runThousandKeys() {
    Outcome outcome;
    const QString rack = QStringLiteral("RETAIN ");
    const QStringList lines = thousandKeyLines();
    QStringList messages;
    const QStringList result = search(defaultList().index, rack, lines, &messages);

    QStringList validKeys;
    QStringList expectedMessages;
    for (const QString& line : lines) {
        // Each line is sorted with the program's own trimming and key parser, so this case tests
        // how the search handles many lines and not the parser itself. "  1A1 " is judged as
        // "1A1", and a line with only a tab trims to nothing and should give neither a block nor a
        // message.
        const QString key = TrimControlAndSpace(line);
        int left = 0;
        int right = 0;
        QChar letter;
        if (ParseKey(key, left, right, letter, {}))
            validKeys.append(key);
        else if (!key.isEmpty())
            expectedMessages.append(InvalidKeyMessage(key));
    }
    // Compares the whole lists, so a rejected key must be reported each time it comes and in the
    // order of the lines.
    if (messages != expectedMessages)
        outcome.problems << QStringLiteral("%1 messages, %2 expected")
                                .arg(messages.size())
                                .arg(expectedMessages.size());
    const QList<QStringList> blocks = keyBlocks(result);
    if (blocks.size() != validKeys.size()) {
        outcome.problems << QStringLiteral("%1 key blocks for %2 valid keys")
                                .arg(blocks.size())
                                .arg(validKeys.size());
        return outcome;
    }
    // A key met again lists nothing: its words were listed the first time.
    QHash<QString, QSet<QString>> expectedByKey;
    QSet<QString> listed;
    for (qsizetype k = 0; k < validKeys.size(); ++k) {
        const QString& key = validKeys[k];
        // Working out the words goes through the whole default list, so it is done once for each
        // different key, of which there are at most twelve, and not for all of the thousand lines.
        if (!expectedByKey.contains(key))
            expectedByKey.insert(key, formableWords(rack, key));
        checkKeyBlock(key, blocks[k], expectedByKey.value(key), listed, outcome.problems);
    }
    outcome.summary = QStringLiteral("%1 headers, %2 words, %3 messages")
                          .arg(validKeys.size())
                          .arg(listed.size())
                          .arg(messages.size());
    return outcome;
}

// Stands in as prepare for the search cases, so that a caller can prepare any case without asking
// for its group.
void noInput(const QDir&) {}

std::vector<Case> makeCases() {
    const auto list = [](const char* name, const char* description,
                         std::function<void(const QDir&)> prepare,
                         std::function<Outcome(const QDir&)> run) {
        return Case{QString::fromLatin1(name), QString::fromLatin1(description), Group::WordList,
                    std::move(prepare), std::move(run)};
    };
    const auto rackSearch = [](const char* name, const char* description, QString rack,
                               QStringList keys) {
        // The rack and keys are captured by value, because the case is run long after makeCases
        // has returned.
        return Case{QString::fromLatin1(name), QString::fromLatin1(description), Group::Search,
                    noInput, [rack, keys](const QDir&) { return runLongRack(rack, keys); }};
    };
    const QString f = QStringLiteral("2F3");
    const QString t = QStringLiteral("0T7");
    const QString opening = QStringLiteral("000");

    // Where prepare and run both take a setting, as the junk cases do, the two must agree, since
    // run makes the bytes again instead of keeping them.
    return {
        list("big-list", "50 MB word list, two million entries", prepareBigList, runBigList),
        list(
            "long-line", "one line of 1 MB",
            [](const QDir& s) { writeFile(listPath(s), longLine()); }, runLongLine),
        list(
            "junk", "1 MB of binary junk",
            [](const QDir& s) { writeFile(listPath(s), junk(true)); },
            [](const QDir& s) { return runJunk(s, true); }),
        list(
            "junk-no-nul", "1 MB of binary junk, no NUL",
            [](const QDir& s) { writeFile(listPath(s), junk(false)); },
            [](const QDir& s) { return runJunk(s, false); }),
        list(
            "empty", "empty file", [](const QDir& s) { writeFile(listPath(s), {}); }, runEmpty),
        list(
            "folder", "a folder named Allwords.txt", [](const QDir& s) { s.mkdir(ListName); },
            [](const QDir& s) { return runRefused(s, EISDIR); }),
        list(
            "unreadable", "file without read permission",
            [](const QDir& s) {
                // Written before its mode is cleared, because an ordinary user could not open it
                // for writing afterwards. For the same reason the folder must not hold the file
                // from an earlier prepare.
                writeFile(listPath(s), "cat\nact\n");
                ::chmod(QFile::encodeName(listPath(s)).constData(), 0);
                // Open to other users, so that only the file's own mode keeps them out.
                ::chmod(QFile::encodeName(s.path()).constData(), 0755);
            },
            runUnreadable),
        list(
            "fifo", "a named pipe, no writer",
            [](const QDir& s) { ::mkfifo(QFile::encodeName(listPath(s)).constData(), 0644); },
            runRefusedNotRegular),
        list(
            "device", "a link to /dev/zero",
            [](const QDir& s) { QFile::link(QStringLiteral("/dev/zero"), listPath(s)); },
            runRefusedNotRegular),
        list(
            "dangling-link", "a link to nothing",
            [](const QDir& s) { QFile::link(s.filePath(QStringLiteral("gone")), listPath(s)); },
            [](const QDir& s) { return runRefused(s, ENOENT); }),
        rackSearch("baseline", "7-tile rack, the window's keys", QStringLiteral("RETAINS"),
                   {f, t, opening}),
        rackSearch("rack-20", "pasted rack, 20 chars, 2 blanks", pastedRack(20, {6, 13}),
                   {f, t, opening}),
        rackSearch("rack-40", "pasted rack, 40 chars, 2 blanks, crossing keys",
                   pastedRack(40, {0, 39}), {f, t}),
        rackSearch("rack-60", "pasted rack, 60 chars, 3 blanks, crossing keys",
                   pastedRack(60, {5, 30, 59}), {f, t, QStringLiteral("3S3")}),
        rackSearch("rack-40-000", "pasted rack, 40 chars, 2 blanks, 000", pastedRack(40, {0, 39}),
                   {opening}),
        rackSearch("rack-60-000", "pasted rack, 60 chars, 3 blanks, 000",
                   pastedRack(60, {5, 30, 59}), {opening}),
        Case{QStringLiteral("keys-1000"), QStringLiteral("a thousand key lines"), Group::Search,
             noInput, [](const QDir&) { return runThousandKeys(); }},
    };
}

} // namespace

const std::vector<Case>& cases() {
    // Built at the first call and not changed afterwards, so the pointers that findCase gives out
    // stay valid until the process ends.
    static const std::vector<Case> all = makeCases();
    return all;
}

// The name must match exactly, including case. An unknown name gives null, which the caller has to
// check before using the case.
const Case* findCase(const QString& name) {
    for (const Case& c : cases())
        if (c.name == name)
            return &c;
    return nullptr;
}

QString defaultWordListPath() {
    // The path is fixed when the program is built, so the search cases need the list to be at that
    // place when they run.
    return QStringLiteral(LEXITILE_DEFAULT_WORD_LIST);
}

} // namespace lexitile::hostile
