/*
 * Draws a push button in the current style, with a picture at the left and the caption in the
 * space beside it. QAbstractButton supplies the pressed state and the clicks; this class adds the
 * drawing, the size hint and the Enter key.
 */
#include "kit/picturebutton.h"

#include "kit/keys.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace brelo {

namespace {
constexpr int pictureSize = 32;
constexpr int margin = 3;
} // namespace

PictureButton::PictureButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

QSize PictureButton::sizeHint() const
{
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    // A caption 60 wide and 15 high gives 32 + 60 + 12 = 104 by 32 + 6 = 38.
    return QSize(pictureSize + caption.width() + 4 * margin, qMax(pictureSize, caption.height()) + 2 * margin);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::None;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const int shift = isDown() ? 1 : 0;
    // All four edges move by the same shift, so the face keeps its size while the button is held.
    const QRect face = rect().adjusted(margin + shift, margin + shift, -margin + shift, -margin + shift);
    // A low button shrinks the picture: a height of 30 leaves a face of 24 and a picture 24
    // square.
    int side = qMin(pictureSize, face.height());
    const QRect pictureArea(face.left(), face.top() + (face.height() - side) / 2, side, side);
    if (!picture_.isNull())
        painter.drawPixmap(pictureArea, picture_);

    const QRect captionArea = face.adjusted(side + margin, 0, 0, 0);
    style()->drawItemText(&painter, captionArea, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                          text(), QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = captionArea.adjusted(-1, 2, 1, -2);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    // Enter on a focused button presses it, as on any button of the program.
    if (isPlainEnter(event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace brelo
