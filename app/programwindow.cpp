/*
 * Base for the program's fixed-size windows. The constructor names the window, fixes its size from
 * twips and installs an accessibility factory once per process. showEvent centres the window on
 * its first show only. closeEvent ends the process through the services. loadHandPointer swaps in
 * a hand cursor from the program folder when that file is there.
 */
#include "programwindow.h"

#include "errorbox.h"
#include "filesystem.h"
#include "services.h"
#include "windowkit.h"

#include <QAccessibleWidget>
#include <QCloseEvent>

namespace quillfen {

namespace {

// Qt announces a plain QWidget window as a filler; ours are frames.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    // Only the object's most-derived class is answered, so one window is not given an interface
    // for each base class Qt asks about; anything else gets null and Qt's own factories.
    auto *window = dynamic_cast<ProgramWindow *>(object);
    if (window && className == QLatin1String(object->metaObject()->className()))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

ProgramWindow::ProgramWindow(Services &services, const QString &name, int widthTwips, int heightTwips)
    : m_services(services), m_pointer(this)
{
    // A function-local static runs the lambda once, so constructing several windows installs the
    // factory one time.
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
    // A missing cursor file is no error: the pointer keeps its default image.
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
        centreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void ProgramWindow::closeEvent(QCloseEvent *event)
{
    // Every setting is already on disk: nothing to ask, nothing to save.
    event->accept();
    if (m_services.endProcess)
        m_services.endProcess();
}

} // namespace quillfen
