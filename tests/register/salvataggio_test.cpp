// Saving and deleting a register entry: the rows, links and files of a new entry, the save that
// fails as a whole, a number taken meanwhile, the deletion with its files, and the documents that
// another workstation stores or deletes meanwhile.
#include "prova_documenti.h"

#include "platform/db/connection_state.h"
#include "platform/files/filesystem.h"
#include "register/filearchiviato.h"
#include "register/numeroprotocollo.h"
#include "register/salvataggio.h"
#include "tests/support/attesa_thread.h"
#include "tests/support/limite_file.h"

#include <QLabel>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ProtocolloSalvataggio = ProtocolloConDocumenti;

// Another workstation's connection to the archive.
db::Connection AltraPostazione()
{
    // Opens a second connection on the same database file, with OpenMode::Existing, to play
    // another workstation: its transactions and locks compete with those of db().
    return db::Connection::open(qoGestioneTabelle::colDatabase(QStringLiteral("dbProtocollo")).path(),
                                qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
}

// True when the folder given by qoSistema::Percorso(10) holds any entry, hidden ones included,
// that matches the temporary-name pattern. A save that fails as a whole must leave none.
bool TemporaneiRimasti()
{
    return !QDir(qoSistema::Percorso(10)).entryList({QStringLiteral("~pelvora-*")}, QDir::AllEntries | QDir::Hidden).isEmpty();
}

} // namespace

TEST_F(ProtocolloSalvataggio, ANewEntryIsStoredWithLinksAttachmentsAndDocumentAndTheSourceGoesOnlyOnYes)
{
    // The same save runs twice, first answering Yes and then No to the question about the original
    // file. Each pass empties Protocollo first, so number 7 is free both times.
    for (const std::uint8_t risposta : {qoSistema::kSI, qoSistema::kNO}) {
        SCOPED_TRACE(risposta == qoSistema::kSI ? "Yes" : "No");
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        frmProtocollo& f = Apri();
        // The card gets number 7 and, as the checks below expect, two NominativiLink rows.
        NuovaScheda(f, 7, 2);
        AggiungiAllegato(f, 1, Scrivi(Sorgenti() + "uno.txt", "primo allegato"));
        // A 300000-byte attachment checks that the whole content, and not only a first chunk,
        // arrives under 7-2.
        AggiungiAllegato(f, 2, Scrivi(Sorgenti() + "due.txt", QByteArray(300000, 'x')));
        const QString lettera = Scrivi(Sorgenti() + "lettera.pdf", "%PDF lettera");
        Importa(f, lettera);
        // Queues the one answer the save's question will receive and records every message shown
        // while the object lives.
        qoSistema::RisposteMessaggio mostrati({risposta});
        Conferma(f);

        // The row is found by its number; an ID of 0 would mean the save stored nothing.
        const int nId = Valore(QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=7")).toInt();
        ASSERT_NE(nId, 0);
        EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}), ".pdf");
        EXPECT_EQ(Valore(QStringLiteral("SELECT Duplicato FROM Protocollo WHERE ID=?"), {nId}), "");
        EXPECT_EQ(Valore(QStringLiteral("SELECT Count(*) FROM NominativiLink WHERE IDProtocollo=?"), {nId}), 2);
        EXPECT_EQ(Valore(QStringLiteral("SELECT Count(*) FROM ProtocolloDettagli WHERE IDProtocollo=? AND Estensione='.txt'"),
                         {nId}),
                  2);
        // Names follow one pattern: the document takes the bare number ("7") and each attachment
        // takes number, dash and sequence ("7-1", "7-2").
        EXPECT_EQ(FileAllegati(), (QStringList{"7", "7-1", "7-2"}));
        EXPECT_EQ(Leggi(Allegati() + "7"), "%PDF lettera");
        EXPECT_EQ(Leggi(Allegati() + "7-1"), "primo allegato");
        EXPECT_EQ(Leggi(Allegati() + "7-2"), QByteArray(300000, 'x'));
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        EXPECT_EQ(mostrati.mostrati().at(0).testo, "Vuoi eliminare il file originale?");
        // Only the imported document's source goes, and only on Yes. The attachment sources stay
        // whatever the answer (see the next check).
        EXPECT_EQ(QFile::exists(lettera), risposta == qoSistema::kNO);
        EXPECT_TRUE(QFile::exists(Sorgenti() + "uno.txt"));
        // Closing and deleting the window, then emptying and recreating the attachments folder,
        // gives the second pass the same starting state as the first.
        m_finestra->close();
        delete m_finestra;
        QDir(Allegati()).removeRecursively();
        QDir().mkpath(Allegati());
    }
}

TEST_F(ProtocolloSalvataggio, AScannedDocumentIsStoredWithoutTheQuestionAndNoDocumentIsTold)
{
    // The first card has no document, so saving it only warns with one message. The second card
    // gets a document set directly, marked as scanned.
    frmProtocollo& f = Apri();
    NuovaScheda(f, 3);
    {
        qoSistema::RisposteMessaggio mostrati;
        Conferma(f);
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        EXPECT_EQ(mostrati.mostrati().at(0).testo, "Non sono stati acquisiti documenti!");
        EXPECT_EQ(mostrati.mostrati().at(0).codice, 64);
    }
    NuovaScheda(f, 4);
    const QString scansione = Scrivi(qoVersioni::CartellaTemp() + "Scansione", "%PDF pagina");
    // The last argument marks the document as scanned, which is the case in which no question
    // about the original file may be asked.
    ProvaProtocollo::ImpostaDocumento(f, scansione, ".pdf", true);
    qoSistema::RisposteMessaggio mostrati;
    Conferma(f);
    // No message at all: neither the "no documents" warning nor the question about deleting the
    // original.
    EXPECT_TRUE(mostrati.mostrati().isEmpty());
    EXPECT_EQ(Leggi(Allegati() + "4"), "%PDF pagina");
    // The scan in the temporary folder is left where it was.
    EXPECT_TRUE(QFile::exists(scansione));
}

TEST_F(ProtocolloSalvataggio, AFailedSaveStoresNothingLeavesNoFileAndKeepsTheCard)
{
    // One way to break the save. nome labels the trace, guasto runs after the card is filled and
    // just before confirming, and causa is text the error message must contain.
    struct Caso
    {
        const char* nome;
        std::function<void(frmProtocollo&)> guasto;
        const char* causa;
    };
    // These are declared outside the lambdas so that what a case creates outlives Conferma. They
    // are reset right after it.
    std::unique_ptr<db::Connection> altra;
    std::unique_ptr<LimiteFile> limite;
    const Caso casi[] = {
        {"a source removed before the save", [&](frmProtocollo&) { QFile::remove(Sorgenti() + "uno.txt"); }, "uno.txt"},
        {"a link that no longer exists",
         [&](frmProtocollo& f) { f.Controllo<GrigliaCelle>("grdInput", 2)->setCellText(1, 3, QStringLiteral("999")); },
         "non esiste più"},
        {"the attachments folder is a plain file",
         [&](frmProtocollo&) {
             // Replaces the folder with a plain file at the same path. cleanPath drops the
             // trailing slash, so nothing can be created inside it.
             QDir(Allegati()).removeRecursively();
             Scrivi(QDir::cleanPath(Allegati()), "in the way");
         },
         "cartella degli allegati"},
        {"another workstation holds the write lock",
         [&](frmProtocollo&) {
             // A 100 ms busy timeout makes the save give up quickly instead of waiting on the
             // other connection's open transaction.
             db().setBusyTimeout(100);
             altra = std::make_unique<db::Connection>(db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase()));
             altra->beginTrans();
         },
         "in uso da un'altra postazione"},
        {"a folder in the way of the attachment's name", [&](frmProtocollo&) { QDir().mkpath(Allegati() + "12B-1"); },
         "12B-1"},
        {"the disk fills up during the copy",
         [&](frmProtocollo&) {
             // Per the case name the disk fills during the copy: a source of 3 << 20 bytes (3 MiB)
             // is copied under LimiteFile(1 << 20), that is 1 MiB.
             Scrivi(Sorgenti() + "uno.txt", QByteArray(3 << 20, 'x'));
             limite = std::make_unique<LimiteFile>(1 << 20);
         },
         "uno.txt"},
    };
    frmProtocollo& f = Apri();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Number 12 with mark B, so the attachment's file is "12B-1", the name the folder case
        // blocks.
        NuovaScheda(f, 12, 1);
        f.Controllo<QLineEdit>("txtDuplicato")->setText(QStringLiteral("B"));
        AggiungiAllegato(f, 1, Scrivi(Sorgenti() + "uno.txt", "allegato"));
        const QString lettera = Scrivi(Sorgenti() + "lettera.pdf", "%PDF");
        Importa(f, lettera);
        caso.guasto(f);
        qoSistema::RisposteMessaggio mostrati;
        Conferma(f);
        // Restored right after the save and before the checks, so the queries below are not
        // blocked and the next case starts without the fault.
        altra.reset();
        limite.reset();
        db().setBusyTimeout(db::Connection::defaultBusyTimeoutMs);

        // All or nothing: no row in any table, no temporary, no file in the attachments folder,
        // and the source letter still in place.
        EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 0);
        EXPECT_EQ(Conta(QStringLiteral("NominativiLink")), 0);
        EXPECT_EQ(Conta(QStringLiteral("ProtocolloDettagli")), 0);
        EXPECT_FALSE(TemporaneiRimasti());
        EXPECT_TRUE(QDir(Allegati()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QFile::exists(lettera));
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        // The message is a fixed heading and a CRLF, followed by the cause.
        EXPECT_TRUE(mostrati.mostrati().at(0).testo.startsWith("Il protocollo non è stato salvato:\r\n"));
        EXPECT_TRUE(mostrati.mostrati().at(0).testo.contains(QString::fromUtf8(caso.causa)))
            << mostrati.mostrati().at(0).testo.toStdString();
        EXPECT_EQ(mostrati.mostrati().at(0).codice, 16);
        // The card stays as it was, with the same bar view, number 12 and mark B, so the user can
        // confirm again.
        EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 2);
        EXPECT_EQ(Testo(f, "txtNumero"), "12");
        EXPECT_EQ(Testo(f, "txtDuplicato"), "B");

        // Removes whichever of a plain file or a folder the case left at that path, then recreates
        // an empty folder before closing the card.
        QFile::remove(QDir::cleanPath(Allegati()));
        QDir(Allegati()).removeRecursively();
        QDir().mkpath(Allegati());
        Chiudi(f);
    }
}

TEST_F(ProtocolloSalvataggio, ANumberTakenAfterTheProposalGivesWayToTheNextAndIsToldAfterTheCommit)
{
    // 40 exists, so the card proposes 41. Another connection then takes 41 and 42, and the save
    // must move on to 43, the first free number.
    Inserisci({40});
    frmProtocollo& f = Apri();
    NuovaScheda(f, 41); // the proposal, as given
    // Another workstation takes 41 and 42 after the card was checked.
    Inserisci({41});
    Inserisci({42});
    qoSistema::RisposteMessaggio mostrati;
    std::int32_t id = 0;
    // Called directly so that the out-parameter receives the new row's ID, checked against the row
    // stored as 43.
    f.SchedaConferma(f.qoExplorerBar1->aDatis(), id);
    EXPECT_EQ(Testo(f, "txtNumero"), "43");
    // The mark is cleared along with the change of number.
    EXPECT_EQ(Testo(f, "txtDuplicato"), "");
    EXPECT_EQ(id, Valore(QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=43")).toInt());
    EXPECT_EQ(Valore(QStringLiteral("SELECT Duplicato FROM Protocollo WHERE Numero=43")), "");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE Numero=43")), "Convocazione");
    // Only the first message is checked: the notice naming both the proposed number (41) and the
    // one used (43).
    ASSERT_GE(mostrati.mostrati().size(), 1);
    EXPECT_EQ(mostrati.mostrati().at(0).testo,
              "Numero di protocollo duplicato !\r\n\r\nIl numero di protocollo 41 verrà modificato in 43");
    EXPECT_EQ(mostrati.mostrati().at(0).codice, 64);
}

TEST_F(ProtocolloSalvataggio, DeletionAsksRemovesTheEntryWithItsOwnFilesOnlyAndAFailureTouchesNothing)
{
    // Entry 12 with a .pdf document, one link and one attachment row with extension .txt.
    const int nId = Inserisci({12, QString(), true, false, QStringLiteral(".pdf")});
    db().execute(QStringLiteral("INSERT INTO Nominativi (Nominativo) VALUES ('Verdi')"));
    db().execute(QStringLiteral("INSERT INTO NominativiLink (IDNominativo, IDProtocollo) VALUES (1, ?)"), {nId});
    db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) VALUES (?, 1, '.txt')"),
                 {nId});
    frmProtocollo& f = Apri();
    // "12" and "12-1" belong to the entry. "120", "121", "12A" and "12A-1" only share its prefix
    // and must survive, so deletion matches whole names.
    for (const char* nome : {"12", "12-1", "120", "121", "12A", "12A-1"})
        Scrivi(Allegati() + nome, "x");
    std::int32_t id = nId;

    // SchedaElimina sets this to true when the deletion did not happen.
    bool Annulla = false;
    {
        // Answering No cancels: Annulla comes back true and the row stays.
        qoSistema::RisposteMessaggio no({qoSistema::kNO});
        f.SchedaElimina(f.qoExplorerBar1->aDatis(), id, Annulla);
        EXPECT_TRUE(no.mostrati().at(0).testo.startsWith("Confermi l'eliminazione del protocollo\r\n"));
    }
    EXPECT_TRUE(Annulla);
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 1);

    {
        // Another workstation holds the write lock: nothing is deleted.
        db().setBusyTimeout(100);
        // The other connection's open transaction holds the write lock, so the deletion fails
        // after the Yes and Annulla comes back true.
        db::Connection altra = db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase());
        altra.beginTrans();
        qoSistema::RisposteMessaggio si({qoSistema::kSI});
        Annulla = false;
        f.SchedaElimina(f.qoExplorerBar1->aDatis(), id, Annulla);
        EXPECT_TRUE(Annulla);
        // Message 0 is the confirmation question and message 1 the failure.
        ASSERT_EQ(si.mostrati().size(), 2);
        EXPECT_TRUE(si.mostrati().at(1).testo.startsWith("Il protocollo non è stato eliminato:\r\n"));
        db().setBusyTimeout(db::Connection::defaultBusyTimeoutMs);
    }
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 1);
    // The failed deletion removed none of the six files.
    EXPECT_EQ(FileAllegati().size(), 6);
    // Another workstation adds an attachment after the list was read: it goes with the entry.
    db::Connection altra = AltraPostazione();
    // An attachment stored after the card was loaded becomes "12-2". The final check shows that
    // the deletion removes it too, so the list of files is not the one the card read.
    EXPECT_EQ(salvataggioProtocollo::ArchiviaAllegato(altra, nId, Scrivi(Sorgenti() + "due.txt", "due"), ".txt", "Altrove",
                                                      Allegati())
                  .causa,
              "");
    EXPECT_EQ(Leggi(Allegati() + "12-2"), "due");

    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    f.SchedaElimina(f.qoExplorerBar1->aDatis(), id, Annulla);
    EXPECT_FALSE(Annulla);
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 0);
    EXPECT_EQ(Conta(QStringLiteral("NominativiLink")), 0);
    EXPECT_EQ(Conta(QStringLiteral("ProtocolloDettagli")), 0);
    // Only the neighbours with the shared prefix remain.
    EXPECT_EQ(FileAllegati(), (QStringList{"120", "121", "12A", "12A-1"}));
}

TEST_F(ProtocolloSalvataggio, AStaleDeletionLeavesTheFilesOfTheEntryThatTookTheNumberMeanwhile)
{
    struct Caso
    {
        const char* nome;
        std::function<void(frmProtocollo&, std::int32_t)> elimina;
        const char* messaggio;
    };
    // The stale card is acted on in two ways: deleting the whole entry, and deleting its document
    // with F12 (key code 123).
    const Caso casi[] = {
        {"deleting the entry",
         [](frmProtocollo& f, std::int32_t id) {
             // Annulla starts true so the check proves that SchedaElimina set it to false: the
             // deletion is not reported as cancelled, even though only a notice follows.
             bool Annulla = true;
             f.SchedaElimina(f.qoExplorerBar1->aDatis(), id, Annulla);
             EXPECT_FALSE(Annulla);
         },
         "Il protocollo non è più presente in archivio: nessun file è stato eliminato."},
        {"F12 on its card", [](frmProtocollo& f, std::int32_t) { f.Form_KeyDown(123); },
         "Il documento non è stato eliminato:\r\nil protocollo è stato eliminato da un'altra postazione"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        // The old 30 has a .pdf document and its file; the card is opened on that ID.
        const int vecchio = Inserisci({30, QString(), true, false, QStringLiteral(".pdf")});
        frmProtocollo& f = Apri();
        Scrivi(Allegati() + "30", "il vecchio 30");
        ASSERT_TRUE(ApriScheda(f, vecchio));
        {
            // Another workstation deletes 30 and saves a new 30 with a document and an attachment.
            db::Connection altra = AltraPostazione();
            // The other workstation deletes the row by plain SQL, then saves a new 30 with an
            // attachment and archives a document, so both names "30" and "30-1" belong to the new
            // row.
            altra.execute(QStringLiteral("DELETE * FROM Protocollo WHERE ID=?"), {vecchio});
            salvataggioProtocollo::Voce nuova;
            nuova.numero = 30;
            nuova.data = QDate::currentDate();
            nuova.allegati = {{1, QStringLiteral("Allegato"), QStringLiteral(".txt"), Scrivi(Sorgenti() + "a.txt", "allegato")}};
            ASSERT_TRUE(salvataggioProtocollo::Salva(altra, nuova, Allegati()).salvato);
            ASSERT_EQ(salvataggioProtocollo::ArchiviaDocumento(altra, nuova.id, Scrivi(Sorgenti() + "n.pdf", "il nuovo 30"),
                                                               ".pdf", Allegati()),
                      "");
        }
        qoSistema::RisposteMessaggio si({qoSistema::kSI});
        // The stale card acts on the old ID, whose row is gone, so no file of the new 30 may be
        // touched.
        caso.elimina(f, vecchio);
        EXPECT_EQ(Leggi(Allegati() + "30"), "il nuovo 30");
        EXPECT_EQ(Leggi(Allegati() + "30-1"), "allegato");
        EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE Numero=30")), ".pdf");
        // Message 0 is the question answered Yes; message 1 must be the case's notice, matched
        // exactly.
        ASSERT_EQ(si.mostrati().size(), 2);
        EXPECT_EQ(si.mostrati().at(1).testo, QString::fromUtf8(caso.messaggio));
        // Apri opens a new window on each pass, so this one is closed and deleted here.
        m_finestra->close();
        delete m_finestra;
    }
}

TEST_F(ProtocolloSalvataggio, AStaleCardStoresNothingOverTheDocumentAnotherWorkstationStoredAndSaysSo)
{
    // Entry 7 with no document extension, so the card opens without a document.
    const int nId = Inserisci({7, QString(), true, false, {}, 1, 1});
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    ASSERT_FALSE(ProvaProtocollo::DocumentoPresente(f));
    {
        db::Connection altra = AltraPostazione();
        // Between loading and saving, the other workstation stores a .pdf as "7".
        ASSERT_EQ(salvataggioProtocollo::ArchiviaDocumento(altra, nId, Scrivi(Sorgenti() + "altra.pdf", "dell'altra"), ".pdf",
                                                           Allegati()),
                  "");
    }
    const QString scelto = Scrivi(Sorgenti() + "a.odt", "di questa postazione");
    Importa(f, scelto);
    f.Controllo<QPlainTextEdit>("txtOggetto")->setPlainText(QStringLiteral("Oggetto corretto"));
    // Yes is queued, but only one message appears: the question about deleting the original is
    // never asked, and the chosen file stays as it was.
    qoSistema::RisposteMessaggio mostrati({qoSistema::kSI});
    Conferma(f);

    // The fields are saved. The extension and file stay the other workstation's, not those of the
    // .odt chosen here.
    EXPECT_EQ(Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE ID=?"), {nId}), "Oggetto corretto");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}), ".pdf");
    EXPECT_EQ(Leggi(Allegati() + "7"), "dell'altra");
    EXPECT_EQ(Leggi(scelto), "di questa postazione");
    ASSERT_EQ(mostrati.mostrati().size(), 1);
    // The notice is built from the heading, the shared constant for an already stored document,
    // and the chosen file's native path.
    EXPECT_EQ(mostrati.mostrati().at(0).testo,
              QStringLiteral("Il protocollo è stato salvato, ma il documento non è stato archiviato:\r\n") +
                  QString::fromUtf8(salvataggioProtocollo::kDocumentoGiaArchiviato) +
                  QStringLiteral("\r\nIl file scelto non è stato modificato: ") + QDir::toNativeSeparators(scelto));
    EXPECT_EQ(mostrati.mostrati().at(0).codice, 48);
}

TEST_F(ProtocolloSalvataggio, F12KeepsADocumentAnotherWorkstationStoredAfterTheCardWasShown)
{
    const int nId = Inserisci({9, QString(), true, false, QStringLiteral(".pdf")});
    frmProtocollo& f = Apri();
    Scrivi(Allegati() + "9", "visto dalla scheda");
    ASSERT_TRUE(ApriScheda(f, nId));
    {
        // Another workstation deletes the document and stores another.
        db::Connection altra = AltraPostazione();
        // EliminaDocumento takes what a card saw: the extension and the identity of the file. The
        // other workstation passes the current ones, so its deletion goes through and the new file
        // follows.
        ASSERT_EQ(salvataggioProtocollo::EliminaDocumento(
                      altra, nId, {".pdf", QOFileSystem::IdentitaFile(Allegati() + "9")}, Allegati())
                      .causa,
                  "");
        ASSERT_EQ(salvataggioProtocollo::ArchiviaDocumento(altra, nId, Scrivi(Sorgenti() + "n.pdf", "nuovo"), ".pdf",
                                                           Allegati()),
                  "");
    }
    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    // F12 on this card, which still holds the identity of the deleted file, must leave the new "9"
    // in place and report kDocumentoCambiato.
    f.Form_KeyDown(123);
    EXPECT_EQ(Leggi(Allegati() + "9"), "nuovo");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}), ".pdf");
    ASSERT_EQ(si.mostrati().size(), 2);
    EXPECT_EQ(si.mostrati().at(1).testo.toStdString(),
              "Il documento non è stato eliminato:\r\n" + std::string(salvataggioProtocollo::kDocumentoCambiato));
}

TEST_F(ProtocolloSalvataggio, F12DeletesNothingWhileTheArchiveCannotBeRead)
{
    const int nId = Inserisci({9, QString(), true, false, QStringLiteral(".pdf")});
    frmProtocollo& f = Apri();
    Scrivi(Allegati() + "9", "documento");
    ASSERT_TRUE(ApriScheda(f, nId));
    // The other connection's open transaction, with the 100 ms timeout, makes the F12 deletion
    // fail with the busy cause.
    db().setBusyTimeout(100);
    db::Connection altra = AltraPostazione();
    altra.beginTrans();
    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    f.Form_KeyDown(123);
    // Rolled back and the timeout restored before the checks, so their queries can run.
    altra.rollbackTrans();
    db().setBusyTimeout(db::Connection::defaultBusyTimeoutMs);
    // The file and the stored extension are both unchanged.
    EXPECT_EQ(Leggi(Allegati() + "9"), "documento");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}), ".pdf");
    ASSERT_EQ(si.mostrati().size(), 2);
    EXPECT_TRUE(si.mostrati().at(1).testo.startsWith("Il documento non è stato eliminato:\r\n"));
    EXPECT_TRUE(si.mostrati().at(1).testo.contains("in uso da un'altra postazione"));
}

namespace {

// The save module on its own: the archive and a folder for its files.
class SalvataggioFile : public ProtocolloConDocumenti
{
protected:
    // The base SetUp runs first, presumably providing m_cartella. The folder is then created so
    // that the save functions find it in place.
    void SetUp() override
    {
        ProtocolloConDocumenti::SetUp();
        QDir().mkpath(m_allegati);
    }
    // A new entry with `allegati` attachments of content "allegato n"; the cause of its refusal.
    QString SalvaNuova(long numero, const QString& duplicato, int allegati = 0)
    {
        // The entry is dated today. duplicato is passed unchecked, so the save's own validation
        // decides.
        salvataggioProtocollo::Voce voce;
        voce.numero = numero;
        voce.duplicato = duplicato;
        voce.data = QDate::currentDate();
        // Attachment n takes extension .txt and a source file named n whose content is "allegato
        // n".
        for (int n = 1; n <= allegati; ++n)
            voce.allegati.push_back({n, QString(), QStringLiteral(".txt"),
                                     Scrivi(Sorgenti() + QString::number(n), "allegato " + QByteArray::number(n))});
        const salvataggioProtocollo::Esito esito = salvataggioProtocollo::Salva(db(), voce, m_allegati);
        // Invariant of Esito: salvato is true exactly when causa is empty.
        EXPECT_EQ(esito.salvato, esito.causa.isEmpty());
        return esito.causa;
    }
    // Hidden files are listed too, so leftover temporaries show up. Names come sorted.
    QStringList File() const { return QDir(m_allegati).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // The trailing slash lets file names be appended directly, as in m_allegati + "5".
    const QString m_allegati = m_cartella.path() + QStringLiteral("/Allegati/");
};

} // namespace

TEST_F(SalvataggioFile, ANewEntryWhoseNumberMarkOrFileNamesAreNotItsOwnIsRefused)
{
    struct Caso
    {
        const char* nome;
        // Rows inserted directly before the save. Inserisci bypasses validation, so they can hold
        // marks that a save now refuses.
        std::vector<Voce> esistenti;
        long numero;
        QString duplicato;
        int allegati;
        QString causa;
    };
    const QString numeroMsg = QString::fromUtf8(numeroProtocollo::kNumeroNonValido);
    const QString siglaMsg = QString::fromUtf8(numeroProtocollo::kSiglaNonValida);
    // Entry 1 with mark 2 makes the name "12", the same as 12 without a mark. Entry 12 with mark
    // "-1" makes "12-1", the name of attachment 1 of 12. The mark "-B" is accepted and gives
    // "12-B-1".
    const Caso casi[] = {
        {"number 0", {}, 0, {}, 0, numeroMsg},
        {"a negative number", {}, -4, {}, 0, numeroMsg},
        {"a mark naming an attachment", {}, 12, QStringLiteral("-1"), 0, siglaMsg},
        {"a NUL in the mark", {}, 12, QString(QChar(u'A')) + QChar(u'\0'), 0, siglaMsg},
        {"a control character in the mark", {}, 12, QStringLiteral("A\a"), 0, siglaMsg},
        {"an older entry 1 with mark 2 owns the name 12", {{1, QStringLiteral("2")}}, 12, {}, 0,
         QStringLiteral("il nome di file 12 è già usato dal protocollo 1-2")},
        {"an older entry 12 with mark -1 owns the name 12-1", {{12, QStringLiteral("-1")}}, 12, {}, 1,
         QStringLiteral("il nome di file 12-1 è già usato dal protocollo 12--1")},
        {"a mark with a dash and a letter", {}, 12, QStringLiteral("-B"), 1, {}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        for (const Voce& esistente : caso.esistenti)
            Inserisci(esistente);
        EXPECT_EQ(SalvaNuova(caso.numero, caso.duplicato, caso.allegati), caso.causa);
        // A refused save adds no row; an accepted one adds exactly one.
        EXPECT_EQ(Conta(QStringLiteral("Protocollo")), static_cast<int>(caso.esistenti.size()) + (caso.causa.isEmpty() ? 1 : 0));
        // Only the accepted case leaves a file: 12 + "-B" + "-1" gives "12-B-1".
        EXPECT_EQ(File(), caso.causa.isEmpty() ? QStringList{"12-B-1"} : QStringList());
    }
    // A stored entry's document is refused a name that another entry owns.
    db().execute(QStringLiteral("DELETE * FROM Protocollo"));
    // The accepted case's file is removed so the document check starts from an empty folder.
    QFile::remove(m_allegati + "12-B-1");
    Inserisci({1, QStringLiteral("2")});
    const int nId = Inserisci({12});
    // The stored entry 12's document would be named "12", which entry 1 with mark 2 already owns,
    // so nothing is written.
    EXPECT_EQ(salvataggioProtocollo::ArchiviaDocumento(db(), nId, Scrivi(Sorgenti() + "d.pdf", "d"), ".pdf", m_allegati),
              "il nome di file 12 è già usato dal protocollo 1-2");
    EXPECT_EQ(File(), QStringList());
}

TEST_F(SalvataggioFile, AWriteWhoseCommitIsRefusedLeavesTheFolderExactlyAsItWas)
{
    // Entry 5 has a document and an attachment; entry 8 has none, but files that crashed saves left
    // under its names and under those of the new entry 6.
    const int nId = Inserisci({5, QString(), true, false, QStringLiteral(".pdf")});
    db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) VALUES (?, 1, '.txt')"),
                 {nId});
    // ID of the attachment row just inserted, the highest one in the table.
    const int nAllegato = Valore(QStringLiteral("SELECT Max(ID) FROM ProtocolloDettagli")).toInt();
    const int nVuota = Inserisci({8});
    // "5" and "5-1" are entry 5's real files. "8", "8-1", "6-1" and "6-2" are leftovers under
    // names that entries 8 and 6 would use.
    for (const char* nome : {"5", "5-1", "8", "8-1", "6-1", "6-2"})
        Scrivi(m_allegati + nome, "contenuto di " + QByteArray(nome));
    // A snapshot of the folder as a name-to-content map, compared before and after each case.
    const auto cartella = [&] {
        QMap<QString, QByteArray> file;
        for (const QString& nome : File())
            file.insert(nome, Leggi(m_allegati + nome));
        return file;
    };
    const QMap<QString, QByteArray> prima = cartella();

    struct Caso
    {
        const char* nome;
        std::function<QString()> scrivi;
    };
    const QString sorgente = Scrivi(Sorgenti() + "d.pdf", "documento");
    // Each case writes or deletes under names where files already stand: new, leftover or real.
    const Caso casi[] = {
        {"a new entry's attachments", [&] { return SalvaNuova(6, {}, 2); }},
        {"a document over a crashed save's file",
         [&] { return salvataggioProtocollo::ArchiviaDocumento(db(), nVuota, sorgente, ".pdf", m_allegati); }},
        {"an attachment over a crashed save's file",
         [&] { return salvataggioProtocollo::ArchiviaAllegato(db(), nVuota, sorgente, ".pdf", "Nota", m_allegati).causa; }},
        {"the deletion of an entry", [&] { return salvataggioProtocollo::Elimina(db(), nId, m_allegati).causa; }},
        {"the deletion of a document",
         [&] {
             return salvataggioProtocollo::EliminaDocumento(
                        db(), nId, {".pdf", QOFileSystem::IdentitaFile(m_allegati + "5")}, m_allegati)
                 .causa;
         }},
        {"the deletion of an attachment",
         [&] { return salvataggioProtocollo::EliminaAllegato(db(), nAllegato, m_allegati).causa; }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Another workstation is reading: the commit cannot take the archive.
        db::Connection altra = AltraPostazione();
        // Inside an open transaction, the SELECT keeps a read going on the other connection, which
        // per the comment stops the commit from taking the archive.
        altra.execute(QStringLiteral("BEGIN"));
        altra.execute(QStringLiteral("SELECT Count(*) FROM Protocollo"));
        db().setBusyTimeout(100);
        // With 100 ms of waiting, every write reports the busy cause instead of committing.
        EXPECT_TRUE(caso.scrivi().contains("in uso da un'altra postazione"));
        db().setBusyTimeout(db::Connection::defaultBusyTimeoutMs);
        altra.execute(QStringLiteral("ROLLBACK"));
        // The folder matches byte for byte: leftovers are not overwritten, real files are not
        // removed, and no temporary stays.
        EXPECT_EQ(cartella(), prima);
        // The database is unchanged too: both rows, the one attachment row, and the extensions.
        EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 2);
        EXPECT_EQ(Conta(QStringLiteral("ProtocolloDettagli")), 1);
        EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}), ".pdf");
        EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nVuota}), "");
    }
}

TEST_F(SalvataggioFile, AStoreOrDeletionKeepsTheDocumentAnotherWorkstationStoredOrRemovedMeanwhile)
{
    const int nId = Inserisci({5});
    const QString sorgente = Scrivi(Sorgenti() + "d.pdf", "questa postazione");
    // A gtest ASSERT inside these lambdas returns only from the lambda, so a failure there does
    // not stop the test body.
    const auto altraArchivia = [&](const QByteArray& contenuto, const char* estensione) {
        db::Connection altra = AltraPostazione();
        ASSERT_EQ(salvataggioProtocollo::ArchiviaDocumento(altra, nId, Scrivi(Sorgenti() + "a", contenuto), estensione,
                                                           m_allegati),
                  "");
    };
    // Reads the current extension and file identity just before deleting, so the other workstation
    // always deletes what is actually stored.
    const auto altraElimina = [&] {
        db::Connection altra = AltraPostazione();
        ASSERT_EQ(salvataggioProtocollo::EliminaDocumento(
                      altra, nId, {Valore(QStringLiteral("SELECT Estensione FROM Protocollo")).toString(),
                                   QOFileSystem::IdentitaFile(m_allegati + "5")},
                      m_allegati)
                      .causa,
                  "");
    };

    // A card that saw no document stores nothing over the one stored meanwhile.
    altraArchivia("primo", ".pdf");
    // This connection saw no document, so archiving is refused with kDocumentoGiaArchiviato. The
    // file keeps "primo" and the extension stays .pdf.
    EXPECT_EQ(salvataggioProtocollo::ArchiviaDocumento(db(), nId, sorgente, ".odt", m_allegati),
              QString::fromUtf8(salvataggioProtocollo::kDocumentoGiaArchiviato));
    EXPECT_EQ(Leggi(m_allegati + "5"), "primo");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo")), ".pdf");

    // A card that saw a document deletes it only while it is the one the card saw.
    struct Caso
    {
        const char* nome;
        std::function<void()> altrove;
        const char* causa;
        QByteArray rimasto;
    };
    // rimasto is what Leggi is expected to return afterwards; "<mancante>" is the value expected
    // once the file is gone.
    const Caso casi[] = {
        {"deleted meanwhile", altraElimina, salvataggioProtocollo::kDocumentoGiaEliminato, "<mancante>"},
        {"deleted and stored again with the same extension",
         [&] {
             altraElimina();
             altraArchivia("secondo", ".pdf");
         },
         salvataggioProtocollo::kDocumentoCambiato, "secondo"},
        {"deleted and stored again with another extension",
         [&] {
             altraElimina();
             altraArchivia("terzo", ".odt");
         },
         salvataggioProtocollo::kDocumentoCambiato, "terzo"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Each case starts the same way: no file, no extension, then "primo" stored as .pdf, and
        // the card's view taken right after.
        QFile::remove(m_allegati + "5");
        db().execute(QStringLiteral("UPDATE Protocollo SET Estensione=''"));
        altraArchivia("primo", ".pdf");
        const salvataggioProtocollo::DocumentoVisto caricato{".pdf", QOFileSystem::IdentitaFile(m_allegati + "5")};
        // After the change made elsewhere, neither a missing document nor one with the same
        // extension but a new file identity may be deleted.
        caso.altrove();
        EXPECT_EQ(salvataggioProtocollo::EliminaDocumento(db(), nId, caricato, m_allegati).causa,
                  QString::fromUtf8(caso.causa));
        EXPECT_EQ(Leggi(m_allegati + "5"), caso.rimasto);
    }
    // The document the card saw goes.
    EXPECT_EQ(salvataggioProtocollo::EliminaDocumento(db(), nId, {".odt", QOFileSystem::IdentitaFile(m_allegati + "5")},
                                                     m_allegati)
                  .causa,
              "");
    EXPECT_EQ(File(), QStringList());
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo")), "");
}

TEST_F(SalvataggioFile, AMissingDocumentIsForgottenOnlyWhileItIsStillMissingUnderTheWriteLock)
{
    const int nId = Inserisci({9, QString(), true, false, QStringLiteral(".pdf")});
    Scrivi(m_allegati + "9", "documento");
    // Another workstation deleting the document holds the write lock with the file set aside; its
    // commit fails and it puts the file back once this one waits for the lock.
    db::Connection altra = AltraPostazione();
    altra.beginTrans();
    ASSERT_TRUE(QFile::rename(m_allegati + "9", m_allegati + "~pelvora-altrove"));
    const pid_t questa = ::gettid();
    // The helper thread polls every millisecond until the test thread is waiting for the lock. It
    // then puts the file back and rolls back, so the decision is made only after the lock is free.
    std::thread ripensamento([&] {
        while (!DormeAdAttendere(questa))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QFile::rename(m_allegati + "~pelvora-altrove", m_allegati + "9");
        altra.rollbackTrans();
    });
    // Checked again under the lock, the file is present, so the document is not forgotten and .pdf
    // stays.
    EXPECT_FALSE(salvataggioProtocollo::AzzeraDocumentoMancante(db(), nId, m_allegati));
    ripensamento.join();
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}), ".pdf");

    QFile::remove(m_allegati + "9");
    // With the file really gone, the call returns true and clears the extension.
    EXPECT_TRUE(salvataggioProtocollo::AzzeraDocumentoMancante(db(), nId, m_allegati));
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}), "");
}

TEST_F(SalvataggioFile, StoredFilesTakeTheModeOfANewFileUnderTheUsersUmask)
{
    const int nId = Inserisci({5});
    const QString sorgente = Scrivi(Sorgenti() + "d.pdf", "documento");
    // Worked modes: 022 gives 0644, 027 gives 0640 and 002 gives 0664.
    for (const mode_t maschera : {mode_t{022}, mode_t{027}, mode_t{002}}) {
        SCOPED_TRACE(maschera);
        // The old mask is restored right after the two stores and before any ASSERT, so an early
        // return cannot leave the process with the test's mask.
        const mode_t prima = ::umask(maschera);
        QFile::remove(m_allegati + "5");
        // Clearing the extension lets the document be stored again on each pass.
        db().execute(QStringLiteral("UPDATE Protocollo SET Estensione='' WHERE ID=?"), {nId});
        const QString causa = salvataggioProtocollo::ArchiviaDocumento(db(), nId, sorgente, ".pdf", m_allegati);
        const salvataggioProtocollo::AllegatoArchiviato allegato =
            salvataggioProtocollo::ArchiviaAllegato(db(), nId, sorgente, ".pdf", "Nota", m_allegati);
        ::umask(prima);
        ASSERT_EQ(causa, "");
        ASSERT_EQ(allegato.causa, "");
        // Both the document "5" and the attachment "5-<sequence>" are checked.
        for (const QString& nome : {QStringLiteral("5"), QStringLiteral("5-%1").arg(allegato.sequenza)}) {
            struct stat dati {};
            ASSERT_EQ(::stat(QFile::encodeName(m_allegati + nome).constData(), &dati), 0);
            EXPECT_EQ(dati.st_mode & 0777, 0666 & ~maschera) << nome.toStdString();
        }
    }
}

namespace {

// Runs `durante` inside every commit of `connessione` while the object lives, with the write lock
// still held: what stands in the folder then is what another workstation finds as soon as the
// commit is through.
class AlCommit
{
public:
    // Registers the hook on the raw SQLite handle taken from the connection's state. SQLite keeps
    // one commit hook per connection, so this replaces any earlier one.
    AlCommit(db::Connection& connessione, std::function<void()> durante)
        : m_handle(connessione.state()->handle.get()), m_durante(std::move(durante))
    {
        sqlite3_commit_hook(m_handle, &AlCommit::Chiama, this);
    }
    // Unregistering in the destructor keeps SQLite from calling through a pointer to a destroyed
    // object.
    ~AlCommit() { sqlite3_commit_hook(m_handle, nullptr, nullptr); }
    // Copies are forbidden because the hook holds this object's address.
    AlCommit(const AlCommit&) = delete;
    AlCommit& operator=(const AlCommit&) = delete;

private:
    // Returning 0 lets the commit go ahead; a nonzero value would turn it into a rollback.
    static int Chiama(void* questo)
    {
        static_cast<AlCommit*>(questo)->m_durante();
        return 0;
    }
    // Borrowed from the connection, not owned; the connection must outlive this object.
    sqlite3* m_handle;
    std::function<void()> m_durante;
};

} // namespace

TEST_F(SalvataggioFile, ADeletionFreesTheNamesOfItsFilesBeforeItsCommitAndNeverTouchesThemAfter)
{
    struct Caso
    {
        const char* nome;
        // The names the operation frees, which must already be gone when its commit runs.
        QStringList liberati;
        std::function<QString(int nVoce, int nAllegato)> elimina;
    };
    const Caso casi[] = {
        {"an entry", {"12", "12-1"}, [&](int nVoce, int) { return salvataggioProtocollo::Elimina(db(), nVoce, m_allegati).causa; }},
        {"its document", {"12"},
         [&](int nVoce, int) {
             return salvataggioProtocollo::EliminaDocumento(
                        db(), nVoce, {".pdf", QOFileSystem::IdentitaFile(m_allegati + "12")}, m_allegati)
                 .causa;
         }},
        {"an attachment", {"12-1"},
         [&](int, int nAllegato) { return salvataggioProtocollo::EliminaAllegato(db(), nAllegato, m_allegati).causa; }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        // Each case starts with entry 12: a .pdf document, one attachment row, and the files "12"
        // and "12-1".
        const int nVoce = Inserisci({12, QString(), true, false, QStringLiteral(".pdf")});
        db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) VALUES (?, 1, '.txt')"),
                     {nVoce});
        const int nAllegato = Valore(QStringLiteral("SELECT Max(ID) FROM ProtocolloDettagli")).toInt();
        for (const char* nome : {"12", "12-1"})
            Scrivi(m_allegati + nome, "del vecchio 12");
        {
            // Right after the commit another workstation takes the freed number and stores its files.
            AlCommit commit(db(), [&] {
                for (const QString& nome : caso.liberati) {
                    EXPECT_FALSE(QFile::exists(m_allegati + nome)) << nome.toStdString();
                    Scrivi(m_allegati + nome, "del nuovo 12");
                }
            });
            EXPECT_EQ(caso.elimina(nVoce, nAllegato), "");
        }
        // Freed names hold the new content, and the others keep the old one.
        for (const QString& nome : {QStringLiteral("12"), QStringLiteral("12-1")})
            EXPECT_EQ(Leggi(m_allegati + nome), caso.liberati.contains(nome) ? "del nuovo 12" : "del vecchio 12")
                << nome.toStdString();
        // Exactly two files, hidden ones included, so no temporary from the operation remains.
        EXPECT_EQ(File(), (QStringList{"12", "12-1"}));
    }
}
