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

} // namespace lexitile
