/*
 * Text helpers for codes and file names: blank trimming, filtering to A-Z and 0-9, left filling of
 * numbers and codes, lookup of the first file matching a name or pattern, and date formatting.
 * Both fill functions run the same argument check before the fill character is read. AllineaCodice
 * combines TagliaSpazi, SoloCifre and RiempiSinistra.
 */
#include "core/stringhe.h"

#include "platform/files/filesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace {

// Runs before `cCarattere[0]` is read, so an empty fill text is never indexed.
void controllaRiempimento(int nLarghezza, const QString& cCarattere)
{
    if (nLarghezza < 0 || cCarattere.isEmpty())
        throw std::invalid_argument("fill needs a width of 0 or more and a fill character");
}

} // namespace

namespace MainModulo {

QString NumeroConZeri(long nNumero, int nLarghezza, const QString& cCarattere)
{
    controllaRiempimento(nLarghezza, cCarattere);
    // The fill is always 30 characters: -5, 3, "0" gives "0-5", and a width above the number's
    // length plus 30 returns fewer characters than asked.
    return (QString(30, cCarattere[0]) + QString::number(nNumero)).right(nLarghezza);
}

} // namespace MainModulo

namespace qoGestioneStringhe {

QString TagliaSpazi(const QString& cTesto)
{
    qsizetype inizio = 0;
    qsizetype fine = cTesto.size();
    // Only U+0020 counts as a blank: tabs and other white space stay.
    while (inizio < fine && cTesto[inizio] == u' ')
        ++inizio;
    while (fine > inizio && cTesto[fine - 1] == u' ')
        --fine;
    return cTesto.mid(inizio, fine - inizio);
}

QString SoloAlfanumerici(const QString& cTesto, bool lSenzaSpazi)
{
    QString risultato;
    // Upper-casing comes first and trimming before filtering, so a dropped character between
    // blanks leaves both: "a - b" gives "A  B".
    for (const QChar c : TagliaSpazi(cTesto.toUpper())) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c == u' ' && !lSenzaSpazi))
            risultato.append(c);
    }
    return risultato;
}

QString RiempiSinistra(const QString& cTesto, int nLarghezza, const QString& cCarattere)
{
    controllaRiempimento(nLarghezza, cCarattere);
    // A longer text loses its left part: "ABCDE", 3 gives "CDE"; width 0 gives the empty text.
    return (QString(nLarghezza, cCarattere[0]) + cTesto).right(nLarghezza);
}

QString AllineaCodice(QString& cCodice, int nLarghezza)
{
    cCodice = TagliaSpazi(cCodice.toUpper());
    // Checked before SoloCifre, which is true for the empty text and would yield a row of blanks.
    if (cCodice.isEmpty())
        return {};
    // "12", 5 gives "   12"; "A1" stays as it is.
    return SoloCifre(cCodice) ? RiempiSinistra(cCodice, nLarghezza, QStringLiteral(" ")) : cCodice;
}

bool SoloCifre(const QString& cTesto)
{
    return std::all_of(cTesto.cbegin(), cTesto.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString DirProtetta(const QString& cPercorso, int nAttributi)
{
    const bool cartelle = (nAttributi & kAttributoCartella) != 0;
    QString percorso = cPercorso;
    // A lone "/" is kept; other trailing slashes go so that fileName() gives the last component.
    while (percorso.size() > 1 && percorso.endsWith(u'/'))
        percorso.chop(1);
    const QFileInfo info(percorso);
    QString modello = info.fileName();
    if (modello.isEmpty())
        return {};
    if (!modello.contains(u'*') && !modello.contains(u'?')) {
        if (cartelle && info.isDir())
            return modello;
        return QOFileSystem::RisolviFile(info.path(), modello);
    }
    // As on Windows, "*.*" means every name, also one without a dot.
    if (modello.endsWith(QStringLiteral("*.*")))
        modello.chop(2);
    QDir::Filters filtri = QDir::Files | QDir::Hidden | QDir::System;
    if (cartelle)
        filtri |= QDir::Dirs | QDir::NoDotAndDotDot;
    // Sorted by name, so the first match in name order is returned.
    const QStringList trovati = QDir(info.path()).entryList({modello}, filtri, QDir::Name);
    return trovati.isEmpty() ? QString() : trovati.first();
}

QString DataBreve(const QDate& data, const QLocale& sistema)
{
    const QLocale locale = sistema.language() == QLocale::C ? QLocale(QLocale::Italian, QLocale::Italy) : sistema;
    return locale.toString(data, QLocale::ShortFormat);
}

QString TestoData(const QDateTime& data)
{
    // A time of exactly midnight cannot be told from a date without time: both show the date only.
    return data.time() == QTime(0, 0) ? data.toString(QStringLiteral("dd/MM/yyyy"))
                                      : data.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace qoGestioneStringhe
