#pragma once

#include <QLabel>

namespace brelo {

// A one-line label that shows as much of its text as fits and ends it with
// "…" when the rest is cut; text(), and with it what screen readers read,
// stays whole. It asks for no more width than an ellipsis, so that a long
// text never widens its window. While it wraps, it shows the whole text
// over as many lines as its width needs instead.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void setWrapping(bool on);
    bool wrapping() const { return wordWrap(); }

    // The text as it is painted at the label's present width.
    QString shownText() const;
    // Whether the whole text is shown: nothing cut, and while it wraps, the
    // label high enough for all its lines.
    bool showsWholeText() const;
    // The height that shows every line of the text at `width`, while it
    // wraps; one line otherwise.
    int neededHeight(int width) const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};

} // namespace brelo
