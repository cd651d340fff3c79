#pragma once

#include "common/ComputerName.h"

#include <QChar>
#include <QDateTime>
#include <QString>

namespace orv {

// The free routines shared by every window. Texts are QStrings with the semantics of 8-bit Windows-1252
// strings: a character's code is its Windows-1252 byte, and a character the code page lacks counts as one
// above 126 (it is never printable, never an atom character of an address).

// CNPJ check digits (modulo 11). A text longer than 14 characters is read through the mask
// "99.999.999/9999-99"; an empty or blank field passes; a non-digit makes it fail.
bool validateCnpj(const QString& cnpj);

// "12345678" -> "12345-678"; "" -> "-".
QString formatPostalCode(const QString& postalCode);

// Strips characters outside codes 33..126 from the start, keeps at most the next 255 characters, then strips
// from the end. What lies between the first and the last kept character stays.
QString trimNonPrintable(const QString& text);

// Stripped, then filled on the left to the width with '0' or blanks; a text that does not fit gives the width
// in '*'.
QString padZeros(const QString& text, int width);
QString padBlanks(const QString& text, int width);

// Stripped, then by kind: 'C' left-aligned with blanks (a longer text stays whole), 'N' padZeros, 'S'
// padBlanks. Any other kind gives an empty text.
QString fixedField(const QString& text, QChar kind, int width);

// Right-aligned in the width with blanks, a longer text cut to its first width characters; no stripping.
QString rightAlignCut(const QString& text, int width);

// The receipt printer has no accented letters: "Ação" -> "Acao". The length never changes.
QString removeAccents(const QString& text);

// Whole days from first to second, truncated towards zero, as decimal text ("2", "-2", "0"). Like the
// calendar arithmetic of the stored values, a clock change in between does not count.
QString dayDifference(const QDateTime& first, const QDateTime& second);

// FEBRABAN modulo-10 check digit of a digit text, as one character. Throws std::invalid_argument for a
// character that is not a digit.
QString moduloTenDigit(const QString& digits);

// FEBRABAN modulo-11 check digit of a collection code (value identifiers 8 and 9): weights 2 to 9 from the
// last digit leftwards, cycling; remainder 0 or 1 gives 0, 10 gives 1, any other r gives 11 - r. One
// character; throws std::invalid_argument for a character that is not a digit.
QString moduloElevenDigit(const QString& digits);

// "C:\dados" -> "C:\dados\"; "" -> "\".
QString withTrailingBackslash(const QString& folder);

// A folder as this platform joins a file name to it: ending in one '/' ("/srv/lotes" -> "/srv/lotes/"). A
// trailing backslash stored by an older installation counts as the separator it was ("/srv/lotes\" ->
// "/srv/lotes/"). An empty text stays empty.
QString withTrailingSeparator(const QString& folder);

// Reversible scrambling of stored passwords: mode "C" scrambles (random start, "AB12..." hexadecimal pairs),
// "D" unscrambles. Any other mode, or an empty text, gives an empty text. "D" throws std::invalid_argument
// for text that is not made of hexadecimal pairs.
QString scramble(const QString& mode, const QString& key, const QString& text);
// Mode "C" from a given starting value 0..255 instead of a random one.
QString scrambleFrom(int start, const QString& key, const QString& text);

// Address check: a dot-atom or quoted local part, '@', and a domain of two or more labels, each starting
// with a letter and made of letters, digits and inner hyphens.
bool validateEmail(const QString& address);

} // namespace orv
