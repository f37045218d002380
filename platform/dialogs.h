#pragma once

#include <QString>

class QWidget;

namespace quillfen {

enum class MessageIcon { None, Warning };

// Every modal box and file picker goes through here, so tests can script the
// answers and read back what was shown.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // OK button only. Texts may hold CR and CR LF line ends.
    virtual void messageBox(QWidget *owner, const QString &text, MessageIcon icon, const QString &title) = 0;
    // Empty default; Cancel gives the empty text.
    virtual QString inputBox(QWidget *owner, const QString &prompt, const QString &title) = 0;
    // Multiple selection, opening in startFolder (empty: the toolkit's
    // choice). filter is "Description|pattern|Description|pattern|".
    // Gives one full path, or the folder then the bare names separated by NUL
    // characters, or the empty text on Cancel.
    virtual QString openFiles(QWidget *owner, const QString &title, const QString &filter,
                              const QString &startFolder) = 0;
    // The chosen folder's path, or the empty text on Cancel.
    virtual QString browseFolder(QWidget *owner, const QString &title, const QString &startFolder) = 0;
};

class QtDialogs final : public Dialogs
{
public:
    void messageBox(QWidget *owner, const QString &text, MessageIcon icon, const QString &title) override;
    QString inputBox(QWidget *owner, const QString &prompt, const QString &title) override;
    QString openFiles(QWidget *owner, const QString &title, const QString &filter, const QString &startFolder) override;
    QString browseFolder(QWidget *owner, const QString &title, const QString &startFolder) override;
};

// Qt's filter form of "Description|pattern|..." ("*.*" becomes "*").
QString qtFileFilter(const QString &filter);
// The described result form for a list of chosen files.
QString joinChosenFiles(const QStringList &paths);

} // namespace quillfen
