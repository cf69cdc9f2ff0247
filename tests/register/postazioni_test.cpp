// Two workstations on one archive: saving new entries at the same time, one's register list while
// the other saves, one's card of an entry that the other changes or whose number it takes.
#include "prova_documenti.h"

#include "framework/datielenco.h"
#include "register/numeroprotocollo.h"
#include "register/salvataggio.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>

using ProtocolloPostazioni = ProtocolloConDocumenti;

TEST_F(ProtocolloPostazioni, TwoWorkstationsSavingAtOnceGetEveryNumberOnce)
{
    const QString percorso = db().path();
    std::array<QProcess, 2> postazioni;
    for (QProcess& postazione : postazioni)
        postazione.start(QStringLiteral(POSTAZIONE_PROVA),
                         {percorso, qoGestioneTabelle::PasswordDatabase(), QStringLiteral("50"), Allegati()});
    for (QProcess& postazione : postazioni) {
        ASSERT_TRUE(postazione.waitForFinished(-1));
        EXPECT_EQ(postazione.exitCode(), 0) << postazione.readAllStandardOutput().toStdString();
    }
    QSet<long> numeri;
    for (db::Recordset righe = db::Recordset::open(db(), QStringLiteral("SELECT Numero FROM Protocollo"));
         !righe.isEOF(); righe.moveNext())
        numeri.insert(static_cast<long>(righe.value(0).toLongLong()));
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 100);
    EXPECT_EQ(numeri.size(), 100);
    EXPECT_EQ(*std::min_element(numeri.begin(), numeri.end()), 1);
    EXPECT_EQ(*std::max_element(numeri.begin(), numeri.end()), 100);
}

// The register list of one workstation while another saves entries: the rows as of its reading stay
// whole, and its own save and delete bring in what the other saved meanwhile.
TEST_F(ProtocolloPostazioni, TheRegisterListLosesNoEntryWhileAnotherWorkstationSaves)
{
    const auto altraSalva = [&](int voci) {
        QProcess altra;
        altra.start(QStringLiteral(POSTAZIONE_PROVA),
                    {db().path(), qoGestioneTabelle::PasswordDatabase(), QString::number(voci), Allegati()});
        ASSERT_TRUE(altra.waitForFinished(-1));
        ASSERT_EQ(altra.exitCode(), 0) << altra.readAllStandardOutput().toStdString();
    };
    const auto numeriInArchivio = [&] {
        std::vector<long> numeri;
        for (db::Recordset righe = db::Recordset::open(db(), QStringLiteral("SELECT Numero FROM Protocollo ORDER BY Numero"));
             !righe.isEOF(); righe.moveNext())
            numeri.push_back(static_cast<long>(righe.value(0).toLongLong()));
        return numeri;
    };
    for (const int voci : {12, 2500}) {
        SCOPED_TRACE(voci);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        {
            db::Transaction transazione(db());
            for (int numero = 1; numero <= voci; ++numero)
                Inserisci({numero});
            transazione.commit();
        }
        frmProtocollo& f = Apri();
        auto* griglia = f.findChild<QTableView*>(QStringLiteral("dbgElenco"));
        auto* elenco = qobject_cast<DatiElenco*>(griglia->model());
        ASSERT_NE(elenco, nullptr);
        // The list "per numero", read from its end as a grid scrolled upwards reads it.
        const auto numeriInElenco = [&] {
            std::vector<long> numeri(std::size_t(elenco->RecordCount()));
            for (int riga = int(numeri.size()) - 1; riga >= 0; --riga)
                numeri[std::size_t(riga)] = static_cast<long>(elenco->Valore(riga, QStringLiteral("Numero")).toLongLong());
            return numeri;
        };
        const std::vector<long> letti = numeriInArchivio();
        ASSERT_EQ(elenco->RecordCount(), voci);

        altraSalva(2);
        EXPECT_EQ(numeriInElenco(), letti) << "another workstation saved after the list was read";

        NuovaScheda(f, voci + 10);
        altraSalva(2);
        Conferma(f);
        f.qoExplorerBar1->ButtonANNULLA()->click();
        EXPECT_EQ(numeriInElenco(), numeriInArchivio()) << "after this workstation's save";

        altraSalva(1);
        ASSERT_TRUE(f.qoExplorerBar1->PosizionaRecord(Valore(QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=?"),
                                                             {static_cast<qlonglong>(voci / 2)})
                                                          .toInt()));
        {
            qoSistema::RisposteMessaggio si({qoSistema::kSI});
            f.qoExplorerBar1->KeyUp(Qt::Key_Delete, Qt::NoModifier);
            EXPECT_EQ(si.mostrati().size(), 1);
        }
        EXPECT_EQ(numeriInElenco(), numeriInArchivio()) << "after this workstation's delete";
        m_finestra->close();
        delete m_finestra;
    }
}

// A and B opened entry 3; A changed it and saved, then B saves its card: B writes nothing, is told,
// keeps what it typed, and sees A's change once it opens the entry again.
TEST_F(ProtocolloPostazioni, ASaveOverAnEntryAnotherWorkstationChangedWritesNothingAndSaysSo)
{
    db().execute(QStringLiteral("INSERT INTO Chiavi (Descrizione) VALUES ('Fatture'), ('Contratti')"));
    struct Caso
    {
        const char* nome;
        const char* sql; // A's change of entry ? after B loaded it
        QVariantList valori;
        bool rifiutato;
    };
    const Caso casi[] = {
        {"the subject", "UPDATE Protocollo SET Oggetto = ? WHERE ID=?", {"Convocazione [mod A]"}, true},
        {"the document's date", "UPDATE Protocollo SET DataDocumento = ? WHERE ID=?", {QDate(2026, 1, 5)}, true},
        {"the correspondent", "UPDATE Protocollo SET IDIndirizzo = 2 WHERE ID=?", {}, true},
        {"a search key added", "INSERT INTO ChiaviLink (IDChiave, IDProtocollo, FlagElimina) VALUES (2, ?, False)", {}, true},
        {"a recipient changed", "UPDATE NominativiLink SET IDNominativo = 2 WHERE IDProtocollo=?", {}, true},
        {"a recipient removed", "DELETE * FROM NominativiLink WHERE IDProtocollo=?", {}, true},
        {"the same values written again in other forms",
         "UPDATE Protocollo SET Entrata = 1, Riservato = 0, Oggetto = ?, Data = ?, DataDocumento = ? WHERE ID=?",
         {"Convocazione", QDateTime(QDate(2026, 3, 2), QTime(0, 0)), QDate(2026, 2, 27)}, false},
    };
    // The values of a query's first column, joined.
    const auto colonna = [&](const char* sql) {
        QStringList valori;
        for (db::Recordset righe = db::Recordset::open(db(), QString::fromUtf8(sql)); !righe.isEOF(); righe.moveNext())
            valori << righe.value(0).toString();
        return valori.join(u';');
    };
    const char* kChiavi = "SELECT IDChiave FROM ChiaviLink ORDER BY ID";
    const char* kNominativi = "SELECT IDNominativo FROM NominativiLink ORDER BY ID";
    db().execute(QStringLiteral("INSERT INTO Indirizzi (DescrizioneUtente) VALUES ('Provincia di Prova')"));
    frmProtocollo& f = Apri();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        const int nId = Inserisci({3, QString(), true, false, {}, 1, 1, QStringLiteral("Convocazione")});
        db().execute(QStringLiteral("UPDATE Protocollo SET DataDocumento = ? WHERE ID=?"), {QDate(2026, 2, 27), nId});
        db().execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo, FlagElimina) VALUES (1, ?, False)"), {nId});
        db().execute(QStringLiteral("INSERT INTO NominativiLink (IDNominativo, IDProtocollo, FlagElimina) VALUES (1, ?, False)"),
                     {nId});
        ASSERT_TRUE(ApriScheda(f, nId));
        const auto oggettoInArchivio = [&] { return Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE ID=?"), {nId}); };
        {
            db::Connection a = db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
            a.execute(QString::fromUtf8(caso.sql), QVariantList(caso.valori) << nId);
        }
        const QVariant oggettoDiA = oggettoInArchivio();
        const QString chiaviDiA = colonna(kChiavi);
        const QString nominativiDiA = colonna(kNominativi);
        auto* txtNote = f.Controllo<QPlainTextEdit>("txtNote");
        txtNote->setPlainText(QStringLiteral("Nota di B"));
        {
            qoSistema::RisposteMessaggio mostrati;
            Conferma(f);
            if (!caso.rifiutato) {
                EXPECT_TRUE(mostrati.mostrati().isEmpty());
                EXPECT_EQ(Valore(QStringLiteral("SELECT Note FROM Protocollo WHERE ID=?"), {nId}), "Nota di B");
                continue;
            }
            ASSERT_EQ(mostrati.mostrati().size(), 1);
            EXPECT_EQ(mostrati.mostrati().at(0).testo, QStringLiteral("Il protocollo non è stato salvato:\r\n") +
                                                           QString::fromUtf8(qoGestioneTabelle::kRigaCambiata));
            EXPECT_EQ(mostrati.mostrati().at(0).codice, 16);
        }
        // Nothing of B's card was written; the card keeps what B typed.
        EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 2);
        EXPECT_EQ(txtNote->toPlainText(), "Nota di B");
        EXPECT_TRUE(Valore(QStringLiteral("SELECT Note FROM Protocollo WHERE ID=?"), {nId}).isNull());
        EXPECT_EQ(oggettoInArchivio(), oggettoDiA);
        EXPECT_EQ(colonna(kChiavi), chiaviDiA);
        EXPECT_EQ(colonna(kNominativi), nominativiDiA);

        // Opened again, the card shows A's change, and B's save keeps it.
        Chiudi(f);
        ASSERT_TRUE(ApriScheda(f, nId));
        EXPECT_EQ(f.Controllo<QPlainTextEdit>("txtOggetto")->toPlainText(), oggettoDiA.toString());
        txtNote->setPlainText(QStringLiteral("Nota di B"));
        qoSistema::RisposteMessaggio mostrati;
        Conferma(f);
        EXPECT_TRUE(mostrati.mostrati().isEmpty());
        EXPECT_EQ(Valore(QStringLiteral("SELECT Note FROM Protocollo WHERE ID=?"), {nId}), "Nota di B");
        EXPECT_EQ(oggettoInArchivio(), oggettoDiA);
        EXPECT_EQ(colonna(kChiavi), chiaviDiA);
        EXPECT_EQ(colonna(kNominativi), nominativiDiA);
    }
}

// A new card proposes the next number; another workstation saves that number first. The proposal
// gives way to the next free number and the user is told which; a number the user typed that is
// taken is refused.
TEST_F(ProtocolloPostazioni, AProposedNumberTakenMeanwhileGivesWayToTheNextAndATypedOneTakenIsRefused)
{
    for (int numero = 1; numero <= 5; ++numero)
        Inserisci({numero});
    frmProtocollo& f = Apri();
    f.qoExplorerBar1->AggiungiScheda();
    ASSERT_EQ(Testo(f, "txtNumero"), "6");
    f.Controllo<QLineEdit>("txtMittente")->setText(QStringLiteral("1"));
    f.Controllo<QLineEdit>("txtClassificazione")->setText(QStringLiteral("1"));
    f.Controllo<QPlainTextEdit>("txtOggetto")->setPlainText(QStringLiteral("Richiesta di B"));

    QProcess altra;
    altra.start(QStringLiteral(POSTAZIONE_PROVA), {db().path(), qoGestioneTabelle::PasswordDatabase(), QStringLiteral("1"), Allegati()});
    ASSERT_TRUE(altra.waitForFinished(-1));
    ASSERT_EQ(altra.exitCode(), 0) << altra.readAllStandardOutput().toStdString();
    ASSERT_EQ(Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE Numero=6")), "Voce 0");
    {
        qoSistema::RisposteMessaggio mostrati;
        Conferma(f);
        ASSERT_EQ(mostrati.mostrati().size(), 2);
        EXPECT_EQ(mostrati.mostrati().at(0).testo,
                  "Numero di protocollo duplicato !\r\n\r\nIl numero di protocollo 6 verrà modificato in 7");
        EXPECT_EQ(mostrati.mostrati().at(0).codice, 64);
        EXPECT_EQ(mostrati.mostrati().at(1).testo, "Non sono stati acquisiti documenti!");
    }
    EXPECT_EQ(Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE Numero=7")), "Richiesta di B");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE Numero=6")), "Voce 0");

    // The blank card that follows proposes 8; the user types 6, which is taken.
    ASSERT_EQ(Testo(f, "txtNumero"), "8");
    f.Controllo<QLineEdit>("txtNumero")->setText(QStringLiteral("6"));
    f.Controllo<QLineEdit>("txtMittente")->setText(QStringLiteral("1"));
    f.Controllo<QLineEdit>("txtClassificazione")->setText(QStringLiteral("1"));
    f.Controllo<QPlainTextEdit>("txtOggetto")->setPlainText(QStringLiteral("Scritto a mano"));
    qoSistema::RisposteMessaggio mostrati;
    Conferma(f);
    ASSERT_EQ(mostrati.mostrati().size(), 1);
    EXPECT_EQ(mostrati.mostrati().at(0).testo, "Numero di protocollo duplicato. Impossibile continuare!");
    EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 2);
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 7);
}

// Another workstation saves a number after the card checked it and before the save holds the write
// lock. A number or mark the user typed is never changed: nothing is saved, the user is told as by
// the check, and the card keeps what was typed. The proposal left as it was gives way to the next.
TEST_F(ProtocolloPostazioni, ANumberTakenAfterTheCheckIsRenumberedOnlyWhenItIsTheUntouchedProposal)
{
    struct Caso
    {
        const char* nome;
        long numero; // on the card, which proposes 5
        const char* duplicato;
        const char* messaggio; // the first message of the confirm
        long salvata;          // the number the card's entry is stored under; 0: nothing saved
    };
    const char* duplicatoMsg = numeroProtocollo::kNumeroDuplicato;
    const Caso casi[] = {
        {"a mark typed on the proposal", 5, "A", duplicatoMsg, 0},
        {"a number typed", 9, "", duplicatoMsg, 0},
        {"the proposal as given", 5, "", "Numero di protocollo duplicato !\r\n\r\nIl numero di protocollo 5 verrà modificato in 6",
         6},
    };
    for (int numero = 1; numero <= 4; ++numero)
        Inserisci({numero});
    frmProtocollo& f = Apri();
    const auto nessunPunto = qScopeGuard([] { salvataggioProtocollo::ImpostaPuntoDiProva({}); });
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo WHERE Numero>4"));
        f.qoExplorerBar1->AggiungiScheda();
        ASSERT_EQ(Testo(f, "txtNumero"), "5");
        if (caso.numero != 5)
            f.Controllo<QLineEdit>("txtNumero")->setText(QString::number(caso.numero));
        f.Controllo<QLineEdit>("txtDuplicato")->setText(QString::fromUtf8(caso.duplicato));
        f.Controllo<QLineEdit>("txtMittente")->setText(QStringLiteral("1"));
        f.Controllo<QLineEdit>("txtClassificazione")->setText(QStringLiteral("1"));
        f.Controllo<QPlainTextEdit>("txtOggetto")->setPlainText(QStringLiteral("Richiesta di B"));
        // The other workstation saves the card's number and mark as typed there.
        bool lSalvataAltrove = false;
        salvataggioProtocollo::ImpostaPuntoDiProva([&] {
            QProcess altra;
            altra.start(QStringLiteral(POSTAZIONE_PROVA),
                        {db().path(), qoGestioneTabelle::PasswordDatabase(),
                         QStringLiteral("=%1%2").arg(caso.numero).arg(QString::fromUtf8(caso.duplicato)), Allegati()});
            // It always ends, saved or not: its line or its end is waited for, however slow.
            QByteArray uscita;
            while (!uscita.contains("salvata\n") && (altra.waitForReadyRead(-1) || altra.bytesAvailable() > 0))
                uscita += altra.readAllStandardOutput();
            lSalvataAltrove = uscita.contains("salvata\n");
            EXPECT_TRUE(lSalvataAltrove) << uscita.toStdString();
            altra.waitForFinished(-1);
        });
        qoSistema::RisposteMessaggio mostrati;
        Conferma(f);
        ASSERT_TRUE(lSalvataAltrove);
        ASSERT_GE(mostrati.mostrati().size(), 1);
        EXPECT_EQ(mostrati.mostrati().at(0).testo, QString::fromUtf8(caso.messaggio));
        EXPECT_EQ(Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE Numero=? AND Duplicato=?"),
                         {static_cast<qlonglong>(caso.numero), QString::fromUtf8(caso.duplicato)}),
                  "Voce 0");
        if (caso.salvata != 0) {
            EXPECT_EQ(mostrati.mostrati().at(0).codice, 64);
            EXPECT_EQ(Valore(QStringLiteral("SELECT Oggetto FROM Protocollo WHERE Numero=?"),
                             {static_cast<qlonglong>(caso.salvata)}),
                      "Richiesta di B");
            continue;
        }
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        EXPECT_EQ(mostrati.mostrati().at(0).codice, 16);
        EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 5);
        EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 2);
        EXPECT_EQ(Testo(f, "txtNumero"), QString::number(caso.numero));
        EXPECT_EQ(Testo(f, "txtDuplicato"), QString::fromUtf8(caso.duplicato));
        EXPECT_EQ(f.focusWidget(), f.Controllo<QLineEdit>("txtDuplicato"));
        Chiudi(f);
    }
}
