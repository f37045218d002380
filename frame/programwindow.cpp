#include "programwindow.h"

#include "errorbox.h"
#include "filesystem.h"
#include "services.h"
#include "windowkit.h"

#include <QCloseEvent>

namespace quillfen {

ProgramWindow::ProgramWindow(Services &services, const QString &name, int widthTwips, int heightTwips)
    : m_services(services), m_pointer(this)
{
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
