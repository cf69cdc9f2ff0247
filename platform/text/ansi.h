#pragma once

#include <QByteArray>
#include <QString>

// The Windows ANSI code page (1252) of the files and texts that the program shares with the
// Windows world: INI files, trace files, rights strings, scrambled settings.
namespace ansi {

// The character with that code page byte; the five bytes 1252 leaves undefined map to the
// control characters of the same number, so every byte round-trips.
QChar carattere(unsigned char byte);

// The code page byte of a character, or '?' when the code page has no such character.
unsigned char byte(QChar carattere);

QString decodifica(const QByteArray& testo);
QByteArray codifica(const QString& testo);

} // namespace ansi
