#include "frame/windowkit.h"

#include "frame/lookandfeel.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace quillfen {

namespace {

// Selected rows stay readable whatever the desktop's selection colours:
// some dark schemes put white on a light blue.
void readableSelection(QAbstractItemView *view)
{
    QPalette palette = QApplication::palette(view);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = palette.color(group, QPalette::Highlight);
        palette.setColor(group, QPalette::HighlightedText,
                         readableTextOn(highlight, palette.color(group, QPalette::HighlightedText)));
    }
    view->setPalette(palette);
}

// What every list adds to Qt's view: Ctrl+C copies every selected row, not
// only the current one, and the selection colours stay readable.
class ListKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = static_cast<QAbstractItemView *>(watched);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(selectedRowsText(view));
            return true;
        }
        if (event->type() == QEvent::ApplicationPaletteChange)
            readableSelection(view);
        return QObject::eventFilter(watched, event);
    }
};

// Enter on a focused push button presses it, once, as Space does; Qt
// leaves Enter to the default button of dialogs. A held Enter does not
// press again: it would delete a name at every repeat.
class EnterPresses : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
                if (!key->isAutoRepeat())
                    static_cast<QPushButton *>(watched)->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Home and End go to the first and last row, as in the other lists; a
// table's own Home and End move along the row, which has one cell.
class LongListView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        return QTableView::moveCursor(action, modifiers);
    }
};

} // namespace

QString selectedRowsText(const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model || !view->selectionModel())
        return {};
    // Ranges, not indexes: selecting all of a million rows is one range.
    QList<QItemSelectionRange> ranges = view->selectionModel()->selection();
    std::sort(ranges.begin(), ranges.end(), [](const auto &a, const auto &b) { return a.top() < b.top(); });
    QStringList lines;
    int next = 0;
    for (const QItemSelectionRange &range : ranges) {
        for (int row = std::max(range.top(), next); row <= range.bottom(); ++row)
            lines << model->data(model->index(row, 0), Qt::DisplayRole).toString();
        next = std::max(next, range.bottom() + 1);
    }
    return lines.join(QLatin1Char('\n'));
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

QFont windowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSizeF(9);
    return font;
}

QFont buttonFont()
{
    QFont font = windowFont();
    font.setPointSizeF(11.25);
    return font;
}

void makeFixedWindow(QWidget *window, int widthTwips, int heightTwips)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
    window->setFont(windowFont());
}

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(available.center());
    // A window larger than the free area keeps its title bar and close box
    // on screen.
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    window->move(frame.topLeft());
}

QMargins windowFrameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    // Not yet known before the window manager has framed the window: room
    // for a title bar and thin borders.
    return QMargins(4, 32, 4, 4);
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFont(buttonFont());
    button->setGeometry(geometry);
    button->installEventFilter(new EnterPresses(button));
    return button;
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    // Said explicitly: a frame inside another is otherwise announced by the
    // outer frame's caption.
    frame->setAccessibleName(caption);
    frame->setGeometry(geometry);
    return frame;
}

QRadioButton *makeOption(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *option = new QRadioButton(caption, parent);
    option->setObjectName(QLatin1String(name));
    option->setGeometry(geometry);
    return option;
}

void tabToSelectedOption(const QList<QRadioButton *> &group)
{
    const auto update = [group] {
        const bool anySelected =
            std::any_of(group.begin(), group.end(), [](QRadioButton *o) { return o->isChecked(); });
        for (QRadioButton *option : group)
            option->setFocusPolicy(!anySelected || option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton *option : group)
        QObject::connect(option, &QAbstractButton::toggled, option, update);
    update();
}

QTreeView *makeListView(QWidget *parent, const char *name, QAbstractItemModel *model, QRect geometry)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(QLatin1String(name));
    view->setAccessibleName(QLatin1String(name));
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    view->setModel(model);
    view->setGeometry(geometry);
    readableSelection(view);
    view->installEventFilter(new ListKeys(view));
    return view;
}

QTableView *makeLongListView(QWidget *parent, const char *name, QAbstractItemModel *model, QRect geometry)
{
    auto *view = new LongListView(parent);
    view->setObjectName(QLatin1String(name));
    view->setAccessibleName(QLatin1String(name));
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    // Tab leaves the list, as it leaves the other lists.
    view->setTabKeyNavigation(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view->fontMetrics().height() + 4);
    QHeaderView *columns = view->horizontalHeader();
    columns->setStretchLastSection(false);
    columns->setSectionsMovable(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setModel(model);
    view->setGeometry(geometry);
    readableSelection(view);
    view->installEventFilter(new ListKeys(view));
    return view;
}

QIcon applicationIcon()
{
    // A quill over a sheet of lines, drawn so that every size is sharp.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 64.0, size / 64.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2f, 0x5d, 0x8a));
        painter.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
        painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
        painter.drawRect(QRectF(14, 12, 30, 40));
        painter.setPen(QPen(QColor(0x9a, 0xa7, 0xb4), 2.5));
        for (int y : {22, 30, 38})
            painter.drawLine(QPointF(18, y), QPointF(36, y));
        QPainterPath quill;
        quill.moveTo(22, 50);
        quill.cubicTo(30, 34, 44, 18, 56, 8);
        quill.cubicTo(54, 24, 42, 40, 26, 48);
        quill.closeSubpath();
        painter.setPen(QPen(QColor(0x1d, 0x2b, 0x38), 1.5));
        painter.setBrush(QColor(0xe8, 0xb9, 0x4a));
        painter.drawPath(quill);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quillfen
