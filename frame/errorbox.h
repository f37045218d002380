#pragma once

#include "platform/failure.h"

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace quillfen {

struct Services;

inline const QString kTagPrefix = QStringLiteral("Pelmora2021/08/31.");

// "Pelmora2021/08/31.Form1.Form_Load" from "Form1" and "Form_Load".
QString errorTag(const QString &module, const QString &handler);

QString errorBoxText(const QString &description, const QString &tag, int line, const QString &supportAddress);

// Shows the "Application Error" box and returns when it is closed.
void reportError(Services &services, QWidget *owner, const QString &tag, int line, const QString &description);

// One user-level operation: runs numbered steps, reports a failing step in
// the error box with the operation's tag and the step's number, and lets the
// operation go on with its next step.
class Operation
{
public:
    Operation(Services &services, QWidget *owner, QString tag)
        : m_services(services), m_owner(owner), m_tag(std::move(tag))
    { }

    // True when the step ran to its end. A step run inside another step
    // hands the current number back to the outer step when it ends, so a
    // later failure of the outer step reports the outer step's number.
    template <typename Step> bool step(int line, Step &&action)
    {
        const int outer = m_line;
        const bool nested = m_depth > 0;
        m_line = line;
        ++m_depth;
        bool ran = false;
        try {
            std::forward<Step>(action)();
            ran = true;
        } catch (const Failure &failure) {
            report(failure.description());
        } catch (const std::bad_alloc &) {
            report(QStringLiteral("Out of memory"));
        } catch (const std::exception &error) {
            report(QString::fromLocal8Bit(error.what()));
        }
        --m_depth;
        if (nested)
            m_line = outer;
        return ran;
    }

    int line() const { return m_line; }
    const QString &tag() const { return m_tag; }

private:
    void report(const QString &description);

    Services &m_services;
    QWidget *m_owner;
    QString m_tag;
    int m_line = 0;
    int m_depth = 0;
};

} // namespace quillfen
