#pragma once

#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QRect>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableView;
class QTreeView;
class QWidget;

namespace quillfen {

// Layouts are given in twips: 15 to a pixel at 96 dots per inch.
constexpr int twipsToPixels(int twips)
{
    return (twips + 7) / 15;
}
QRect twipsRect(int left, int top, int width, int height);

QFont windowFont(); // Arial, bold, 9 pt
QFont buttonFont(); // Arial, bold, 11.25 pt

// A fixed-size window with a minimize button and no maximize button.
void makeFixedWindow(QWidget *window, int widthTwips, int heightTwips);
// Centred in the screen's free area, title bar never above or left of it.
void centreOnScreen(QWidget *window);
// The window manager's frame around a window, or an allowance for it
// before the window is first framed.
QMargins windowFrameMargins(const QWidget *window);

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect geometry);
QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &caption, QRect geometry);
QRadioButton *makeOption(QWidget *parent, const char *name, const QString &caption, QRect geometry);
// Tab enters the group on its selected option and then leaves it; with none
// selected, each option takes Tab. Arrow keys move within a group as in Qt.
void tabToSelectedOption(const QList<QRadioButton *> &group);
// A one-column report list over a model: no item widgets, uniform rows;
// Ctrl+C copies its selected rows.
QTreeView *makeListView(QWidget *parent, const char *name, QAbstractItemModel *model, QRect geometry);
// The same for lists of up to a million rows: rows of one fixed height and no
// layout kept a row, so filling it costs next to nothing.
QTableView *makeLongListView(QWidget *parent, const char *name, QAbstractItemModel *model, QRect geometry);

// The selected rows of a list in order, one a line.
QString selectedRowsText(const QAbstractItemView *view);

QIcon applicationIcon();

} // namespace quillfen
