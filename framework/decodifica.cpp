/*
 * Runs a card field's decode rule, a list whose element 0 names the kind, and shows what the
 * look-up found in a QLabel. Esegui passes the kind to Codice, CodiceEsistente or Rubrica. Each of
 * these prepares the label and returns early when decoding is off for the value. Otherwise it
 * opens a query through decodificaCella under the shared look-up alias, inside a GuardiaTabella
 * scope, so the alias is closed before the label is finished. Missing rule elements, absent
 * columns and bracket names without a value are thrown as exceptions; Esegui turns them into one
 * message, and the field then passes.
 */
#include "framework/decodifica.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "framework/controlli.h"
#include "framework/datoscheda.h"
#include "framework/decodificacella.h"
#include "framework/partitaiva.h"
#include "framework/segnaposto.h"
#include "platform/db/recordset.h"

#include <QLabel>

#include <stdexcept>

namespace decodifica {

namespace {

// These are the background of a found description, and of the not-found notice that Inesistente
// sets.
const QColor kSfondoDescrizione(224, 224, 224); // 14737632
const QColor kSfondoInesistente(255, 192, 192); // 12632319

// A decode rule that cannot be run as written.
class SpecificaNonValida : public std::runtime_error
{
public:
    // The message text is held as UTF-8 by toStdString, and Esegui turns it back with
    // fromStdString to show it after "non è utilizzabile: ".
    explicit SpecificaNonValida(const QString& testo)
        : std::runtime_error(testo.toStdString())
    {
    }
};

// A missing index throws, so a rule that is too short is reported instead of being read as an
// empty string.
QString Elemento(const QVariantList& parametri, int indice)
{
    if (indice >= parametri.size())
        throw SpecificaNonValida(QStringLiteral("manca l'elemento %1").arg(indice));
    return parametri.at(indice).toString();
}

QLabel* Etichetta(const QVariantList& parametri, int indice)
{
    // The element must hold a QObject* that is a QLabel; an index out of range, a non-object or
    // another widget type all give null and throw.
    auto* etichetta = indice < parametri.size() ? qobject_cast<QLabel*>(parametri.at(indice).value<QObject*>()) : nullptr;
    if (!etichetta)
        throw SpecificaNonValida(QStringLiteral("l'elemento %1 non è un'etichetta").arg(indice));
    return etichetta;
}

void Sfondo(QLabel* etichetta, const QColor& colore)
{
    // The Window role is what an auto-filled label paints behind its text; without
    // setAutoFillBackground the colour would not show.
    QPalette tavolozza = etichetta->palette();
    tavolozza.setColor(QPalette::Window, colore);
    etichetta->setPalette(tavolozza);
    etichetta->setAutoFillBackground(true);
}

// Empty, hidden, no border, light grey, sized to its text; its design width kept in its Tag.
void PreparaEtichetta(QLabel* etichetta)
{
    // The Tag is written only once, so the width kept is the one before any later adjustSize or
    // resize; ConcludiEtichetta reads it back as the cap.
    if (controlli::Tag(etichetta).isEmpty())
        controlli::ImpostaTag(etichetta, QString::number(etichetta->width()));
    etichetta->clear();
    etichetta->hide();
    etichetta->setFrameShape(QFrame::NoFrame);
    Sfondo(etichetta, kSfondoDescrizione);
}

void Descrivi(QLabel* etichetta, const QVariant& descrizione)
{
    // A date goes through the shared date formatter; a null value gives empty text.
    if (descrizione.typeId() == QMetaType::QDateTime)
        etichetta->setText(qoGestioneStringhe::TestoData(descrizione.toDateTime()));
    else
        etichetta->setText(descrizione.isNull() ? QString() : descrizione.toString());
}

void Inesistente(QLabel* etichetta, const DatoScheda& campo)
{
    // The background turns to the not-found colour, and PreparaEtichetta sets it back to grey at
    // the next decode.
    etichetta->setText(QStringLiteral("**** ") + campo.Descrizione + QStringLiteral(" inesistente! ****"));
    Sfondo(etichetta, kSfondoInesistente);
}

// Sized to its text but never wider than its design width; the tooltip shows a cut text whole.
void ConcludiEtichetta(QLabel* etichetta)
{
    etichetta->adjustSize();
    // For example, with 200 in the Tag and a text that needs 260 after adjustSize, the label is
    // cut to 200 and the tooltip keeps the whole text. A Tag that is not a number reads as 0.
    const int progetto = controlli::Tag(etichetta).toInt();
    if (etichetta->width() > progetto)
        etichetta->resize(progetto, etichetta->height());
    etichetta->setToolTip(etichetta->text());
}

// Opens the template with the value under the look-ups' alias; false when the statement cannot run.
bool Apri(const QString& cChiave, const QString& modello, const QString& valore, bool lCrea = false)
{
    // When the value does not fit the placeholder, InserisciValore returns nothing and ApriRicerca
    // returns false, so the caller treats it like a query that cannot run.
    return decodificaCella::ApriRicerca(cChiave, decodificaCella::InserisciValore(modello, valore), lCrea);
}

db::Recordset& Righe()
{
    return decodificaCella::RigheRicerca();
}

bool TrovateRighe()
{
    // This is true while the rows under the alias have a current row; right after opening, that
    // means at least one row was found.
    return !Righe().isEOF();
}

QVariant Colonna(const QString& nome)
{
    // The column is checked first, so a rule that names a wrong column becomes a
    // SpecificaNonValida message instead of a read of a missing field.
    if (Righe().fieldIndex(nome) < 0)
        throw SpecificaNonValida(QStringLiteral("la ricerca non restituisce la colonna %1").arg(nome));
    return Righe().value(nome);
}

// A value read from a row, as it enters a statement.
QString Letterale(const QVariant& valore)
{
    // A value that the variant converts to a whole number and that is not a string goes in bare.
    // Anything else, a string of digits included, goes in quoted with its apostrophes doubled:
    // O'Neil becomes 'O''Neil'.
    bool numero = false;
    const qlonglong intero = valore.toLongLong(&numero);
    if (numero && valore.typeId() != QMetaType::QString)
        return QString::number(intero);
    return QLatin1Char('\'') + valore.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

void NonTrovato(const DatoScheda& campo, const Contesto& contesto)
{
    // Only the verify kinds call this; the decode kinds show the not-found text in the label
    // alone.
    qoSistema::Messaggio(campo.Descrizione + QStringLiteral(" inesistente!"), 48, contesto.titolo);
}

// Serves the three code kinds. The rule holds the connection key at 1, the query template at 2,
// the label at 3 and the description column at 4; the alternative kind adds a first query at 5, a
// table at 6 and a code column at 7. Only the verify kinds resolve bracket names in the template
// and can fail the field.
std::uint8_t Codice(QVariantList& parametri, DatoScheda& campo, const Contesto& contesto, const QString& tipo)
{
    const bool verifica = tipo != QLatin1String("DecodificaCodice");
    const bool alternativo = tipo == QLatin1String("VerificaCodiceAlternativo");
    const QString cChiave = Elemento(parametri, 1);
    QLabel* etichetta = Etichetta(parametri, 3);
    const QString colonna = Elemento(parametri, 4);
    // The label is emptied and hidden before the enabled check, so a field with decoding off ends
    // with no description shown.
    PreparaEtichetta(etichetta);
    if (!campo.DecodificaAbilitata())
        return kPassa;
    const QString valore = campo.Valore().toString();

    if (alternativo) {
        const QString tabella = Elemento(parametri, 6);
        const QString colonnaCodice = Elemento(parametri, 7);
        // This guard closes the alias at the end of its block, before the main query reopens it
        // under the same name.
        qoGestioneTabelle::GuardiaTabella righe(decodificaCella::AliasRicerca());
        if (Apri(cChiave, RisolviParentesi(Elemento(parametri, 5)), valore) && TrovateRighe()) {
            // When the alternative query finds a row, its first column is taken as an ID, and the
            // main query is rewritten to read the code and description columns of that row in the
            // table at 6. The rewritten query has no @VALORE, so InserisciValore passes it on
            // unchanged.
            parametri[2] = QStringLiteral("SELECT ") + colonnaCodice + QStringLiteral(", ") + colonna +
                           QStringLiteral(" FROM ") + tabella + QStringLiteral(" WHERE ID = ") + Letterale(Righe().value(0));
            // The marker "@#" tells the later branch that the rewrite happened.
            parametri[5] = QStringLiteral("@#");
        }
    }

    std::uint8_t esito = kPassa;
    {
        qoGestioneTabelle::GuardiaTabella righe(decodificaCella::AliasRicerca());
        const QString modello = verifica ? RisolviParentesi(Elemento(parametri, 2)) : Elemento(parametri, 2);
        // The label is shown before the query runs. If the query cannot run, the label stays shown
        // and empty and the field passes.
        etichetta->show();
        if (Apri(cChiave, modello, valore)) {
            if (!TrovateRighe()) {
                Inesistente(etichetta, campo);
                if (verifica) {
                    NonTrovato(campo, contesto);
                    esito = kFallito;
                }
            } else {
                // Only after the rewrite is the field's value replaced by the code read from the
                // target row.
                if (alternativo && parametri.value(5).toString() == QLatin1String("@#"))
                    campo.setValore(Colonna(Elemento(parametri, 7)));
                Descrivi(etichetta, Colonna(colonna));
            }
        }
    }
    ConcludiEtichetta(etichetta);
    return esito;
}

// Looks for a record that already holds the field's value and offers to open it. Any non-zero Id
// returns kGestito, whether or not the user accepts, so validation stops. No row, a query that
// cannot run, or an Id of 0 lets the field pass. No label is touched.
std::uint8_t CodiceEsistente(QVariantList& parametri, DatoScheda& campo, const Contesto& contesto)
{
    if (!campo.DecodificaAbilitata())
        return kPassa;
    std::int32_t id = 0;
    {
        qoGestioneTabelle::GuardiaTabella righe(decodificaCella::AliasRicerca());
        if (Apri(Elemento(parametri, 1), Elemento(parametri, 2), campo.Valore().toString(), true) && TrovateRighe())
            id = Colonna(QStringLiteral("Id")).toInt();
    }
    if (id == 0)
        return kPassa;
    // The record is opened only when the user answers yes and the context supplies apriRecord.
    if (qoSistema::Messaggio(campo.Descrizione + QStringLiteral(" esistente. Vuoi modificarlo?"), 36, contesto.titolo) ==
            qoSistema::kSI &&
        contesto.apriRecord)
        contesto.apriRecord(id);
    return kGestito;
}

// Serves the four address-book kinds: the label is element 2, and QueryRubrica classifies the
// value, taking codes of up to 6 digits.
std::uint8_t Rubrica(QVariantList& parametri, DatoScheda& campo, const Contesto& contesto, const QString& tipo)
{
    const bool conto = tipo.endsWith(QLatin1String("Conto"));
    const bool verifica = tipo.startsWith(QLatin1String("Verifica"));
    const QString cChiave = Elemento(parametri, 1);
    QLabel* etichetta = Etichetta(parametri, 2);
    PreparaEtichetta(etichetta);
    if (!campo.DecodificaAbilitata())
        return kPassa;

    using Per = decodificaCella::RicercaRubrica::Per;
    const auto [per, sql, prefisso] = decodificaCella::QueryRubrica(campo.Valore().toString(), conto, 6);

    std::uint8_t esito = kPassa;
    {
        qoGestioneTabelle::GuardiaTabella righe(decodificaCella::AliasRicerca());
        etichetta->show();
        if (decodificaCella::ApriRicerca(cChiave, sql)) {
            if (!TrovateRighe()) {
                Inesistente(etichetta, campo);
                if (verifica)
                    NonTrovato(campo, contesto);
                // A VAT number or search key that is not found fails the field even for the decode
                // kinds; a plain code or a C/F code fails only when verifying.
                if (verifica || per == Per::PartitaIva || per == Per::Chiave)
                    esito = kFallito;
            } else {
                Descrivi(etichetta, Colonna(QStringLiteral("RagioneSociale")));
                // A VAT number or search key is replaced by the code found. A C/F code is rebuilt
                // from its letter and the code zero-padded to five digits: C and 42 give C00042. A
                // plain code is left as typed.
                if (per == Per::PartitaIva || per == Per::Chiave)
                    campo.setValore(Colonna(QStringLiteral("CODICE")));
                else if (per == Per::Prefisso)
                    campo.setValore(prefisso + QStringLiteral("%1").arg(Colonna(QStringLiteral("CODICE")).toLongLong(), 5,
                                                                        10, QLatin1Char('0')));
            }
        }
    }
    ConcludiEtichetta(etichetta);
    return esito;
}

} // namespace

// The same label steps as the decode rules are reused, so a description set by hand looks the same
// and is capped the same way.
void MostraDescrizione(QLabel* etichetta, const QString& testo)
{
    PreparaEtichetta(etichetta);
    etichetta->setText(testo);
    etichetta->show();
    ConcludiEtichetta(etichetta);
}

QString RisolviParentesi(const QString& testo)
{
    return segnaposto::RisolviDatiGlobali(testo, u'[', u']');
}

std::uint8_t Esegui(QVariantList& parametri, DatoScheda& campo, const Contesto& contesto)
{
    // An empty rule means there is nothing to decode: the field passes and no label is touched.
    if (parametri.isEmpty())
        return kPassa;
    const QString tipo = parametri.at(0).toString();
    // Only the two exceptions caught here become messages, and the field then passes; an unknown
    // kind also passes.
    try {
        if (tipo == QLatin1String("DecodificaCodice") || tipo == QLatin1String("VerificaCodice") ||
            tipo == QLatin1String("VerificaCodiceAlternativo"))
            return Codice(parametri, campo, contesto, tipo);
        if (tipo == QLatin1String("CodiceEsistente"))
            return CodiceEsistente(parametri, campo, contesto);
        if (tipo == QLatin1String("DecodificaRubrica") || tipo == QLatin1String("DecodificaRubricaConto") ||
            tipo == QLatin1String("VerificaRubrica") || tipo == QLatin1String("VerificaRubricaConto"))
            return Rubrica(parametri, campo, contesto, tipo);
    } catch (const SpecificaNonValida& errore) {
        qoSistema::Messaggio(QStringLiteral("La decodifica del campo %1 non è utilizzabile: %2.")
                                 .arg(campo.Descrizione, QString::fromStdString(errore.what())),
                             16, contesto.titolo);
    } catch (const mDittaInLinea::DatoMancante&) {
        qoSistema::Messaggio(QStringLiteral("La decodifica del campo %1 non è utilizzabile: un dato tra parentesi "
                                            "quadre non ha valore.")
                                 .arg(campo.Descrizione),
                             16, contesto.titolo);
    }
    return kPassa;
}

} // namespace decodifica
