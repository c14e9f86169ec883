#pragma once
// How fuzz_index_file turns its input into a kept index file, shared with the test that
// checks its seeds are still read as indexes (seeds of an older form of the file would
// all be turned away at the version, and the fuzzer would reach nothing behind it).
//
// The first input byte chooses which of the file's hashes are made to fit the rest (bit 0:
// the stored index's, bit 1: the header's), so that the checks behind them are reached, and
// whether the file is made to end in the path of the list it is read for (bit 2); the
// version of the list the file is tied to is taken from its own header.

#include "words/index_cache.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lexitile::fuzz {

inline const QString IndexFileListPath = QStringLiteral("/nowhere/Allwords.txt");

struct IndexFileInput {
    QByteArray file;
    ListIdentity list; // the list the file claims to be made from
};

inline IndexFileInput IndexFileFromInput(const std::uint8_t* data, std::size_t size) {
    IndexFileInput input;
    if (size < 1)
        return input;
    const std::uint8_t control = data[0];
    input.file =
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QByteArray& file = input.file;
    if (static_cast<std::size_t>(file.size()) < sizeof(IndexFileHeader))
        return input;
    const QByteArray path = IndexFileListPath.toUtf8();
    IndexFileHeader header;
    std::memcpy(&header, file.constData(), sizeof header);
    if ((control & 1) != 0)
        header.indexHash = HashIndexContent(file.constData() + sizeof header,
                                            static_cast<std::size_t>(file.size()) - sizeof header);
    if ((control & 4) != 0)
        header.listPathBytes = static_cast<std::uint32_t>(path.size());
    if ((control & 2) != 0)
        header.headerHash = IndexFileHeaderHash(header);
    std::memcpy(file.data(), &header, sizeof header);
    if ((control & 4) != 0)
        file.append(path);
    input.list = {static_cast<qint64>(header.listSize), header.listModified, header.listHash};
    return input;
}

} // namespace lexitile::fuzz
