#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The texts of the menu search: the search text as it is used, the statement that weighs the
// stems of the menu-search database, the marked titles and the result page. Pure functions.
namespace paginaRicerca {

// The search text cut to 50 characters at a word boundary: a text of 50 characters or more ends
// after the last blank among its first 50 (the blank kept), or after exactly 50 characters when
// they hold no blank; a shorter text stays whole.
QString TagliaTestoRicerca(const QString& cTesto);

// "UPDATE Chiavi SET Peso = ABS( Chiave = 'stem' OR ... )" for the stems of the search text, in
// their order; "ABS( 0 )" when the text yields none.
QString SqlPesi(const QString& cTesto);

// The title as HTML, with the first occurrence (without regard to case) of each word of the search
// text and then of each of its stems inside "<span style='background-color: #CCFFCC'>" and
// "</span>". An occurrence that would straddle the edge of an earlier mark is passed over for the
// next one; marks nest. The rest of the title is escaped.
QString EvidenziaParole(const QString& cTitolo, const QString& cTesto);

// A row of the stored query Risultati; a Null column has no value.
struct RigaRisultato {
    std::optional<QString> Menu;
    std::optional<QString> NomeForm;
    std::optional<QString> NomeScheda;
    std::optional<bool> Scheda;
    std::optional<QString> Titolo;
};

// What the main menu holds under a command key.
enum class StatoVoce { Assente, Disabilitata, Abilitata };
using StatoVoceFn = std::function<StatoVoce(const QString& cChiave)>;

// The result page (no head or body tags) of the rows in their order for the search text: a header
// with the number of entries, then per entry whose key the menu holds its menu path in bold (the
// last step a link "#<key>" when the item is enabled) and its cards and titles. Consecutive rows
// with one path form one entry; a Null path or card name starts nothing. Every text of the rows is
// escaped. "Nessuna corrispondenza trovata!" when no entry is listed.
QString ComponiPagina(const QList<RigaRisultato>& righe, const StatoVoceFn& statoVoce, const QString& cTesto);

} // namespace paginaRicerca
