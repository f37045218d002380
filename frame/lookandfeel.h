#pragma once

#include <QColor>
#include <QCursor>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace quillfen {

class SkinEngine;

inline constexpr QRgb kBuiltWhite = 0xFFFFFFFF;

// Text needs this contrast with its background to stay readable.
inline constexpr double kReadableContrast = 4.5;
// The contrast of two colours, from 1 (same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
// preferred when it is readable on background, else black or white.
QColor readableTextOn(const QColor &background, const QColor &preferred);

// The system button-face colour.
QColor buttonFaceColor();

// As built: the window, its frames and option buttons on white.
void SetBuiltColors(QWidget *window);

// The window and its frames, option buttons, check boxes and labels take the
// button-face colour; nothing else changes.
void SetFaceColors(QWidget *window);

// When the skin file x/o.cjs is in the program folder: button-face colours,
// then the skin component's six calls in order. Otherwise nothing.
void ApplySkin(QWidget *window, SkinEngine &skin, const QString &programFolder);

// Reads a Windows cursor file; the hotspot comes from the file.
std::optional<QCursor> loadCursorFile(const QString &path);

// One pointer state a window: it applies over the window and every control
// that shows no pointer of its own.
class WindowPointer
{
public:
    enum class State { Default, Custom, Hourglass };

    explicit WindowPointer(QWidget *window) : m_window(window) { }
    ~WindowPointer();
    WindowPointer(const WindowPointer &) = delete;
    WindowPointer &operator=(const WindowPointer &) = delete;

    void setCustomImage(const QCursor &cursor) { m_custom = cursor; }
    bool hasCustomImage() const { return m_custom.has_value(); }
    State state() const { return m_state; }
    void setState(State state);

    // What the hover handlers do: never replace the hourglass.
    void hover(State state);

private:
    QWidget *m_window;
    std::optional<QCursor> m_custom;
    State m_state = State::Default;
};

// Marks the widgets that only carry a window's layout when it scrolls on a
// small screen: the pointer over them is over the window itself.
inline constexpr const char *kLayoutCarrier = "quillfenLayoutCarrier";

// Calls WindowPointer::hover with one state whenever the pointer moves over
// the controls it watches.
class HoverRule : public QObject
{
public:
    HoverRule(WindowPointer &pointer, WindowPointer::State state, QObject *parent)
        : QObject(parent), m_pointer(pointer), m_state(state)
    { }
    void watch(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowPointer &m_pointer;
    WindowPointer::State m_state;
};

} // namespace quillfen
