// Makes the demonstration archive "DIT/DEMO/Protocollo.mdb" below the folder given, emptied first:
// the structure builder's archive under the default database key (the build reads no one's
// settings), its configuration row and a dozen register entries with their look-up rows, all with
// fixed dates so that every build makes the same data.
#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/percorsi.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/settings/registry.h"

#include <QDate>
#include <QDir>

#include <iostream>

namespace {

// Flags are written as -1 for true and 0 for false, as in the Entrata, Riservato and FlagElimina
// columns below.
constexpr int kVero = -1, kFalso = 0;

// Runs the same statement once for each row, binding the row's values to the placeholders in
// order; an empty list runs nothing.
void inserisci(db::Connection& archivio, const char* sql, const QList<QVariantList>& righe)
{
    for (const QVariantList& riga : righe)
        archivio.execute(QString::fromUtf8(sql), riga);
}

void riempiArchivio(db::Connection& archivio)
{
    // All inserts share one transaction; if any statement throws, the commit at the end is never
    // reached.
    db::Transaction transazione(archivio);
    // One configuration row, which the entries below point at with IDConfigurazione 1; the last
    // value fills Logo with false.
    inserisci(archivio,
        "INSERT INTO Configurazione (Sigla, Descrizione, PwdGestore, PwdOperatore, PwdOspite, PwdRiservati, Note, Logo)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {{"DEMO", "Archivio dimostrativo", "pelvora", "operatore", "ospite", "",
             "Archivio di prova. Password: gestore \"pelvora\", operatore \"operatore\", ospite \"ospite\".", kFalso}});
    // The entries refer to these four rows by the IDs 1 to 4, in the order inserted.
    inserisci(archivio, "INSERT INTO Indirizzi (DescrizioneUtente, Riga1, Riga2, Riga3) VALUES (?, ?, ?, ?)",
        {{"COMUNE DI ROVERETO", "Comune di Rovereto", "Piazza del Podestà, 11", "38068 Rovereto (TN)"},
            {"AGENZIA DELLE ENTRATE", "Agenzia delle Entrate", "Via Brennero, 133", "38121 Trento (TN)"},
            {"ROSSI MARIO", "Mario Rossi", "Via Roma, 4", "38122 Trento (TN)"},
            {"STUDIO BIANCHI", "Studio Bianchi S.r.l.", "Corso Italia, 27", "37121 Verona (VR)"}});
    inserisci(archivio, "INSERT INTO Classificazioni (Descrizione) VALUES (?)",
        {{"Amministrazione"}, {"Contabilità"}, {"Personale"}, {"Fornitori"}});
    // The keys get IDs 1 to 3, which ChiaviLink below ties to entries 3, 4 and 5.
    inserisci(archivio, "INSERT INTO Chiavi (Descrizione) VALUES (?)", {{"FATTURA"}, {"CONTRATTO"}, {"RICHIESTA"}});
    inserisci(archivio, "INSERT INTO Nominativi (Nominativo, PercorsoCartella) VALUES (?, ?)",
        {{"Direzione", ""}, {"Segreteria", ""}, {"Ufficio tecnico", ""}});
    inserisci(archivio, "INSERT INTO DescrizioniFrequenti (DescrizioneOggetto, Nominativo, PercorsoCartella) VALUES (?, ?, ?)",
        {{"Richiesta di informazioni", "", ""}, {"Invio documentazione", "", ""}});

    // Exactly twelve subjects, one per entry, read as oggetti[n - 1].
    static const char* const oggetti[] = {"Richiesta certificato di residenza", "Comunicazione esito controllo",
        "Fattura n. 15 del mese di gennaio", "Contratto di manutenzione annuale", "Richiesta di informazioni",
        "Invio documentazione tecnica", "Convocazione riunione", "Avviso di pagamento", "Offerta per fornitura arredi",
        "Domanda di ferie", "Verbale di sopralluogo", "Sollecito di pagamento"};
    QList<QVariantList> voci;
    for (int n = 1; n <= 12; ++n) {
        // Fixed dates so every run writes the same data: n = 1 gives 2024-01-02, n = 12 gives
        // month 6, day 24, "2024-06-24 00:00:00". Months stay 1 to 6 and days 2 to 24, all valid.
        const QString data = QDate(2024, (n + 1) / 2, n * 2).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        // Address and classification cycle 1, 2, 3, 4, 1 (n = 5 gives (4 % 4) + 1 = 1); Entrata is
        // true for odd numbers; the date fills both Data and DataDocumento.
        voci.append({1, (n - 1) % 4 + 1, (n - 1) % 4 + 1, data, n, n % 2 ? kVero : kFalso, data,
            QString::fromUtf8(oggetti[n - 1]), "", "DEMO", "", kFalso});
    }
    inserisci(archivio,
        "INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, Data, Numero, Entrata,"
        " DataDocumento, Oggetto, Note, Operatore, Duplicato, Riservato) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        voci);
    // Links refer to entries by their insertion order, entry n having ID n.
    inserisci(archivio, "INSERT INTO ChiaviLink (IDChiave, IDProtocollo, FlagElimina) VALUES (?, ?, ?)",
        {{1, 3, kFalso}, {2, 4, kFalso}, {3, 5, kFalso}});
    inserisci(archivio, "INSERT INTO NominativiLink (IDNominativo, IDProtocollo, FlagElimina) VALUES (?, ?, ?)",
        {{1, 1, kFalso}, {2, 2, kFalso}, {3, 11, kFalso}});
    transazione.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // Exactly one argument, the target folder; anything else exits with status 2.
    if (argc != 2) {
        std::cerr << "usage: crea_datidemo <folder>\n";
        return 2;
    }
    QDir cartella(QString::fromLocal8Bit(argv[1]));
    // A folder that does not exist yet counts as emptied; failing to remove or recreate it exits
    // with status 1.
    if (!cartella.removeRecursively() || !QDir().mkpath(cartella.path())) {
        std::cerr << "crea_datidemo: cannot empty " << argv[1] << '\n';
        return 1;
    }
    // A settings store that does not exist: the structure builder takes the default key.
    QORegistry::ImpostaArchivio(cartella.filePath(QStringLiteral("../impostazioni-assenti.ini")));
    // Path 4 is set to the DIT folder with a trailing slash; the archive is later opened at
    // Percorso(5).
    qoSistema::Percorso(4, cartella.absoluteFilePath(QStringLiteral("DIT")) + u'/');
    try {
        if (!mStruttureMDB::StrutturaProtocollo(QStringLiteral("DEMO"), true))
            throw std::runtime_error("the archive cannot be built");
        // Opened with the default password, matching the default key the builder used.
        db::Connection archivio = db::Connection::open(qoSistema::Percorso(5) + QStringLiteral("Protocollo.mdb"),
            qoGestioneTabelle::kPasswordPredefinita);
        riempiArchivio(archivio);
    } catch (const std::exception& errore) {
        std::cerr << "crea_datidemo: " << errore.what() << '\n';
        return 1;
    }
    return 0;
}
