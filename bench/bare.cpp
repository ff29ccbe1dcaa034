// The yardstick of the start-up and memory figures: a bare Qt Widgets
// program with one window that holds one text label. The label makes it load
// fonts, as any window with text must. The process ends at the window's
// first paint, without tearing anything down, so that its whole life is the
// time from process start to the window shown.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

// Ends the process once the window's first paint has run. The paint events
// of a window arrive while Qt updates it; the exit is queued behind them, so
// it runs when the whole window has been painted and flushed.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window)
        : window_(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_) {
            seen_ = true;
            QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        return false;
    }

private:
    QWidget* window_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    auto* label = new QLabel(QStringLiteral("Magyar mint idegen nyelv \u2013 \u0151 \u0171"), &window);
    label->move(20, 20);
    window.resize(363, 227);
    FirstPaint watch(&window);
    application.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}
