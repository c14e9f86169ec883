#pragma once
// A batch of lexitile-find: the lines of standard input, each turned into its part of the
// output, side by side on the usable cores, and written out in the order of the lines.

#include "cli/standard_streams.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lexitile::find {

// One line of standard input, as read.
struct BatchLine {
    qint64 number = 0;    // from 1
    QByteArray bytes;     // empty for a refused line
    bool refused = false; // too long to be taken (told on standard error as it was read)
};

// What makes each line's output; each thread has one of its own.
class LineWriter {
public:
    virtual ~LineWriter() = default;
    // Appends to out what the line gives.
    virtual void write(const BatchLine& line, std::string& out) = 0;
};
using LineWriterMaker = std::function<std::unique_ptr<LineWriter>()>;

struct BatchEnd {
    bool read = true;        // false when standard input could not be read (told)
    bool anyRefused = false; // some line was too long
};

// Reads standard input to its end, or until the output fails, and writes each line's
// output to output in the order of the lines, a line's at a time or more. With more than
// one thread, lines are taken in chunks and written by up to `threads` writers side by
// side, a bounded number of chunks ahead of the output whatever the number of lines. With
// one thread, or none to be had, each line is written before the next is read. Either way,
// before the program waits for more input, the output of every line read is written and
// flushed: a reader may wait for it before giving more. An exception thrown by a writer
// comes out of this call, once every thread is stopped.
BatchEnd RunBatch(InputLines& input, Output& output, const LineWriterMaker& makeWriter,
                  std::size_t threads);

} // namespace lexitile::find
