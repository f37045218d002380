/*
 * Puts the Dialogs interface onto Qt's boxes and pickers, converting between the program's
 * conventions and Qt's. Prompts with CR or CR LF line ends get LF before they are shown. A
 * "Description|pattern|" filter becomes Qt's ";;"-separated form, and a list of picked files
 * becomes one NUL-separated text with the folder first.
 */
#include "platform/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace quillfen {

namespace {

// Boxes keep CR-only line ends in their text; a label needs LF.
QString displayText(QString text)
{
    // CR LF is replaced first, so "a\r\nb" becomes one line break, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

void QtDialogs::messageBox(QWidget *owner, const QString &text, MessageIcon icon, const QString &title)
{
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, displayText(text),
                    QMessageBox::Ok, owner);
    // Plain text keeps a message holding angle brackets from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    // A box raised during a long operation is answered with the ordinary
    // pointer; the hourglass comes back when it closes.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    // The override cursor is changed only when one is set, so restoreOverrideCursor pops exactly
    // the arrow pushed here.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
}

QString QtDialogs::inputBox(QWidget *owner, const QString &prompt, const QString &title)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(owner, title, displayText(prompt), QLineEdit::Normal, {}, &ok);
    // OK with an empty field and Cancel both give the empty text.
    return ok ? answer : QString();
}

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // The loop takes pairs while both halves exist, so a trailing "|" adds nothing. For example,
    // "Text|*.txt|All|*.*|" gives "Text (*.txt);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString description = parts.at(i);
        // Qt reads the patterns from the brackets of the description.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(pattern);
        else
            description.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        entries << description;
    }
    return entries.join(QStringLiteral(";;"));
}

QString joinChosenFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    if (paths.size() == 1)
        return paths.first();
    // The folder is taken from the first path only. For example, "/a/x.txt" and "/a/y.txt" give
    // "/a", NUL, "x.txt", NUL, "y.txt".
    QStringList parts{QFileInfo(paths.first()).absolutePath()};
    for (const QString &path : paths)
        parts << QFileInfo(path).fileName();
    return parts.join(QChar(u'\0'));
}

QString QtDialogs::openFiles(QWidget *owner, const QString &title, const QString &filter, const QString &startFolder)
{
    return joinChosenFiles(QFileDialog::getOpenFileNames(owner, title, startFolder, qtFileFilter(filter)));
}

QString QtDialogs::browseFolder(QWidget *owner, const QString &title, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
}

} // namespace quillfen
