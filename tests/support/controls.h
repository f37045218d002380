#pragma once

#include <QWidget>

namespace quillfen {

// The control of a window by its name. A control that is missing, or is not
// a T, ends the test run naming it, instead of handing back a null pointer.
template <typename T> T *control(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window->objectName()), T::staticMetaObject.className(), name);
    return found;
}

} // namespace quillfen
