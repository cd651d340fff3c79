#pragma once

#include <QObject>
#include <QString>

namespace orv::test {

// A window's control by its objectName (the program names each control as its member); a name that finds
// none stops the run, naming it.
template <class T> T* child(const QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qUtf8Printable(name));
    return found;
}

template <class T> T* child(const QObject* parent, const char* name)
{
    return child<T>(parent, QString::fromLatin1(name));
}

} // namespace orv::test
