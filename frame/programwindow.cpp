#include "frame/programwindow.h"

#include "frame/errorbox.h"
#include "platform/filesystem.h"
#include "frame/services.h"
#include "frame/windowkit.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

namespace quillfen {

namespace {

// Qt announces a plain QWidget window as a filler; ours are frames.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    auto *window = dynamic_cast<ProgramWindow *>(object);
    if (window && className == QLatin1String(object->metaObject()->className()))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

class PointerToWindow : public QObject
{
public:
    explicit PointerToWindow(QWidget *window) : QObject(window), m_window(window) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            auto *carrier = static_cast<QWidget *>(watched);
            const QPointF at = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent *>(event)->position()
                                                                  : static_cast<QEnterEvent *>(event)->position();
            const QPointF inWindow = carrier->mapTo(m_window, at);
            QMouseEvent move(QEvent::MouseMove, inWindow, m_window->mapToGlobal(inWindow), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(m_window, &move);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

ProgramWindow::ProgramWindow(Services &services, const QString &name, int widthTwips, int heightTwips)
    : m_services(services), m_pointer(this)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(name);
    makeFixedWindow(this, widthTwips, heightTwips);
}

void ProgramWindow::loadHandPointer(Operation &op)
{
    const QString handFile = m_services.programFolder + QStringLiteral("/HAND-M.CUR");
    bool hasHand = false;
    op.step(104, [&] { hasHand = FileExists(handFile); });
    if (!hasHand)
        return;
    op.step(106, [&] {
        const auto cursor = loadCursorFile(handFile);
        if (!cursor)
            throw Failure(QStringLiteral("Invalid picture: '%1'").arg(handFile));
        m_pointer.setCustomImage(*cursor);
    });
}

void ProgramWindow::showEvent(QShowEvent *event)
{
    if (!m_centred) {
        m_centred = true;
        fitIntoScreen();
        centreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void ProgramWindow::fitIntoScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || m_scrollArea)
        return;
    const QMargins frame = windowFrameMargins(this);
    const QRect available = screen->availableGeometry().marginsRemoved(frame);
    const QSize full = size();
    if (full.width() <= available.width() && full.height() <= available.height())
        return;
    // The fixed layout moves as a whole into a scrolling area that fits the
    // screen; every control keeps its place, its parent frame and its name.
    const QObjectList controls = children();
    // Under the skin's style sheet a moved control takes the application's
    // font instead of the window's: each keeps the font it has now.
    QList<std::pair<QWidget *, QFont>> fonts;
    for (QWidget *control : findChildren<QWidget *>())
        fonts.append({control, control->font()});
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The area only carries the layout: Tab passes over it to the controls.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    content->setFixedSize(full);
    // The content is inside this window before any control moves into it:
    // a control that passed through a window of its own would leave this
    // window's Tab order.
    m_scrollArea->setWidget(content);
    for (QObject *child : controls) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow())
            continue;
        const bool shown = !control->isHidden();
        control->setParent(content);
        control->setVisible(shown);
    }
    for (const auto &[control, font] : fonts) {
        if (control->font() != font)
            control->setFont(font);
    }
    // The window's own background shows through, as before.
    content->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    // Pointer moves over them go on to the window's hover rule, as they
    // would reach the window without the scrolling area.
    auto *forward = new PointerToWindow(this);
    for (QWidget *carrier : {content, m_scrollArea->viewport()}) {
        carrier->setProperty(kLayoutCarrier, true);
        carrier->setMouseTracking(true);
        carrier->installEventFilter(forward);
    }
    // Room for the scroll bar that one direction needs, so that the other
    // does not need one too when the screen allows.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea);
    QSize fitted = full.boundedTo(available.size());
    if (fitted.height() < full.height())
        fitted.setWidth(std::min(full.width() + bar, available.width()));
    if (fitted.width() < full.width())
        fitted.setHeight(std::min(full.height() + bar, available.height()));
    setFixedSize(fitted);
    m_scrollArea->setGeometry(rect());
    m_scrollArea->show();
}

void ProgramWindow::closeEvent(QCloseEvent *event)
{
    // Every setting is already on disk: nothing to ask, nothing to save.
    event->accept();
    if (m_services.endProcess)
        m_services.endProcess();
}

} // namespace quillfen
