#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace orv::test {

// A file's whole content; empty when it cannot be read, so a comparison with what was expected fails.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file made (or replaced) with exactly `bytes`; the test fails here when it cannot be opened.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace orv::test
