#pragma once

#include "platform/dialogs.h"
#include "platform/randomsource.h"
#include "platform/shell.h"
#include "platform/skin.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace quillfen {

// Answers boxes and pickers from a script and records everything shown.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Shown {
        QString kind; // "message", "input", "open", "folder"
        QString text; // message text, prompt, or title of a picker
        QString title;
        MessageIcon icon = MessageIcon::None;
        QString extra; // filter of the file picker, start folder of the folder picker
        QString startFolder; // of either picker
    };

    void messageBox(QWidget *owner, const QString &text, MessageIcon icon, const QString &title) override;
    QString inputBox(QWidget *owner, const QString &prompt, const QString &title) override;
    QString openFiles(QWidget *owner, const QString &title, const QString &filter, const QString &startFolder) override;
    QString browseFolder(QWidget *owner, const QString &title, const QString &startFolder) override;

    // Answers for input boxes, file and folder pickers, taken in order; an
    // exhausted script answers as Cancel does.
    QQueue<QString> answers;
    QList<Shown> shown;
    // Runs while a message box is "open" (to look at the windows behind it).
    std::function<void(const Shown &)> onMessage;

    QStringList messages() const;
    void clear() { shown.clear(); }
};

class RecordingShell final : public Shell
{
public:
    void openUrl(const QUrl &url) override { opened << url; }
    void openFile(const QString &file, const std::function<void(const QString &)> &) override
    {
        opened << QUrl::fromLocalFile(file);
    }
    QList<QUrl> opened;
};

// Gives the scripted values in turn, then repeats the last (0 when empty).
class ScriptedRandom final : public RandomSource
{
public:
    explicit ScriptedRandom(QList<double> values = {}) : values(std::move(values)) { }
    void seed(float seconds) override
    {
        seeded = true;
        seed_ = seconds;
    }
    double next() override;

    QList<double> values;
    qsizetype draws = 0;
    bool seeded = false;
    float seed_ = 0;
};

// Records the skin calls in order; optionally rejects the file.
class RecordingSkin final : public SkinEngine
{
public:
    void loadSkin(const QString &path, const QString &iniName) override;
    qint32 options() const override;
    void setOptions(qint32 flags) override;
    void setEnabled(bool on) override;
    void setApplyToNewWindows(bool on) override;
    void applyWindow(QWidget *window) override;
    void applyNewWindow(QWidget *) override { }

    bool reject = false;
    qint32 flags = 0x40;
    mutable QStringList calls;
    QWidget *appliedTo = nullptr;
};

} // namespace quillfen
