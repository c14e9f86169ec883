#pragma once
// Roles that make a screen reader say a control once and say what it is.

#include <QGroupBox>

class QLabel;

namespace lexitile {

// A group box that holds one set of radio buttons and nothing else: a screen reader names
// the set from the box as it enters it, so the box itself is a filler it does not say again.
class TRadioSetBox : public QGroupBox {
    Q_OBJECT
public:
    TRadioSetBox(const QString& title, QWidget* parent);
};

// A label that opens a link when clicked: read as a link, named by its caption.
void ExposeAsLink(QLabel* label);

} // namespace lexitile
