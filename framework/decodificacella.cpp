/*
 * Decodes a grid cell's value by its column's rule, writes the description into a label, and
 * returns whether the value is accepted. Decodifica reads the rule from the field and uses element
 * 0 to choose the address-book, describe-only or verify routine. Each routine opens its query
 * under the shared look-up alias inside a GuardiaTabella scope, with the value put into the
 * template by InserisciValore. The alias, the query opener and the rows accessor here are the ones
 * decodifica also uses for card fields.
 */
#include "framework/decodificacella.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "framework/datoscheda.h"
#include "framework/partitaiva.h"
#include "framework/segnaposto.h"
#include "platform/db/recordset.h"

#include <QLabel>
#include <QRegularExpression>

namespace decodificaCella {

namespace {

const QString kSegnaposto = QStringLiteral("@VALORE");

bool NumeroIntero(const QString& testo)
{
    // The pattern is an optional minus followed by one or more digits and nothing else, so empty
    // text, spaces, decimals and a plus sign all fail.
    static const QRegularExpression intero(QStringLiteral("^-?\\d+$"));
    return intero.match(testo).hasMatch();
}

// The query with its bracket tokens resolved from the session-data store, then the value put in.
// Nothing when a token names no session value or the value is refused: the query cannot run.
std::optional<QString> Componi(const QString& modello, const QString& valore, bool conGettoni)
{
    QString testo = modello;
    if (conGettoni) {
        // A bracket name without a session value gives nothing instead of throwing, so the caller
        // reads it as a query that cannot run.
        try {
            testo = segnaposto::RisolviDatiGlobali(testo, u'[', u']');
        } catch (const mDittaInLinea::DatoMancante&) {
            return std::nullopt;
        }
    }
    return InserisciValore(testo, valore);
}

QString Elemento(const QVariantList& specifica, int i)
{
    // An index out of range reads as empty, so a short rule fails at the query instead of
    // throwing.
    return i < specifica.size() ? specifica[i].toString() : QString();
}

bool DecodificaRubrica(DatoScheda& dato, QLabel& etichetta, const QVariantList& specifica, bool conto)
{
    if (!dato.DecodificaAbilitata())
        return true;
    // A grid cell takes a code of fewer than 6 digits; the letter alone leaves no code, so that
    // query cannot run and the value passes.
    const RicercaRubrica ricerca = QueryRubrica(dato.Valore().toString(), conto, 5);
    // A miss accepts a plain code or a C/F code and refuses a VAT-number or search-key look-up.
    const bool perCodice = ricerca.per == RicercaRubrica::Per::Codice || ricerca.per == RicercaRubrica::Per::Prefisso;
    const qoGestioneTabelle::GuardiaTabella tabella(AliasRicerca());
    // A query that cannot run accepts the value unchanged.
    if (!ApriRicerca(Elemento(specifica, 1), ricerca.sql, false))
        return true;
    db::Recordset& righe = RigheRicerca();
    if (righe.isEOF())
        return perCodice;
    etichetta.setText(righe.value(QStringLiteral("RagioneSociale")).toString());
    const QVariant codice = righe.value(QStringLiteral("Codice"));
    // A C/F code is rebuilt from its letter and the code padded to five digits; a VAT number or
    // key search is replaced by the code found; a plain code stays as typed.
    if (!ricerca.prefisso.isEmpty())
        dato.setValore(ricerca.prefisso + MainModulo::NumeroConZeri(long(codice.toLongLong()), 5, QStringLiteral("0")));
    else if (!perCodice)
        dato.setValore(codice.toString());
    return true;
}

bool DecodificaCodice(DatoScheda& dato, QLabel& etichetta, const QVariantList& specifica)
{
    if (!dato.DecodificaAbilitata())
        return true;
    const qoGestioneTabelle::GuardiaTabella tabella(AliasRicerca());
    // Here a query that cannot run refuses the value, unlike the address-book kinds, and bracket
    // names are not resolved.
    if (!ApriRicerca(Elemento(specifica, 1), InserisciValore(Elemento(specifica, 2), dato.Valore().toString()), true))
        return false;
    db::Recordset& righe = RigheRicerca();
    if (righe.isEOF()) {
        // A sixth element that is the last one is the fallback description; with any other length,
        // a miss leaves the label as it was and still accepts.
        if (specifica.size() == 6)
            etichetta.setText(Elemento(specifica, 5));
        return true;
    }
    etichetta.setText(righe.value(Elemento(specifica, 4)).toString());
    return true;
}

bool VerificaCodice(DatoScheda& dato, QLabel& etichetta, const QVariantList& specifica, bool alternativo)
{
    if (!dato.DecodificaAbilitata())
        return true;
    const QString chiave = Elemento(specifica, 1);
    const QString valore = dato.Valore().toString();
    QString query = Elemento(specifica, 2);
    bool perAlternativa = false;
    if (alternativo) {
        const qoGestioneTabelle::GuardiaTabella tabella(AliasRicerca());
        if (ApriRicerca(chiave, Componi(Elemento(specifica, 5), valore, true), false) && !RigheRicerca().isEOF()) {
            query = QStringLiteral("SELECT %1, %2 FROM %3 WHERE ID = %4")
                        .arg(Elemento(specifica, 7), Elemento(specifica, 4), Elemento(specifica, 6))
                        .arg(RigheRicerca().value(0).toLongLong());
            perAlternativa = true;
        }
    }
    // The first guard has already closed the alias, so the main query can reopen it.
    const qoGestioneTabelle::GuardiaTabella tabella(AliasRicerca());
    if (!ApriRicerca(chiave, perAlternativa ? std::optional(query) : Componi(query, valore, true), true))
        return false;
    db::Recordset& righe = RigheRicerca();
    if (righe.isEOF()) {
        if (specifica.size() == 6) {
            etichetta.setText(Elemento(specifica, 5));
            return true;
        }
        // Without a fallback, the user is told and the value is refused.
        qoSistema::Messaggio(dato.Descrizione + QStringLiteral(" inesistente!"), 48);
        return false;
    }
    if (perAlternativa)
        dato.setValore(righe.value(Elemento(specifica, 7)).toString());
    etichetta.setText(righe.value(Elemento(specifica, 4)).toString());
    return true;
}

} // namespace

// Walks the template from one placeholder to the next, copying the text between them. A
// placeholder counts as quoted only when an apostrophe stands right before and right after it. For
// example, 5 in "Id=@VALORE" gives "Id=5", O'Hara in "N='@VALORE'" gives "N='O''Hara'", and abc in
// "Id=@VALORE" gives nothing.
std::optional<QString> InserisciValore(const QString& modello, const QString& valore)
{
    QString risultato;
    qsizetype inizio = 0;
    for (qsizetype i = modello.indexOf(kSegnaposto); i >= 0; i = modello.indexOf(kSegnaposto, inizio)) {
        risultato += modello.mid(inizio, i - inizio);
        inizio = i + kSegnaposto.size();
        const bool traApici = i > 0 && modello[i - 1] == u'\'' && inizio < modello.size() && modello[inizio] == u'\'';
        if (traApici) {
            risultato += QString(valore).replace(u'\'', QStringLiteral("''"));
        } else if (NumeroIntero(valore)) {
            risultato += valore;
        } else {
            return std::nullopt;
        }
    }
    return risultato + modello.mid(inizio);
}

bool Decodifica(DatoScheda& dato, QLabel& etichetta)
{
    const QVariantList specifica = dato.ParametriDecodifica();
    if (specifica.isEmpty())
        return true;
    const QString tipo = specifica[0].toString();
    if (tipo == QLatin1String("DecodificaRubrica") || tipo == QLatin1String("DecodificaRubricaConto"))
        return DecodificaRubrica(dato, etichetta, specifica, tipo.endsWith(QLatin1String("Conto")));
    if (tipo == QLatin1String("DecodificaCodice"))
        return DecodificaCodice(dato, etichetta, specifica);
    if (tipo == QLatin1String("VerificaCodice") || tipo == QLatin1String("VerificaCodiceAlternativo"))
        return VerificaCodice(dato, etichetta, specifica, tipo == QLatin1String("VerificaCodiceAlternativo"));
    // CodiceEsistente and the verify address-book kinds land here too and are refused.
    return false;
}

// The cases are tried in order, so a valid VAT number is never read as a code even when it is all
// digits. With cifreCodice 6, 123 is a Codice search, and C123 with conto is a Prefisso search for
// Codice=123.
RicercaRubrica QueryRubrica(const QString& valore, bool conto, int cifreCodice)
{
    const QString base = QStringLiteral("SELECT Codice, RagioneSociale FROM Rubrica WHERE ");
    RicercaRubrica ricerca;
    if (QOVatCheck::PartitaIvaValida(valore)) {
        ricerca.per = RicercaRubrica::Per::PartitaIva;
        ricerca.sql = base + QStringLiteral("PartitaIva='") + valore + QLatin1Char('\'');
    } else if (valore.size() <= cifreCodice && qoGestioneStringhe::SoloCifre(valore)) {
        ricerca.per = RicercaRubrica::Per::Codice;
        ricerca.sql = base + QStringLiteral("Codice=") + valore;
    } else if (conto && (valore.startsWith(u'C') || valore.startsWith(u'F')) &&
               qoGestioneStringhe::SoloCifre(valore.mid(1))) {
        ricerca.per = RicercaRubrica::Per::Prefisso;
        ricerca.prefisso = valore.left(1);
        ricerca.sql = base + QStringLiteral("Codice=") + valore.mid(1);
    } else {
        const QString chiave = qoGestioneStringhe::SoloAlfanumerici(valore, true);
        // The key's length sets how many leading characters LEFT compares, so any search key that
        // begins with it matches.
        ricerca.sql = base + QStringLiteral("LEFT(ChiaveRicerca,%1) = '%2'").arg(chiave.size()).arg(chiave);
    }
    return ricerca;
}

const QString& AliasRicerca()
{
    static const QString alias = QStringLiteral("tmpRS");
    return alias;
}

bool ApriRicerca(const QString& cChiave, const std::optional<QString>& sql, bool lCrea)
{
    // An empty optional returns false without touching the database.
    return sql && qoGestioneTabelle::ApriTabella(cChiave, *sql, AliasRicerca(), lCrea);
}

db::Recordset& RigheRicerca()
{
    return qoGestioneTabelle::colTabelle(AliasRicerca());
}

} // namespace decodificaCella
