#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace MainModulo {

// The number in decimal ("-" in front when negative), filled on the left with the first character
// of `cCarattere` and cut to its last `nLarghezza` characters: 12, 5, "0" gives "00012"; 98765, 3
// gives "765". At most 30 fill characters are put in front. Throws std::invalid_argument for an
// empty fill text or a negative width.
QString NumeroConZeri(long nNumero, int nLarghezza, const QString& cCarattere);

} // namespace MainModulo

// Cleaning of typed text before it becomes a code, a file name or a quoted SQL value.
namespace qoGestioneStringhe {

// The text upper-cased and trimmed of blanks, keeping only the digits 0-9, the letters A-Z and,
// unless `lSenzaSpazi`, the blanks: "  ab-c 12è " gives "AB C 12", or "ABC12" without blanks.
QString SoloAlfanumerici(const QString& cTesto, bool lSenzaSpazi);

// `nLarghezza` copies of the first character of `cCarattere` in front of the text, cut to the last
// `nLarghezza` characters. Throws std::invalid_argument for an empty fill text or a negative width.
QString RiempiSinistra(const QString& cTesto, int nLarghezza, const QString& cCarattere);

// Upper-cases and trims the code, storing that back into `cCodice`; an all-digit code is then
// right-aligned with blanks to the width (so that it matches codes stored that way).
QString AllineaCodice(QString& cCodice, int nLarghezza);

// True when every character is a digit 0-9, and for the empty text.
bool SoloCifre(const QString& cTesto);

// Attribute that makes `DirProtetta` find folders too.
constexpr int kAttributoCartella = 16;

// The name (without folder) of the first file that matches the path, which may end in a pattern
// with "*" and "?"; folders count too when `nAttributi` holds kAttributoCartella. The empty text
// when nothing matches or the path cannot be searched; never fails.
QString DirProtetta(const QString& cPercorso, int nAttributi);

// Blanks (spaces only, as the text rules of the program mean them) removed at both ends.
QString TagliaSpazi(const QString& cTesto);

// The date in the short form of the user's locale, as the system writes dates; a system with no
// language set (the "C" locale, which writes English month names) writes it as Italy does.
QString DataBreve(const QDate& data, const QLocale& sistema = QLocale::system());

// A date value as the windows show it: "dd/mm/yyyy", followed by " hh:mm:ss" when it has a time of
// day other than midnight.
QString TestoData(const QDateTime& data);

} // namespace qoGestioneStringhe
