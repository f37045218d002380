#pragma once

#include "frame/lookandfeel.h"

#include <QWidget>

class QScrollArea;

namespace quillfen {

class Operation;
struct Services;

// What both windows share: a fixed size in twips, centred when first shown,
// one pointer state, the hand pointer from the program folder, and closing
// that ends the process.
class ProgramWindow : public QWidget
{
public:
    ProgramWindow(Services &services, const QString &name, int widthTwips, int heightTwips);

    WindowPointer &pointer() { return m_pointer; }
    // Set when the screen's free area was too small for the window: the
    // controls then scroll inside it.
    QScrollArea *scrollArea() const { return m_scrollArea; }
    Services &services() { return m_services; }

protected:
    // Steps 104 and 106 of both load steps: HAND-M.CUR when it exists.
    void loadHandPointer(Operation &op);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // On a screen whose free area is smaller than the window, the window
    // shrinks to it and its fixed layout scrolls; otherwise nothing changes.
    void fitIntoScreen();

    Services &m_services;
    WindowPointer m_pointer;

private:
    bool m_centred = false;
    QScrollArea *m_scrollArea = nullptr;
};

} // namespace quillfen
