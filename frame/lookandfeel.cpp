#include "frame/lookandfeel.h"

#include "platform/filesystem.h"
#include "platform/skin.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace quillfen {

namespace {

double luminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

QColor mixed(const QColor &a, const QColor &b, double share)
{
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

void setBackground(QWidget *widget, const QColor &color)
{
    // Buttons fill with their Button role by default; an option button's
    // background is the window colour here.
    widget->setBackgroundRole(QPalette::Window);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    // A fixed background under the desktop's own text colour turns white on
    // white with a dark colour scheme: the text colour goes with it.
    const QColor text = readableTextOn(color, palette.color(QPalette::Active, QPalette::WindowText));
    palette.setColor(QPalette::Active, QPalette::WindowText, text);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, mixed(text, color, 0.45));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

bool takesFaceColor(QWidget *control)
{
    return qobject_cast<QRadioButton *>(control) || qobject_cast<QCheckBox *>(control)
           || qobject_cast<QGroupBox *>(control) || qobject_cast<QLabel *>(control);
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor &background, const QColor &preferred)
{
    if (contrastRatio(preferred, background) >= kReadableContrast)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

QColor buttonFaceColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

void SetBuiltColors(QWidget *window)
{
    setBackground(window, QColor::fromRgba(kBuiltWhite));
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (qobject_cast<QRadioButton *>(control) || qobject_cast<QGroupBox *>(control))
            setBackground(control, QColor::fromRgba(kBuiltWhite));
    }
}

void SetFaceColors(QWidget *window)
{
    const QColor face = buttonFaceColor();
    setBackground(window, face);
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (takesFaceColor(control))
            setBackground(control, face);
    }
}

void ApplySkin(QWidget *window, SkinEngine &skin, const QString &programFolder)
{
    const QString skinFile = programFolder + QStringLiteral("/x/o.cjs");
    if (!QFileInfo(skinFile).isFile())
        return;
    SetFaceColors(window);
    skin.loadSkin(skinFile, QString());
    skin.setOptions(skin.options() | 1);
    skin.setEnabled(true);
    skin.setApplyToNewWindows(true);
    skin.applyWindow(window);
}

std::optional<QCursor> loadCursorFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // ICONDIR (6 bytes) then the first ICONDIRENTRY; in a cursor file its
    // planes and bit-count fields hold the hotspot.
    if (bytes.size() < 22 || qFromLittleEndian<quint16>(bytes.constData() + 2) != 2)
        return std::nullopt;
    const int hotX = qFromLittleEndian<quint16>(bytes.constData() + 10);
    const int hotY = qFromLittleEndian<quint16>(bytes.constData() + 12);
    QImage image;
    if (!image.loadFromData(bytes, "cur") && !image.loadFromData(bytes, "ico"))
        return std::nullopt;
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

WindowPointer::~WindowPointer()
{
    if (m_state == State::Hourglass)
        QGuiApplication::restoreOverrideCursor();
}

void WindowPointer::setState(State state)
{
    // The hourglass also goes to the application as its override pointer:
    // a window's own pointer reaches the screen only through the control Qt
    // last saw the pointer enter, and a control with a pointer of its own
    // hides it. The override reaches the window system at once, before the
    // blocking work starts, and no hover can replace it.
    if (state == State::Hourglass && m_state != State::Hourglass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (state != State::Hourglass && m_state == State::Hourglass)
        QGuiApplication::restoreOverrideCursor();
    m_state = state;
    switch (state) {
    case State::Default:
        m_window->setCursor(Qt::ArrowCursor);
        break;
    case State::Custom:
        if (m_custom)
            m_window->setCursor(*m_custom);
        else
            m_window->setCursor(Qt::ArrowCursor);
        break;
    case State::Hourglass:
        m_window->setCursor(Qt::WaitCursor);
        break;
    }
}

void WindowPointer::hover(State state)
{
    if (m_state == State::Hourglass || m_state == state)
        return;
    setState(state);
}

void HoverRule::watch(QWidget *control)
{
    control->setMouseTracking(true);
    control->installEventFilter(this);
    // Lists take the mouse in their viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control)) {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(this);
    }
}

bool HoverRule::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a control enters its parents too, and a move that a child
    // ignores reaches its parent: only the control under the pointer counts.
    QPointF position;
    if (event->type() == QEvent::Enter)
        position = static_cast<QEnterEvent *>(event)->position();
    else if (event->type() == QEvent::MouseMove)
        position = static_cast<QMouseEvent *>(event)->position();
    else
        return QObject::eventFilter(watched, event);
    // A list's scroll bars and header are part of the list.
    auto *control = static_cast<QWidget *>(watched);
    const QWidget *child = control->childAt(position.toPoint());
    if (qobject_cast<QAbstractScrollArea *>(control) || !child || child->property(kLayoutCarrier).toBool())
        m_pointer.hover(m_state);
    return QObject::eventFilter(watched, event);
}

} // namespace quillfen
