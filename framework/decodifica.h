#pragma once

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>

class DatoScheda;
class QLabel;

// The look-up of a card field's code through its decode rule (`DatoScheda::
// ParametriDecodifica`): the kinds "DecodificaCodice", "VerificaCodice", "VerificaCodiceAlternativo",
// "CodiceEsistente" and the four address-book kinds "DecodificaRubrica", "DecodificaRubricaConto",
// "VerificaRubrica", "VerificaRubricaConto". The field's value enters a query template only as a
// value (decodificaCella::InserisciValore). Every query runs under the recordset alias "tmpRS",
// which is closed again on every path before returning.
namespace decodifica {

// What the caller does with the field.
enum Esito : std::uint8_t {
    kPassa = 0,    // the field passes
    kFallito = 1,  // the field fails: the caller gives it the focus
    kGestito = 2,  // the user has been dealt with: validation stops, the focus stays
};

struct Contesto
{
    QString titolo;                             // the host window's caption, the title of messages
    std::function<void(std::int32_t)> apriRecord; // opens an existing record on the card
};

// Runs the decode rule for the field. Writes into elements 2 and 5 of `parametri` (the
// alternative look-up), so callers pass the copy that ParametriDecodifica returned. The
// description label (a QLabel in element 3, or 2 for the address-book kinds) shows what was found
// or "**** <Descrizione> inesistente! ****". A query that cannot run lets the field pass without
// a message; a decode rule that lacks an element or names a column the query does not return,
// or a bracketed session name without a value, is reported in the message box and the field
// passes. An unknown keyword does nothing.
std::uint8_t Esegui(QVariantList& parametri, DatoScheda& campo, const Contesto& contesto);

// The description beside a code shows `testo`, as the decode rules show what they found: on light
// grey, without a border, as wide as its text but never wider than the window's design gave it
// (its width, kept in its Tag the first time), the whole text as its tooltip.
void MostraDescrizione(QLabel* etichetta, const QString& testo);

// Each "[name]" of `testo` replaced by the session value stored under that name (a Boolean as
// "True" or "False"). Throws mDittaInLinea::DatoMancante for a name without a value.
QString RisolviParentesi(const QString& testo);

} // namespace decodifica
