/*
 * Builds the menu-search database. Voci walks the main menu and, where a page file "mnu<key>.HTM"
 * exists, adds rows for that page's command links and its input and print cards. Crea writes those
 * rows into a new database: one Voci row per entry and one zero-weight Chiavi row per distinct
 * stem of its texts. It also defines the view Risultati, which lists only entries whose stems were
 * given a nonzero weight at search time.
 */
#include "lookups/creaarchivioricerca.h"

#include "core/database.h"
#include "framework/paginamenu.h"
#include "lookups/indicizzazionetesti.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/page/document.h"

#include <QFile>
#include <QHash>

namespace creaArchivioRicerca {
namespace {

// A caption as the path shows it: without the access mark and the shortcut set apart by blanks.
QString Didascalia(const QString& cTitolo)
{
    // For example, "&Clienti  Ctrl+K" loses the ampersand, is cut at the double blank and trimmed
    // to "Clienti".
    QString testo = cTitolo;
    testo.remove(QLatin1Char('&'));
    const qsizetype spazi = testo.indexOf(QStringLiteral("  "));
    return (spazi < 0 ? testo : testo.left(spazi)).trimmed();
}

void AggiungiPagina(QList<VoceRicerca>& voci, const VoceRicerca& voce, const platform::page::Document& pagina,
    const paginaMenu::Chiavi& chiavi)
{
    for (const platform::page::Element* elemento : pagina.elements()) {
        const QString comando = elemento->attribute(QStringLiteral("data-onclick"));
        // Only anchors whose data-onclick starts with "#CMD:", except "#CMD:Scheda", become rows:
        // empty (not null) NomeScheda, Scheda false, and the link text as both title and only
        // search text.
        if (elemento->tag() == u"a" && comando.startsWith(QStringLiteral("#CMD:"))
            && comando != u"#CMD:Scheda")
            voci.append({voce.Menu, voce.NomeForm, QString(), false, elemento->outerText(), {elemento->outerText()}});
    }
    // Reads the count key, then each numbered title key; missing keys are skipped. For example,
    // TotaleSchedeInput 3 without TitoloSchedaInput2 gives rows for cards 1 and 3, each with a
    // null NomeScheda and Scheda true.
    const auto schede = [&](const QString& totale, const QString& titolo) {
        const int n = chiavi.Esiste(totale) ? chiavi.Numero(totale) : 0;
        for (int i = 1; i <= n; ++i) {
            const QString chiave = titolo + QString::number(i);
            if (!chiavi.Esiste(chiave))
                continue;
            const QString cTitolo = chiavi.Testo(chiave);
            voci.append({voce.Menu, voce.NomeForm, std::nullopt, true, cTitolo, {voce.Menu, cTitolo}});
        }
    };
    schede(QStringLiteral("TotaleSchedeInput"), QStringLiteral("TitoloSchedaInput"));
    schede(QStringLiteral("TotaleSchedeStampa"), QStringLiteral("TitoloSchedaStampa"));
}

// Each stem once, in the order of the texts; a stem longer than a search text can be never weighs.
QStringList Radici(const QStringList& testi)
{
    QStringList radici;
    for (const QString& testo : testi)
        if (const auto chiavi = qoIndicizzazioneTesti::EstraiChiaviRicerca(testo))
            for (const auto& chiave : *chiavi)
                if (!chiave.cParola.isEmpty() && chiave.cRadice.size() <= 50 && !radici.contains(chiave.cRadice))
                    radici << chiave.cRadice;
    return radici;
}

} // namespace

QList<VoceRicerca> Voci(const QList<shell::VoceMenuPrincipale>& menu, const QString& cartellaPagine)
{
    // Header key to caption; it is filled as headers are met, so an item listed before its header
    // gets only " -> Caption".
    QHash<QString, QString> intestazioni;
    QList<VoceRicerca> voci;
    for (const shell::VoceMenuPrincipale& voce : menu) {
        if (voce.Intestazione()) {
            intestazioni.insert(voce.cChiave, Didascalia(voce.cTitolo));
            continue;
        }
        // Separators, items without a key and items whose caption is blank give no row.
        if (voce.Separatore() || voce.cChiave.isEmpty() || Didascalia(voce.cTitolo).isEmpty())
            continue;
        VoceRicerca riga;
        riga.Menu = intestazioni.value(voce.cIntestazione) + QStringLiteral(" -> ") + Didascalia(voce.cTitolo);
        riga.NomeForm = voce.cChiave;
        riga.NomeScheda = QString();
        const QString file = cartellaPagine + QStringLiteral("mnu") + voce.cChiave + QStringLiteral(".HTM");
        // Without a page file the entry has an empty title and is searched by its menu path alone.
        if (!QFile::exists(file)) {
            riga.Titolo = QString();
            riga.testi = {riga.Menu};
            voci.append(riga);
            continue;
        }
        const auto pagina = platform::page::Document::fromFile(file);
        const paginaMenu::Chiavi chiavi(*pagina, file);
        const QString elenco = QStringLiteral("TitoloElenco");
        // Titolo is set on each path here, so the dereference below always has a value.
        riga.Titolo = chiavi.Esiste(elenco) ? chiavi.Testo(elenco) : QString();
        riga.testi = {riga.Menu, *riga.Titolo};
        voci.append(riga);
        // The page's link and card rows follow their item's row, inheriting its Menu and NomeForm.
        AggiungiPagina(voci, riga, *pagina, chiavi);
    }
    return voci;
}

void Crea(const QString& percorso, const QList<VoceRicerca>& voci)
{
    // The old file is removed first, so the tables are created in a fresh database.
    QFile::remove(percorso);
    db::Connection connessione =
        db::Connection::open(percorso, qoGestioneTabelle::kPasswordPredefinita, db::OpenMode::CreateIfMissing);
    connessione.execute(QStringLiteral(
        "CREATE TABLE Voci (ID LONG PRIMARY KEY, Ordine LONG, Menu TEXT(255), NomeForm TEXT(50),"
        " NomeScheda TEXT(255), Scheda BIT, Titolo TEXT(255))"));
    connessione.execute(
        QStringLiteral("CREATE TABLE Chiavi (ID COUNTER PRIMARY KEY, Chiave TEXT(50), Peso LONG, IDVoce LONG)"));
    // All inserts run in one transaction committed after the loop; the view is created only after
    // the commit.
    db::Transaction transazione(connessione);
    int id = 0;
    for (const VoceRicerca& voce : voci) {
        // IDs start at 1, and Ordine equals ID, so Risultati returns entries in the order of the
        // list.
        ++id;
        const auto nullo = [](const std::optional<QString>& testo) { return testo ? QVariant(*testo) : QVariant(); };
        connessione.execute(QStringLiteral("INSERT INTO Voci (ID, Ordine, Menu, NomeForm, NomeScheda, Scheda, Titolo)"
                                           " VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, id, voce.Menu, voce.NomeForm, nullo(voce.NomeScheda), voce.Scheda, nullo(voce.Titolo)});
        // Weight 0 means no match until the search writes weights for the typed text.
        for (const QString& radice : Radici(voce.testi))
            connessione.execute(
                QStringLiteral("INSERT INTO Chiavi (Chiave, Peso, IDVoce) VALUES (?, 0, ?)"), {radice, id});
    }
    transazione.commit();
    // DISTINCT makes an entry that matches through several stems appear once.
    db::Schema(connessione).createView(QStringLiteral("Risultati"),
        QStringLiteral("SELECT DISTINCT Voci.Ordine, Voci.Menu, Voci.NomeForm, Voci.NomeScheda, Voci.Scheda, Voci.Titolo"
                       " FROM Voci INNER JOIN Chiavi ON Chiavi.IDVoce = Voci.ID WHERE Chiavi.Peso <> 0"
                       " ORDER BY Voci.Ordine"));
}

} // namespace creaArchivioRicerca
