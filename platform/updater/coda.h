#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The trailer of an update package: INI text in the Windows ANSI code page that begins with the
// section line "[Informazioni]" and runs to the last byte of the file (the package is a zip
// archive whose comment is the trailer, and a zip comment is the file's last bytes). The program's
// version check and the updater both read it here.
namespace aggiornamento {

// The longest trailer, counted from its "[" to the last byte.
inline constexpr qsizetype kLunghezzaMassimaCoda = 20001;

struct Coda {
    // The trailer from its marker, or, without a marker, the last bytes looked at (at most
    // kLunghezzaMassimaCoda; the whole file when it is shorter).
    QByteArray testo;
    bool trovata = false;
};

// Scans the end of a file backwards for the marker: the marker nearest to the end wins, and one
// that starts more than kLunghezzaMassimaCoda bytes before the end is not seen. `fineFile` is the
// file's content or at least its last kLunghezzaMassimaCoda bytes. Pure.
Coda CercaCoda(const QByteArray& fineFile);

// The scan over the file at that path; nullopt when it cannot be read.
std::optional<Coda> LeggiCoda(const QString& percorso);

// The value of a key of the trailer's "[Informazioni]" section (keys without regard to case,
// blanks around the value dropped); empty when the key is missing.
QString ValoreCoda(const QByteArray& coda, const QString& chiave);

// A version "major.minor.revision" of three whole numbers from 0 to 9999 as 12 digits
// ("1.11.41" gives "000100110041"), so that two versions compare as texts; nullopt for any other
// text.
std::optional<QString> VersioneDodiciCifre(const QString& versione);

// The version the trailer of the package at that path states ("1.12.0"); empty when the package
// cannot be read or states none.
QString VersionePacchetto(const QString& pacchetto);

// True when the trailer of the package at that path states a version (VersioneDodiciCifre)
// newer than `versioneDodiciCifre`.
bool PacchettoPiuRecente(const QString& pacchetto, const QString& versioneDodiciCifre);

} // namespace aggiornamento
