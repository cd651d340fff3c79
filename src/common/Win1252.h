#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

namespace orv {

// Windows-1252 text for the receipt printer, the daily log and the bank files. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081 etc., so every byte round-trips.

// Every character without a Windows-1252 byte becomes '?' (one per character, surrogate pairs included).
QByteArray toWin1252(QStringView text);
QString fromWin1252(const QByteArray& bytes);

// The byte of the character in Windows-1252, or -1 when it has none.
int win1252Code(QChar character);
QChar win1252Char(quint8 code);

} // namespace orv
