#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace quillfen {

// Hands URLs and files to the desktop without waiting for them.
class Shell
{
public:
    virtual ~Shell() = default;
    virtual void openUrl(const QUrl &url) = 0;
    // Opens a file with the desktop's program for its type. An opener that
    // cannot be started throws; one that ends with a failure later calls
    // failed with the reason.
    virtual void openFile(const QString &file, const std::function<void(const QString &reason)> &failed) = 0;
};

class DesktopShell final : public Shell
{
public:
    void openUrl(const QUrl &url) override;
    // Runs xdg-open, found on PATH, and watches its exit status.
    void openFile(const QString &file, const std::function<void(const QString &reason)> &failed) override;
};

} // namespace quillfen
