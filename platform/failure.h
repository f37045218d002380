#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quillfen {

// A failure as the failing component describes it. Adapters throw it; only a
// window's step runner turns it into the error box.
class Failure : public std::exception
{
public:
    explicit Failure(QString description) : m_description(std::move(description)), m_utf8(m_description.toUtf8()) { }

    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

} // namespace quillfen
