/*
 * Turns free text into search words and their stems. SoloLettere blanks every non-letter while
 * keeping each position, and EstraiChiaviRicerca splits the result at blanks. It then drops stop
 * words and short words and cuts each remaining word to a stem. ParolaVuota's set is built once,
 * on first use, from the 26 single capital letters and a fixed list of Italian articles,
 * prepositions and adverbs.
 */
#include "lookups/indicizzazionetesti.h"

#include <QSet>

namespace qoIndicizzazioneTesti {
namespace {

bool Lettera(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'à' || u == u'è' || u == u'é' || u == u'ì'
           || u == u'ò' || u == u'ù';
}

bool ParolaVuota(const QString& cMaiuscolo)
{
    static const QSet<QString> kVuote = [] {
        QSet<QString> parole;
        for (char lettera = 'A'; lettera <= 'Z'; ++lettera)
            parole.insert(QString(QLatin1Char(lettera)));
        const QString elenco = QStringLiteral(
            "DI A DA IN CON SU PER TRA FRA "
            "AL NEL SUL DEL DAL COL ALL NELL SULL DELL DALL ALLO NELLO SULLO DELLO DALLO "
            "AI NEI SUI DEI DAI COI AGLI NEGLI SUGLI DEGLI DAGLI "
            "ALLA NELLA SULLA DELLA DALLA ALLE NELLE SULLE DELLE DALLE "
            "IL LO LA I GLI LE UN UNO UNA "
            "AD ED GIÀ PIÙ NON SOLO ECCO");
        for (const QString& parola : elenco.split(QLatin1Char(' ')))
            parole.insert(parola);
        return parole;
    }();
    return kVuote.contains(cMaiuscolo);
}

} // namespace

QString SoloLettere(const QString& cTesto)
{
    QString pulito(cTesto.size(), QLatin1Char(' '));
    for (qsizetype i = 0; i < cTesto.size(); ++i)
        if (Lettera(cTesto[i]))
            pulito[i] = cTesto[i];
    return pulito;
}

std::optional<QList<ChiaveRicerca>> EstraiChiaviRicerca(const QString& cTesto)
{
    QString testo = cTesto;
    // A leading digit drops the first two characters: "3 fatture" becomes "fatture", and "12abc"
    // becomes "abc". A lone digit leaves empty text, which gives no value.
    if (!testo.isEmpty() && testo[0] >= QLatin1Char('0') && testo[0] <= QLatin1Char('9'))
        testo.remove(0, 2);
    if (testo.isEmpty())
        return std::nullopt;

    const QStringList pezzi = SoloLettere(testo).split(QLatin1Char(' '));
    // The list is sized to all pieces, so the rows after the kept words stay default-constructed,
    // with both strings empty.
    QList<ChiaveRicerca> righe(pezzi.size());
    qsizetype k = 0;
    for (const QString& pezzo : pezzi) {
        // Stop words are checked in upper case, so "Della" and "della" are both skipped.
        if (pezzo.isEmpty() || ParolaVuota(pezzo.toUpper()))
            continue;
        const QString parola = pezzo.toLower();
        if (parola.size() <= 2)
            continue;
        // The stem drops the last letter, then also a trailing "h". So "fatture" gives "fattur",
        // and "banche" gives "banc", the same as "banca".
        QString radice = parola.chopped(1);
        if (radice.endsWith(QLatin1Char('h')))
            radice.chop(1);
        righe[k++] = {parola, radice};
    }
    return righe;
}

} // namespace qoIndicizzazioneTesti
