#pragma once

#include <QPixmap>
#include <QWidget>

namespace brelo {

// A picture control: shows a picture, stretched to the control or at its
// own size, optionally with a single border, and reports clicks.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }
    // True when both show the same picture (one was copied from the other).
    bool showsSameAs(const PictureBox& other) const;

    void setStretch(bool stretch);
    void setBorder(bool border);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    bool stretch_ = true;
    bool border_ = false;
};

} // namespace brelo
