#pragma once

#include <QString>

#include <optional>

class DatoScheda;
class QLabel;
namespace db {
class Recordset;
}

// The look-up of a grid cell's value by its column's decode rule (the field object's
// ParametriDecodifica): element 0 the kind, 1 the connection key, 2 the query with "@VALORE",
// 4 the description field, 5 a fallback description when it is the last element (for
// "VerificaCodiceAlternativo" the alternative query), 6 a table, 7 the code field. The description
// found goes into `etichetta`. Looks up under the alias "tmpRS" and closes it before returning.
namespace decodificaCella {

// True when the value is accepted: no decode rule, decoding not enabled for the value, a
// value found, or not found where the kind allows it. "DecodificaRubrica" and
// "DecodificaRubricaConto" look the value up in an address book `Rubrica` (by VAT number, by code,
// by a "C" or "F" account code, or by the start of its search key); "DecodificaCodice" only
// describes; "VerificaCodice" and "VerificaCodiceAlternativo" refuse a missing code with the
// message "<Descrizione> inesistente!". Any other kind refuses.
bool Decodifica(DatoScheda& dato, QLabel& etichetta);

// The query `modello` with each "@VALORE" replaced by `valore` as a value: between apostrophes
// with its apostrophes doubled, bare only when it is a whole number. Nothing when a bare
// placeholder meets any other value.
std::optional<QString> InserisciValore(const QString& modello, const QString& valore);

// How a value is looked up in the address book `Rubrica`, and the query that does it: by VAT number,
// by code (digits only, at most `cifreCodice` of them), with `conto` also by a "C" or "F" account code
// (`prefisso` the letter), otherwise by the start of its search key. The value enters the query only
// as a checked VAT number, digits, or a key of letters A-Z and digits.
struct RicercaRubrica {
    enum class Per { PartitaIva, Codice, Prefisso, Chiave };
    Per per = Per::Chiave;
    QString sql;
    QString prefisso;
};
RicercaRubrica QueryRubrica(const QString& valore, bool conto, int cifreCodice);

// The recordset alias "tmpRS" that every look-up (a card field's, a grid cell's) runs under; the
// caller closes it with a qoGestioneTabelle::GuardiaTabella on the alias.
const QString& AliasRicerca();
// Opens `sql` under the alias on connection `cChiave`; false when there is no query (a value
// refused by InserisciValore) or it cannot be opened.
bool ApriRicerca(const QString& cChiave, const std::optional<QString>& sql, bool lCrea = false);
// The rows open under the alias.
db::Recordset& RigheRicerca();

} // namespace decodificaCella
