#pragma once
// The game kept in the player's state folder as it changes, so that a window closed by
// mistake, killed, or ended by a logout or a power cut can be taken up again at the next
// start. Each state is written whole to a new file, flushed to the disk and renamed over the
// last one: a kill at any moment leaves the last state or the one before, never half of
// one. The writing goes on a thread of its own, so that a slow disk never holds up the
// window; a state handed on while another is being written replaces any still waiting. A
// file that is no game to take up is set aside, renamed beside it, and never trusted.

#include "game/game.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace lexitile {

// $XDG_STATE_HOME/lexitile/game.json (~/.local/state/lexitile/ when it is not set).
QString KeptGamePath();

class GameKeeper : public QObject {
    Q_OBJECT
public:
    explicit GameKeeper(QString path, QObject* parent = nullptr);
    // Every state handed on is written before the keeper goes.
    ~GameKeeper() override;

    QString path() const { return m_path; }

    // What the file held when the program started: a game to take up, or a note of why
    // there is none although there was a file.
    struct Found {
        std::optional<GameRecord> record;
        QDateTime kept;
        QString note;
    };
    // Reads the file; one that holds no game to take up is set aside.
    Found takeUp() const;

    // Hands on a state to be written.
    void keep(QByteArray text);
    // Waits until every state handed on is written.
    void flush();

signals:
    // Told on the keeper's own thread after a write, once it succeeded or failed.
    void written();
    void writeFailed(const QString& reason);

private:
    void run();
    void writeNow(const QByteArray& text);

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QByteArray> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_threadless = false; // no thread could be started
    std::thread m_thread;
};

} // namespace lexitile
