#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace brelo {

// A push button that shows a small picture beside its caption. The caption
// may carry an access key ("1&a"). While the button is held down the
// picture moves with the face, as on a pressed key.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace brelo
