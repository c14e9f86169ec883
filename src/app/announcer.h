#pragma once
// Spoken notices for screen readers: what a sighted player sees change without the focus
// moving (a tile taken, the rack refilled, the words found, the time up) is told through a
// notification object, which screen readers speak as soon as it shows.

#include <QString>
#include <QWidget>

namespace lexitile {

// An invisible, unfocusable child of the window. announce() names the notification with
// the text and shows it again; screen readers speak a notification that becomes showing.
class TAnnouncer : public QWidget {
    Q_OBJECT
public:
    explicit TAnnouncer(QWidget* parent);
    void announce(const QString& text);
    QString lastAnnouncement() const { return m_last; }

private:
    QString m_last;
};

// The rack as it is spoken: its tiles one by one, a blank as "blank", and the empty slots
// counted: "Rack: C A T blank, 3 empty slots"; "Rack empty".
QString SpokenRack(const QString& rack);

} // namespace lexitile
