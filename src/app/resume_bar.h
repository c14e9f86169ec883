#pragma once
// The bar across the top of the window that offers the game kept from the last time, with
// a button "Resume the last game" (Alt+R) and one that closes the bar, or tells why a kept
// game could not be offered or cannot be kept. Screen readers find it first in the Tab
// order, and hear its text with the button.

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace lexitile {

class ResumeBar : public QWidget {
    Q_OBJECT
public:
    explicit ResumeBar(QWidget* parent);

    // Shows the offer of a kept game, described by text.
    void offer(const QString& text);
    // Shows a note without an offer.
    void tell(const QString& note);
    bool offering() const;
    QString text() const;
    QPushButton* resumeButton() const { return m_resume; }
    QToolButton* closeButton() const { return m_close; }

signals:
    void resumeAsked();

private:
    void show(const QString& text, bool withOffer);

    QLabel* m_text;
    QPushButton* m_resume;
    QToolButton* m_close;
};

} // namespace lexitile
