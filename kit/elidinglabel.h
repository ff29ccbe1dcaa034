#pragma once

#include <QLabel>

namespace brelo {

// A one-line label that shows as much of its text as fits and ends it with
// "…" when the rest is cut; text(), and with it what screen readers read,
// stays whole. It asks for no more width than an ellipsis, so that a long
// text never widens its window.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The text as it is painted at the label's present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};

} // namespace brelo
