/*
 * Rebuilds the archive catalogue from the archives folder. AggiornaCatalogo declares the catalogue
 * structure, opens it through the shell services and closes it again, also when the rebuild
 * throws. RicostruisciCatalogo lists the folder, then within one transaction empties
 * ElencoProtocolli and lets inserisciArchivi add one row per usable name while collecting the
 * names that are too long. Those names are reported only after the transaction is confirmed.
 */
#include "core/cataloghi.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/servizishell.h"
#include "core/tabelle.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QDir>

namespace {

const QString kCatalogo = QStringLiteral("dbCatalogoProtocolli");
// Matches the 10-character Codice column declared for ElencoProtocolli.
constexpr qsizetype kLunghezzaCodice = 10;

// One row per archive folder; the names that no code can hold are left in `troppoLunghi`.
void inserisciArchivi(const QStringList& voci, QStringList& troppoLunghi)
{
    qoGestioneTabelle::GuardiaTabella elenco(QStringLiteral("tmpElencoAziende"));
    qoGestioneTabelle::ApriTabella(kCatalogo, QStringLiteral("SELECT * FROM ElencoProtocolli"), elenco.alias());
    for (const QString& voce : voci) {
        // ".BAK" is compared on the upper-cased name, so "x.bak" and "x.Bak" are skipped as well.
        if (voce.startsWith(u'.') || voce.toUpper().endsWith(QStringLiteral(".BAK")))
            continue;
        // E.g. "ARCHIVIOPROVA" has 13 characters and goes to troppoLunghi, not to the table.
        if (voce.size() > kLunghezzaCodice) {
            troppoLunghi << voce;
            continue;
        }
        qoGestioneTabelle::NuovoRecordTabella(elenco.alias());
        db::Recordset& riga = qoGestioneTabelle::colTabelle(elenco.alias());
        // Names that differ only in case, such as "prova" and "PROVA", give two rows with the same
        // code, since the catalogue declares no index on Codice.
        riga.setValue(QStringLiteral("Codice"), voce.toUpper());
        riga.setValue(QStringLiteral("Descrizione"), QStringLiteral("Archivio dimostrativo"));
        riga.setValue(QStringLiteral("Chiave"), QStringLiteral("ARCHIVIODIMOSTRATIVO"));
        qoGestioneTabelle::AggiornaRecordTabella(elenco.alias());
    }
}

} // namespace

namespace mCataloghi {

void AggiornaCatalogo()
{
    mStruttureMDB::StrutturaCatalogo();
    shell::servizi().ApriCatalogo();
    try {
        RicostruisciCatalogo();
    } catch (...) {
        shell::servizi().ChiudiCatalogo();
        throw;
    }
    shell::servizi().ChiudiCatalogo();
}

void RicostruisciCatalogo()
{
    const QStringList voci
        = QDir(qoSistema::Percorso(4)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList troppoLunghi;
    {
        qoGestioneTabelle::GuardiaTransazione transazione(kCatalogo);
        qoGestioneTabelle::colDatabase(kCatalogo).execute(QStringLiteral("DELETE * FROM ElencoProtocolli"));
        inserisciArchivi(voci, troppoLunghi);
        transazione.Conferma();
    }
    if (!troppoLunghi.isEmpty())
        qoSistema::Messaggio(QStringLiteral("Nomi troppo lunghi per un codice di archivio (al massimo 10 caratteri),"
                                            " non inseriti nel catalogo:\r\n\r\n")
                + troppoLunghi.join(QStringLiteral("\r\n")),
            48, QStringLiteral("Avviso"));
}

} // namespace mCataloghi
