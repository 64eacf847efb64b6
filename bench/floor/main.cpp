// What the toolkit costs before any of Pondly's own work: a tray icon and one frameless
// 380-wide window with a few labels, a text editor and two buttons, shown once.
//
// On the window's first paint it prints "first-paint <ns>" (the monotonic clock, as
// std::chrono::steady_clock reads it), hides the window and runs on until it is killed,
// the same steps the benchmark takes with Pondly.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    // The children may cover the whole window, so a paint of any widget in it counts.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            // Runs once this paint pass has been flushed to the window.
            QTimer::singleShot(0, m_window, [w = m_window] {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                std::printf("first-paint %lld\n", static_cast<long long>(ns));
                std::fflush(stdout);
                w->hide();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

QIcon trayIcon()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(82, 56, 41));
    p.setPen(Qt::NoPen);
    p.drawEllipse(3, 3, 16, 16);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QSystemTrayIcon tray(trayIcon());
    tray.setToolTip(QStringLiteral("Floor"));
    tray.show();

    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setFixedWidth(380);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("???")));
    layout->addWidget(new QLabel(QStringLiteral("HISTORY")));
    auto *question = new QLabel(QStringLiteral(
        "How did the printing press change European society in the century after its invention?"));
    question->setWordWrap(true);
    layout->addWidget(question);
    auto *editor = new QPlainTextEdit;
    editor->setPlaceholderText(QStringLiteral("Answer from memory…"));
    layout->addWidget(editor);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Skip")));
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Answer & discuss →")));
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Start at login")));

    new FirstPaint(&window);
    window.show();
    return app.exec();
}
