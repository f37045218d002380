#pragma once

#include <QString>

class QWidget;

namespace quillfen {

// The skinning layer. Its operations are called in this order by ApplySkin:
// load the skin file, read the option flags, write them back with 1 or'ed in,
// the two switches, apply to a window.
class SkinEngine
{
public:
    virtual ~SkinEngine() = default;
    virtual void loadSkin(const QString &path, const QString &iniName) = 0; // 1
    virtual qint32 options() const = 0; // 2
    virtual void setOptions(qint32 flags) = 0; // 3
    virtual void setEnabled(bool on) = 0; // 5
    virtual void setApplyToNewWindows(bool on) = 0; // 10
    virtual void applyWindow(QWidget *window) = 0; // 3 (method)

    // For windows made later (the results window): applies the skin when it
    // is loaded, enabled and set to reach new windows.
    virtual void applyNewWindow(QWidget *window) = 0;
};

// Reads the skin file as a Qt style sheet. A file that cannot be read or that
// Qt cannot parse is rejected with a failure.
class StyleSheetSkin final : public SkinEngine
{
public:
    void loadSkin(const QString &path, const QString &iniName) override;
    qint32 options() const override { return m_options; }
    void setOptions(qint32 flags) override { m_options = flags; }
    void setEnabled(bool on) override { m_enabled = on; }
    void setApplyToNewWindows(bool on) override { m_newWindows = on; }
    void applyWindow(QWidget *window) override;
    void applyNewWindow(QWidget *window) override;

    const QString &styleSheet() const { return m_styleSheet; }

private:
    QString m_styleSheet;
    bool m_loaded = false;
    qint32 m_options = 0;
    bool m_enabled = false;
    bool m_newWindows = false;
};

} // namespace quillfen
