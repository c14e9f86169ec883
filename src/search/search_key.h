#pragma once
// Search keys: "2F3" (up to 2 rack tiles before a board F, up to 3 after) and "000".

#include <QChar>
#include <QString>

#include <functional>

namespace lexitile {

using MessageSink = std::function<void(const QString& text)>;

// "Invalid \"Available Targets\" key: " followed by key.
QString InvalidKeyMessage(const QString& key);

// Validates one trimmed key line and splits it. An invalid key sets both limits to 0,
// leaves boardLetter untouched, reports InvalidKeyMessage through showMessage unless the
// key is empty, and returns false. "000" gives limits 0 and a space as board letter.
bool ParseKey(const QString& key, int& leftLimit, int& rightLimit, QChar& boardLetter,
              const MessageSink& showMessage);

// What the key box does with one typed character: "a".."z" become capitals, every other
// character passes unchanged.
QChar UpperCaseTypedKeyChar(QChar typed);

// The line with every leading and trailing character of code 32 or less removed.
QString TrimControlAndSpace(const QString& line);

// One line of the key box, trimmed and parsed.
struct KeyLine {
    QString key; // the trimmed text, as the header line shows it
    int leftLimit = 0;
    int rightLimit = 0;
    QChar boardLetter;
};

// Trims a line of the key box and parses it with ParseKey (which reports an invalid,
// non-empty key through showMessage); true when the key is valid.
bool ParseKeyLine(const QString& line, KeyLine& parsed, const MessageSink& showMessage);

} // namespace lexitile
