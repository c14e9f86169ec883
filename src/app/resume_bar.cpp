#include "app/resume_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>

namespace lexitile {
namespace {

// A note's light yellow, with dark text whatever the desktop's theme.
const QColor NoteBackground(255, 244, 190);

} // namespace

ResumeBar::ResumeBar(QWidget* parent)
    : QWidget(parent), m_text(new QLabel(this)),
      m_resume(new QPushButton(QStringLiteral("&Resume the last game"), this)),
      m_close(new QToolButton(this)) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, NoteBackground);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAccessibleName(QStringLiteral("Last game"));
    m_text->setTextFormat(Qt::PlainText);
    m_resume->setAccessibleName(QStringLiteral("Resume the last game"));
    // The multiplication sign, which the window's own fonts have.
    m_close->setText(QStringLiteral("\u00D7"));
    m_close->setAccessibleName(QStringLiteral("Close the note"));
    m_close->setToolTip(QStringLiteral("Close the note: the new game goes on"));
    m_close->setFocusPolicy(Qt::StrongFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 1, 2, 1);
    row->setSpacing(8);
    row->addWidget(m_text, 1);
    row->addWidget(m_resume);
    row->addWidget(m_close);
    connect(m_resume, &QPushButton::clicked, this, &ResumeBar::resumeAsked);
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    hide();
}

void ResumeBar::offer(const QString& text) {
    show(text, true);
}

void ResumeBar::tell(const QString& note) {
    show(note, false);
}

void ResumeBar::show(const QString& text, bool withOffer) {
    m_text->setText(text);
    m_text->setAccessibleName(text);
    m_resume->setVisible(withOffer);
    // A screen reader reading the button names the offer with it.
    m_resume->setAccessibleDescription(withOffer ? text : QString());
    QWidget::show();
    raise();
}

bool ResumeBar::offering() const {
    return !isHidden() && !m_resume->isHidden();
}

QString ResumeBar::text() const {
    return m_text->text();
}

} // namespace lexitile
