// The floor of the memory figure: a bare Qt Widgets program that opens the
// same windows as the program's memory run, of the same sizes and in the
// same order, each holding one text label: the maximised background, the
// splash window, the chooser, the About box over it, then a window of the
// size of 1a's and one of the size of exercise 4's, each closing the one
// before as the program's windows do. Every top-level window has a picture
// of its own as large as its client area, so what the floor uses is what
// those windows cost in any Qt program; the program's figure over it is
// what its controls, pictures and code add. The process ends at the last
// window's first paint, without tearing anything down.

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The program's client areas, in twips (15 to the pixel).
constexpr int twips = 15;

struct Step {
    QSize twipsSize; // empty: the background, maximised
    bool closesPrevious = true;
};

QWidget* makeWindow(const QString& title, const QColor& colour)
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* label = new QLabel(QStringLiteral("Magyar mint idegen nyelv \u2013 \u0151 \u0171"), window);
    label->move(20, 20);
    return window;
}

// Calls back once the first paint of `window` has run (queued behind it, so
// that the window has been painted and flushed).
class FirstPaint : public QObject {
public:
    void await(QWidget* window, std::function<void()> then)
    {
        window_ = window;
        then_ = std::move(then);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (then_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_) {
            QTimer::singleShot(0, std::exchange(then_, nullptr));
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> then_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const std::vector<Step> steps = {
        {QSize(5445, 3405), false}, // the splash window, over the background
        {QSize(5985, 6915), true},  // the chooser in its place
        {QSize(5445, 3405), false}, // the About box over the chooser
        {QSize(9210, 5880), true},  // 1a, which closes the About box and the chooser
        {QSize(9225, 5880), true},  // exercise 4, which closes 1a
    };
    FirstPaint watch;
    application.installEventFilter(&watch);
    QWidget* background = makeWindow(QStringLiteral("Background"), QColor(0xE0, 0xE0, 0xE0));
    background->showMaximized();
    std::vector<QPointer<QWidget>> open;
    std::function<void(std::size_t)> next = [&](std::size_t step) {
        if (step == steps.size())
            std::_Exit(0);
        if (steps[step].closesPrevious) {
            for (QPointer<QWidget>& window : open) {
                if (window)
                    window->close();
            }
            open.clear();
        }
        QWidget* window = makeWindow(QStringLiteral("Window"), QColor(0x80, 0x80, 0x00));
        window->resize(steps[step].twipsSize / twips);
        open.push_back(window);
        watch.await(window, [&next, step] { next(step + 1); });
        window->show();
    };
    next(0);
    return QApplication::exec();
}
