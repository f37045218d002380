#pragma once

#include <QUrl>

namespace quillfen {

// Hands a URL (a web page, a file) to the desktop without waiting for it.
class Shell
{
public:
    virtual ~Shell() = default;
    virtual void openUrl(const QUrl &url) = 0;
};

class DesktopShell final : public Shell
{
public:
    void openUrl(const QUrl &url) override;
};

} // namespace quillfen
