#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

namespace brelo {

// A raised 3-D panel with an optional centred caption; it can hold other
// controls.
class Panel3D : public QFrame {
    Q_OBJECT
public:
    explicit Panel3D(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setColors(const QColor& text, const QColor& background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

} // namespace brelo
