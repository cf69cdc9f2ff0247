/*
 * Finds a package's trailer by reading at most the last kLunghezzaMassimaCoda bytes of the file
 * and keeping what follows the last marker. ValoreCoda reads keys from that text.
 * PacchettoPiuRecente chains the read, the key "Versione" and VersioneDodiciCifre into one
 * comparison.
 */
#include "platform/updater/coda.h"

#include "platform/text/ansi.h"

#include <QFile>
#include <QStringList>

namespace aggiornamento {

namespace {
const QByteArray kMarcatore = QByteArrayLiteral("[Informazioni]");
} // namespace

Coda CercaCoda(const QByteArray& fineFile)
{
    const QByteArray ultimi = fineFile.right(kLunghezzaMassimaCoda);
    const qsizetype posizione = ultimi.lastIndexOf(kMarcatore);
    if (posizione < 0)
        return {ultimi, false};
    return {ultimi.mid(posizione), true};
}

std::optional<Coda> LeggiCoda(const QString& percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file shorter than the limit is read from its first byte.
    const qint64 inizio = std::max<qint64>(0, file.size() - kLunghezzaMassimaCoda);
    if (!file.seek(inizio))
        return std::nullopt;
    const QByteArray fine = file.read(kLunghezzaMassimaCoda);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return CercaCoda(fine);
}

QString ValoreCoda(const QByteArray& coda, const QString& chiave)
{
    const QStringList righe = ansi::decodifica(coda).split(QLatin1Char('\n'));
    // Starts at 1 to skip the marker line. trimmed also drops the CR of CR LF lines, and the next
    // section header ends the search.
    for (qsizetype i = 1; i < righe.size(); ++i) {
        const QString riga = righe[i].trimmed();
        if (riga.startsWith(QLatin1Char('[')))
            break;
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        if (uguale > 0 && riga.left(uguale).trimmed().compare(chiave, Qt::CaseInsensitive) == 0)
            return riga.mid(uguale + 1).trimmed();
    }
    return {};
}

std::optional<QString> VersioneDodiciCifre(const QString& versione)
{
    const QStringList parti = versione.split(QLatin1Char('.'));
    if (parti.size() != 3)
        return std::nullopt;
    QString risultato;
    for (const QString& parte : parti) {
        bool numero = false;
        const int valore = parte.toInt(&numero);
        // The first-character check rejects parts such as "-1", which toInt reads as a number
        // within range.
        if (!numero || parte.isEmpty() || !parte.front().isDigit() || valore > 9999)
            return std::nullopt;
        risultato += QString::number(valore).rightJustified(4, QLatin1Char('0'));
    }
    return risultato;
}

QString VersionePacchetto(const QString& pacchetto)
{
    const std::optional<Coda> coda = LeggiCoda(pacchetto);
    return coda && coda->trovata ? ValoreCoda(coda->testo, QStringLiteral("Versione")) : QString();
}

bool PacchettoPiuRecente(const QString& pacchetto, const QString& versioneDodiciCifre)
{
    const std::optional<QString> versione = VersioneDodiciCifre(VersionePacchetto(pacchetto));
    // Both texts have 12 digits, so text order is number order. An empty stored version is below
    // any valid one.
    return versione && *versione > versioneDodiciCifre;
}

} // namespace aggiornamento
