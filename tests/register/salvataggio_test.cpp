// Saving and deleting a register entry: the rows, links and files of a new entry, the save that
// fails as a whole, a number taken meanwhile, and the deletion with its files.
#include "prova_documenti.h"

#include "register/filearchiviato.h"
#include "register/salvataggio.h"

#include <QLabel>

namespace {

using ProtocolloSalvataggio = ProtocolloConDocumenti;

bool TemporaneiRimasti()
{
    return !QDir(qoSistema::Percorso(10)).entryList({QStringLiteral("~pelvora-*")}, QDir::AllEntries | QDir::Hidden).isEmpty();
}

} // namespace

TEST_F(ProtocolloSalvataggio, ANewEntryIsStoredWithLinksAttachmentsAndDocumentAndTheSourceGoesOnlyOnYes)
{
    for (const std::uint8_t risposta : {qoSistema::kSI, qoSistema::kNO}) {
        SCOPED_TRACE(risposta == qoSistema::kSI ? "Yes" : "No");
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        frmProtocollo& f = Apri();
        NuovaScheda(f, 7, 2);
        AggiungiAllegato(f, 1, Scrivi(Sorgenti() + "uno.txt", "primo allegato"));
        AggiungiAllegato(f, 2, Scrivi(Sorgenti() + "due.txt", QByteArray(300000, 'x')));
        const QString lettera = Scrivi(Sorgenti() + "lettera.pdf", "%PDF lettera");
        Importa(f, lettera);
        qoSistema::RisposteMessaggio mostrati({risposta});
        Conferma(f);

        const int nId = Valore(QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=7")).toInt();
        ASSERT_NE(nId, 0);
        EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}), ".pdf");
        EXPECT_EQ(Valore(QStringLiteral("SELECT Duplicato FROM Protocollo WHERE ID=?"), {nId}), "");
        EXPECT_EQ(Valore(QStringLiteral("SELECT Count(*) FROM NominativiLink WHERE IDProtocollo=?"), {nId}), 2);
        EXPECT_EQ(Valore(QStringLiteral("SELECT Count(*) FROM ProtocolloDettagli WHERE IDProtocollo=? AND Estensione='.txt'"),
                         {nId}),
                  2);
        EXPECT_EQ(FileAllegati(), (QStringList{"7", "7-1", "7-2"}));
        EXPECT_EQ(Leggi(Allegati() + "7"), "%PDF lettera");
        EXPECT_EQ(Leggi(Allegati() + "7-1"), "primo allegato");
        EXPECT_EQ(Leggi(Allegati() + "7-2"), QByteArray(300000, 'x'));
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        EXPECT_EQ(mostrati.mostrati().at(0).testo, "Vuoi eliminare il file originale?");
        EXPECT_EQ(QFile::exists(lettera), risposta == qoSistema::kNO);
        EXPECT_TRUE(QFile::exists(Sorgenti() + "uno.txt"));
        m_finestra->close();
        delete m_finestra;
        QDir(Allegati()).removeRecursively();
        QDir().mkpath(Allegati());
    }
}

TEST_F(ProtocolloSalvataggio, AScannedDocumentIsStoredWithoutTheQuestionAndNoDocumentIsTold)
{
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
    ProvaProtocollo::ImpostaDocumento(f, scansione, ".pdf", true);
    qoSistema::RisposteMessaggio mostrati;
    Conferma(f);
    EXPECT_TRUE(mostrati.mostrati().isEmpty());
    EXPECT_EQ(Leggi(Allegati() + "4"), "%PDF pagina");
    EXPECT_TRUE(QFile::exists(scansione));
}

TEST_F(ProtocolloSalvataggio, AFailedSaveStoresNothingLeavesNoFileAndKeepsTheCard)
{
    struct Caso
    {
        const char* nome;
        std::function<void(frmProtocollo&)> guasto;
        const char* causa;
    };
    std::unique_ptr<db::Connection> altra;
    const Caso casi[] = {
        {"a source removed before the save", [&](frmProtocollo&) { QFile::remove(Sorgenti() + "uno.txt"); }, "uno.txt"},
        {"a link that no longer exists",
         [&](frmProtocollo& f) { f.Controllo<GrigliaCelle>("grdInput", 2)->setCellText(1, 3, QStringLiteral("999")); },
         "non esiste più"},
        {"the attachments folder is a plain file",
         [&](frmProtocollo&) {
             QDir(Allegati()).removeRecursively();
             Scrivi(QDir::cleanPath(Allegati()), "in the way");
         },
         "cartella degli allegati"},
        {"another workstation holds the write lock",
         [&](frmProtocollo&) {
             db().setBusyTimeout(100);
             altra = std::make_unique<db::Connection>(db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase()));
             altra->beginTrans();
         },
         "in uso da un'altra postazione"},
    };
    frmProtocollo& f = Apri();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        NuovaScheda(f, 12, 1);
        f.Controllo<QLineEdit>("txtDuplicato")->setText(QStringLiteral("B"));
        AggiungiAllegato(f, 1, Scrivi(Sorgenti() + "uno.txt", "allegato"));
        const QString lettera = Scrivi(Sorgenti() + "lettera.pdf", "%PDF");
        Importa(f, lettera);
        caso.guasto(f);
        qoSistema::RisposteMessaggio mostrati;
        Conferma(f);
        altra.reset();
        db().setBusyTimeout(db::Connection::defaultBusyTimeoutMs);

        EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 0);
        EXPECT_EQ(Conta(QStringLiteral("NominativiLink")), 0);
        EXPECT_EQ(Conta(QStringLiteral("ProtocolloDettagli")), 0);
        EXPECT_FALSE(TemporaneiRimasti());
        EXPECT_TRUE(QDir(Allegati()).isEmpty() || !QFileInfo(Allegati()).isDir());
        EXPECT_TRUE(QFile::exists(lettera));
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        EXPECT_TRUE(mostrati.mostrati().at(0).testo.startsWith("Il protocollo non è stato salvato:\r\n"));
        EXPECT_TRUE(mostrati.mostrati().at(0).testo.contains(QString::fromUtf8(caso.causa)))
            << mostrati.mostrati().at(0).testo.toStdString();
        EXPECT_EQ(mostrati.mostrati().at(0).codice, 16);
        EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 2);
        EXPECT_EQ(Testo(f, "txtNumero"), "12");
        EXPECT_EQ(Testo(f, "txtDuplicato"), "B");

        QFile::remove(QDir::cleanPath(Allegati()));
        QDir().mkpath(Allegati());
        Chiudi(f);
    }
}

TEST_F(ProtocolloSalvataggio, AnAttachmentThatCannotTakeItsNameIsRecordedWithoutFileAndTold)
{
    frmProtocollo& f = Apri();
    QDir().mkpath(Allegati() + "7-1");
    NuovaScheda(f, 7);
    AggiungiAllegato(f, 1, Scrivi(Sorgenti() + "uno.txt", "uno"));
    AggiungiAllegato(f, 2, Scrivi(Sorgenti() + "due.txt", "due"));
    qoSistema::RisposteMessaggio mostrati;
    Conferma(f);
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM ProtocolloDettagli WHERE Sequenza=1")), "");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM ProtocolloDettagli WHERE Sequenza=2")), ".txt");
    EXPECT_EQ(Leggi(Allegati() + "7-2"), "due");
    EXPECT_FALSE(TemporaneiRimasti());
    ASSERT_GE(mostrati.mostrati().size(), 1);
    EXPECT_EQ(mostrati.mostrati().at(0).testo,
              "L'allegato n. 1 non è stato archiviato: il file 7-1 non può essere scritto nella cartella degli allegati.");
}

TEST_F(ProtocolloSalvataggio, ANumberTakenAfterTheProposalGivesWayToTheNextAndIsToldAfterTheCommit)
{
    Inserisci({40});
    frmProtocollo& f = Apri();
    NuovaScheda(f, 41);
    f.Controllo<QLineEdit>("txtDuplicato")->setText(QStringLiteral("A"));
    // Another workstation takes 41A and 42 after the card was checked.
    Inserisci({41, QStringLiteral("A")});
    Inserisci({42});
    qoSistema::RisposteMessaggio mostrati;
    std::int32_t id = 0;
    f.SchedaConferma(f.qoExplorerBar1->aDatis(), id);
    EXPECT_EQ(Testo(f, "txtNumero"), "43");
    EXPECT_EQ(Testo(f, "txtDuplicato"), "");
    EXPECT_EQ(id, Valore(QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=43")).toInt());
    EXPECT_EQ(Valore(QStringLiteral("SELECT Duplicato FROM Protocollo WHERE Numero=43")), "");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE Numero=43")), "Convocazione");
    ASSERT_GE(mostrati.mostrati().size(), 1);
    EXPECT_EQ(mostrati.mostrati().at(0).testo,
              "Numero di protocollo duplicato !\r\n\r\nIl numero di protocollo 41 verrà modificato in 43");
    EXPECT_EQ(mostrati.mostrati().at(0).codice, 64);
}

TEST_F(ProtocolloSalvataggio, DeletionAsksRemovesTheEntryWithItsOwnFilesOnlyAndAFailureTouchesNothing)
{
    const int nId = Inserisci({12, QString(), true, false, QStringLiteral(".pdf")});
    db().execute(QStringLiteral("INSERT INTO Nominativi (Nominativo) VALUES ('Verdi')"));
    db().execute(QStringLiteral("INSERT INTO NominativiLink (IDNominativo, IDProtocollo) VALUES (1, ?)"), {nId});
    db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) VALUES (?, 1, '.txt')"),
                 {nId});
    frmProtocollo& f = Apri();
    for (const char* nome : {"12", "12-1", "120", "121", "12A", "12A-1"})
        Scrivi(Allegati() + nome, "x");
    std::int32_t id = nId;

    bool Annulla = false;
    {
        qoSistema::RisposteMessaggio no({qoSistema::kNO});
        f.SchedaElimina(f.qoExplorerBar1->aDatis(), id, Annulla);
        EXPECT_TRUE(no.mostrati().at(0).testo.startsWith("Confermi l'eliminazione del protocollo\r\n"));
    }
    EXPECT_TRUE(Annulla);
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 1);

    {
        // Another workstation holds the write lock: nothing is deleted.
        db().setBusyTimeout(100);
        db::Connection altra = db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase());
        altra.beginTrans();
        qoSistema::RisposteMessaggio si({qoSistema::kSI});
        Annulla = false;
        f.SchedaElimina(f.qoExplorerBar1->aDatis(), id, Annulla);
        EXPECT_TRUE(Annulla);
        ASSERT_EQ(si.mostrati().size(), 2);
        EXPECT_TRUE(si.mostrati().at(1).testo.startsWith("Il protocollo non è stato eliminato:\r\n"));
        db().setBusyTimeout(db::Connection::defaultBusyTimeoutMs);
    }
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 1);
    EXPECT_EQ(FileAllegati().size(), 6);

    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    f.SchedaElimina(f.qoExplorerBar1->aDatis(), id, Annulla);
    EXPECT_FALSE(Annulla);
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 0);
    EXPECT_EQ(Conta(QStringLiteral("NominativiLink")), 0);
    EXPECT_EQ(Conta(QStringLiteral("ProtocolloDettagli")), 0);
    EXPECT_EQ(FileAllegati(), (QStringList{"120", "121", "12A", "12A-1"}));
}
