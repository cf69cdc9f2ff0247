/*
 * Builds the pieces of the menu-search page. TagliaTestoRicerca limits the search text, and
 * SqlPesi writes the weighting update for the Chiavi table. ComponiPagina turns the result rows
 * into the HTML page, with EvidenziaParole marking the searched words in each title. Stems come
 * from qoIndicizzazioneTesti, so the page and the update match on the same forms. Text put into
 * the HTML is escaped for & and <, and attribute values also for the single quote that delimits
 * them.
 */
#include "lookups/paginaricerca.h"

#include "framework/sqlelenco.h"
#include "lookups/indicizzazionetesti.h"

#include <vector>

namespace paginaRicerca {
namespace {

const QString kApriSegno = QStringLiteral("<span style='background-color: #CCFFCC'>");
const QString kChiudiSegno = QStringLiteral("</span>");
const QString kVirgola = QStringLiteral(", ");
const QString kNessuna = QStringLiteral("Nessuna corrispondenza trovata!");

// The stems of the text, in their order, up to the first empty row.
QStringList Radici(const QString& cTesto)
{
    QStringList radici;
    if (const auto chiavi = qoIndicizzazioneTesti::EstraiChiaviRicerca(cTesto))
        for (const auto& chiave : *chiavi) {
            if (chiave.cParola.isEmpty())
                break;
            radici << chiave.cRadice;
        }
    return radici;
}

QString Testo(const QString& cTesto)
{
    QString html = cTesto;
    // The & is replaced first, so the entity added for < is not escaped a second time.
    return html.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

QString Attributo(const QString& cTesto)
{
    return Testo(cTesto).replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

struct Segno {
    qsizetype inizio;
    qsizetype fine;
};

// A mark that neither lies apart from nor inside (or around) an earlier one would cut it in two.
bool Accavalla(const Segno& nuovo, const std::vector<Segno>& segni)
{
    for (const Segno& s : segni) {
        const bool separati = nuovo.fine <= s.inizio || nuovo.inizio >= s.fine;
        const bool dentro = nuovo.inizio >= s.inizio && nuovo.fine <= s.fine;
        const bool intorno = nuovo.inizio <= s.inizio && nuovo.fine >= s.fine;
        if (!separati && !dentro && !intorno)
            return true;
    }
    return false;
}

void TogliVirgola(QString& pagina)
{
    if (pagina.endsWith(kVirgola))
        pagina.chop(kVirgola.size());
}

} // namespace

QString TagliaTestoRicerca(const QString& cTesto)
{
    constexpr qsizetype kMassimo = 50;
    // Texts under 50 characters pass unchanged. A longer text keeps its first 50 characters, cut
    // back to the last blank among them with that blank kept: a blank at index 44 gives the first
    // 45 characters, and no blank gives all 50.
    if (cTesto.size() < kMassimo)
        return cTesto;
    const QString primi = cTesto.left(kMassimo);
    const qsizetype spazio = primi.lastIndexOf(QLatin1Char(' '));
    return spazio < 0 ? primi : primi.left(spazio + 1);
}

QString SqlPesi(const QString& cTesto)
{
    QStringList condizioni;
    for (const QString& radice : Radici(cTesto))
        condizioni << QStringLiteral("Chiave = ") + sqlElenco::Letterale(radice);
    // With no stems the condition is 0, so every row gets Peso 0. Otherwise ABS of the OR of
    // equalities gives 1 to each row whose Chiave equals a stem and 0 to the rest.
    const QString condizione = condizioni.isEmpty() ? QStringLiteral("0") : condizioni.join(QStringLiteral(" OR "));
    return QStringLiteral("UPDATE Chiavi SET Peso = ABS( ") + condizione + QStringLiteral(" )");
}

QString EvidenziaParole(const QString& cTitolo, const QString& cTesto)
{
    std::vector<Segno> segni;
    // Both the raw words and their stems are searched. Each gets at most one mark, at its first
    // place in the title that does not cross an earlier mark.
    const QStringList cercate = cTesto.split(QLatin1Char(' ')) + Radici(cTesto);
    for (const QString& cercata : cercate) {
        if (cercata.isEmpty())
            continue;
        // The search is case-insensitive and steps on by one character, so overlapping places are
        // tried too.
        for (qsizetype da = cTitolo.indexOf(cercata, 0, Qt::CaseInsensitive); da >= 0;
             da = cTitolo.indexOf(cercata, da + 1, Qt::CaseInsensitive)) {
            const Segno segno{da, da + cercata.size()};
            if (!Accavalla(segno, segni)) {
                segni.push_back(segno);
                break;
            }
        }
    }

    // Marks nest, so at each place every closing comes before every opening.
    std::vector<int> aperture(size_t(cTitolo.size()) + 1, 0);
    std::vector<int> chiusure(size_t(cTitolo.size()) + 1, 0);
    for (const Segno& s : segni) {
        ++aperture[size_t(s.inizio)];
        ++chiusure[size_t(s.fine)];
    }
    QString html;
    // The loop runs up to the title's length inclusive, so marks that end at the last character
    // still close. For example, with title "Fatture" and text "fatture", the word gives mark 0–7
    // and the stem "fattur" gives 0–6 inside it. Two spans open at 0, one closes at 6 and one at
    // 7.
    for (qsizetype i = 0; i <= cTitolo.size(); ++i) {
        html += kChiudiSegno.repeated(chiusure[size_t(i)]) + kApriSegno.repeated(aperture[size_t(i)]);
        if (i < cTitolo.size())
            html += Testo(QString(cTitolo[i]));
    }
    return html;
}

QString ComponiPagina(const QList<RigaRisultato>& righe, const StatoVoceFn& statoVoce, const QString& cTesto)
{
    // The page starts with ":<BR>" because it is appended after the count heading.
    QString pagina = QStringLiteral(":<BR>");
    QString percorso;
    QString scheda;
    bool esiste = false;
    int trovate = 0;
    for (const RigaRisultato& riga : righe) {
        const bool lScheda = riga.Scheda.value_or(false);
        if (riga.Menu && *riga.Menu != percorso) {
            TogliVirgola(pagina);
            percorso = *riga.Menu;
            // A new menu path resets the card name to "*", meaning no card yet, so the next named
            // card always starts a heading.
            scheda = QStringLiteral("*");
            const QString chiave = riga.NomeForm.value_or(QString());
            const StatoVoce stato = statoVoce(chiave);
            // A group whose key is missing from the menu is left out, together with all its
            // following rows, because esiste stays false until the next path.
            esiste = stato != StatoVoce::Assente;
            if (esiste) {
                ++trovate;
                pagina += QStringLiteral("<BR><BR><B>");
                if (stato == StatoVoce::Abilitata) {
                    // Only the part after the last "->" becomes the link. For "File -> Archivio",
                    // "->" is at 5 and the link starts at 8, giving "Archivio"; the step of 3
                    // skips "->" and the blank after it.
                    const qsizetype freccia = percorso.lastIndexOf(QStringLiteral("->"));
                    const qsizetype inizioLink = freccia < 0 ? 0 : freccia + 3;
                    pagina += Testo(percorso.left(inizioLink)) + QStringLiteral("<A HREF='#") + Attributo(chiave)
                              + QStringLiteral("'>") + Testo(percorso.mid(inizioLink)) + QStringLiteral("</A>");
                } else {
                    pagina += Testo(percorso);
                }
                pagina += QStringLiteral("</B>");
            }
        }
        if (!esiste)
            continue;
        if (riga.NomeScheda && *riga.NomeScheda != scheda) {
            TogliVirgola(pagina);
            scheda = *riga.NomeScheda;
            // A card heading is written when the card has a name or when the row is itself a card.
            if (!scheda.isEmpty() || lScheda)
                pagina += QStringLiteral("<BR>Scheda <I>") + Testo(scheda) + QStringLiteral("</I>: ");
        }
        // Titles are listed once a card is in effect or when the row is a card; rows of a group
        // that come before any card name stay hidden.
        if (scheda != u"*" || lScheda) {
            if (lScheda) {
                if (!pagina.endsWith(QStringLiteral("<BR>")))
                    pagina += QStringLiteral("<BR>");
                pagina += QStringLiteral("Scheda <I>");
            }
            pagina += EvidenziaParole(riga.Titolo.value_or(QString()), cTesto);
            if (lScheda)
                pagina += QStringLiteral("</I>");
            // Every title is followed by a comma; TogliVirgola removes the trailing one at each
            // group or card change and at the end.
            pagina += kVirgola;
        }
    }
    TogliVirgola(pagina);

    // The count is of menu groups found in the menu, not of rows.
    if (trovate == 0)
        return kNessuna;
    if (trovate == 1)
        return QStringLiteral("E' stata trovata 1 corrispondenza") + pagina;
    return QStringLiteral("Sono state trovate %1 corrispondenze").arg(trovate) + pagina;
}

} // namespace paginaRicerca
