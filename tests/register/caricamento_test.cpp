// Loading a stored entry on the card: its fields, its number as shown, its grids, its main
// document, and the guard of reserved and vanished entries.
#include "protocollo_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Opens stored entries on the card through ApriScheda and checks what the card shows: its fields
// and formatted number, its three grids, its main document and the guard on reserved entries.
// Entries are written through the base fixture's Inserisci. Allegati names the folder of stored
// files, CreaFile writes a file there, and Estensione reads an entry's recorded extension straight
// from the table. Several tests open a second db::Connection on the same file to act as another
// workstation: one holds the write lock, another deletes a row under the open card. Reserved
// entries go through the replaceable frmProtocollo::ChiediPasswordRiservati, which the tests set
// to count requests and to set DocRiservati.
class ProtocolloCaricamento : public ProtocolloDiProva
{
protected:
    // The folder where the main document of entry 20 with duplicate B is expected under the name
    // "20B".
    static QString Allegati() { return qoSistema::Percorso(10); }
    static void CreaFile(const QString& percorso)
    {
        QFile file(percorso);
        // A failed ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("documento");
    }
    static QString Estensione(int nId)
    {
        // Read from the table rather than from the card, so a test can see whether loading cleared
        // the stored extension.
        return db::Recordset::open(db(), QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=%1").arg(nId))
            .value(0)
            .toString();
    }
};

} // namespace

TEST_F(ProtocolloCaricamento, ShowsTheFieldsOfTheEntryAndItsNumberWithTheAffixes)
{
    // With prefix 'A/', number 12 and duplicate B, the label reads "A/12-B".
    db().execute(QStringLiteral("UPDATE Configurazione SET Prefisso1='A/'"));
    const int nId = Inserisci({12, QStringLiteral("B"), false});
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    EXPECT_FALSE(ProvaProtocollo::NuovoProtocollo(f));
    EXPECT_EQ(ProvaProtocollo::IDProtocollo(f), nId);
    EXPECT_EQ(f.Controllo<QLabel>("etcProtocollo")->text(), "Prot. nr. A/12-B");
    EXPECT_TRUE(f.Controllo<QLabel>("etcProtocollo")->isVisibleTo(&f));
    // For a stored entry the number fields stay filled, as the next check shows, but only the
    // composed label is visible.
    for (const char* nascosto : {"txtNumero", "etcNumero", "txtDuplicato", "etcDuplicato"})
        EXPECT_FALSE(f.Controllo<QWidget>(nascosto)->isVisibleTo(&f)) << nascosto;
    EXPECT_EQ(Testo(f, "txtNumero"), "12");
    EXPECT_EQ(Testo(f, "txtData"), "02/03/2026");
    // Ids 0 show empty fields, not the digit.
    EXPECT_EQ(Testo(f, "txtMittente"), "");
    EXPECT_EQ(Testo(f, "txtClassificazione"), "");
    // A sent entry ticks Uscita.
    EXPECT_TRUE(f.Controllo<QCheckBox>("chkUscita")->isChecked());
    EXPECT_FALSE(f.Controllo<QCheckBox>("chkEntrata")->isChecked());
    // A normal load raises no message.
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(ProtocolloCaricamento, OnlyTheAdministratorMayCorrectTheRegistrationDate)
{
    const int nId = Inserisci({1});
    frmProtocollo& f = Apri();
    // Only user type 0 may edit the date, and the number is never editable on a stored entry.
    for (const int tipo : {0, 1, 2}) {
        SCOPED_TRACE(tipo);
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), tipo);
        ASSERT_TRUE(ApriScheda(f, nId));
        EXPECT_EQ(f.Controllo<QLineEdit>("txtData")->isEnabled(), tipo == 0);
        EXPECT_FALSE(f.Controllo<QLineEdit>("txtNumero")->isEnabled());
        // Each user type reloads the card, so the enabling is decided at every opening.
        Chiudi(f);
    }
}

TEST_F(ProtocolloCaricamento, FillsTheThreeGridsInTheirOrderWithTheirCounts)
{
    const int nId = Inserisci({3});
    const int altro = Inserisci({4});
    // With these inserts, 'Fatture' becomes key 1 and 'Contratti' key 2.
    db().execute(QStringLiteral("INSERT INTO Chiavi (Descrizione) VALUES ('Fatture'), ('Contratti')"));
    // The entry links keys 2 and 1; the other entry links key 1 only, which gives counts of 2 and
    // 1.
    db().execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (2, ?), (1, ?), (1, ?)"),
                 {nId, nId, altro});
    db().execute(QStringLiteral("INSERT INTO Nominativi (Nominativo) VALUES ('Rossi')"));
    db().execute(QStringLiteral("INSERT INTO NominativiLink (IDNominativo, IDProtocollo) VALUES (1, ?)"), {nId});
    // The attachments are inserted out of order; the grid must list them by Sequenza, with 'Prima'
    // first.
    db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Descrizione, Estensione, Sequenza) "
                                "VALUES (?, 'Seconda', '.pdf', 2), (?, 'Prima', '.txt', 1)"),
                 {nId, nId});
    frmProtocollo& f = Apri();
    ASSERT_TRUE(ApriScheda(f, nId));
    EXPECT_EQ(ProvaProtocollo::Righe(f), (std::array<int, 3>{2, 1, 2}));
    auto* chiavi = f.Controllo<GrigliaCelle>("grdInput", 1);
    // Key 2, 'Contratti', comes before key 1, 'Fatture': the rows follow the description, not the
    // key id.
    EXPECT_EQ(chiavi->CellText(1, 1), "2");
    EXPECT_EQ(chiavi->CellText(1, 2), "Contratti");
    EXPECT_EQ(chiavi->CellText(2, 2), "Fatture");
    EXPECT_EQ(chiavi->SelectedRow(), 1);
    EXPECT_EQ(f.Controllo<GrigliaCelle>("grdInput", 2)->CellText(1, 2), "Rossi");
    auto* allegati = f.Controllo<GrigliaCelle>("grdInput", 3);
    EXPECT_EQ(allegati->CellText(1, 2), "Prima");
    EXPECT_EQ(allegati->CellText(2, 2), "Seconda");
    EXPECT_EQ(allegati->CellText(2, 3), ".pdf");
    // Column 4 of the attachments grid holds the entry id.
    EXPECT_EQ(allegati->CellText(2, 4), QString::number(nId));
    EXPECT_FALSE(allegati->item(0, 6)->icon().isNull());
    // The hint of the attachments shows on card 0.
    EXPECT_TRUE(f.Controllo<QLabel>("etcAllegati")->isVisibleTo(&f));

    // Another entry's card has rows of its own, a new one none.
    Chiudi(f);
    ASSERT_TRUE(ApriScheda(f, altro));
    // Only the other entry's own key link is shown.
    EXPECT_EQ(ProvaProtocollo::Righe(f), (std::array<int, 3>{1, 0, 0}));
    EXPECT_FALSE(f.Controllo<QLabel>("etcAllegati")->isVisibleTo(&f));
    Chiudi(f);
    f.qoExplorerBar1->AggiungiScheda();
    EXPECT_EQ(ProvaProtocollo::Righe(f), (std::array<int, 3>{0, 0, 0}));
    // The same grid object is emptied on a new card rather than replaced.
    EXPECT_EQ(chiavi->Rows(), 0);
}

TEST_F(ProtocolloCaricamento, FindsTheMainDocumentAndClearsOnlyOneThatIsReallyGone)
{
    frmProtocollo& f = Apri();
    const QString cartella = Allegati();
    ASSERT_TRUE(QDir(cartella).exists());
    struct Caso
    {
        const char* nome;
        QString file;           // created in the attachments folder; empty: none
        bool cartellaAssente;   // the folder renamed away
        bool presente;          // shown with its document
        const char* messaggio;  // nullptr: none
    };
    const char* perso = "Il documento del protocollo non è stato trovato nella cartella degli allegati.";
    // The cases run in order, each on a freshly emptied table and folder. The lookup ignores
    // letter case, so "20b" is found. A file missing from a reachable folder clears the recorded
    // extension and shows a message. A folder that cannot be reached at all is not treated as a
    // missing file.
    const Caso casi[] = {
        {"found", QStringLiteral("20B"), false, true, nullptr},
        {"in another letter case", QStringLiteral("20b"), false, true, nullptr},
        {"gone from a reachable folder", {}, false, false, perso},
        {"folder out of reach", {}, true, true, nullptr},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        QDir(cartella).removeRecursively();
        QDir().mkpath(cartella);
        if (!caso.file.isEmpty())
            CreaFile(cartella + caso.file);
        // Number 20 with duplicate B and extension ".pdf" makes the card look for "20B".
        const int nId = Inserisci({20, QStringLiteral("B"), true, false, QStringLiteral(".pdf")});
        if (caso.cartellaAssente)
            QDir(cartella).removeRecursively();
        qoSistema::RisposteMessaggio mostrati;
        ASSERT_TRUE(ApriScheda(f, nId));
        EXPECT_EQ(ProvaProtocollo::DocumentoPresente(f), caso.presente);
        EXPECT_EQ(Estensione(nId), caso.presente ? ".pdf" : "");
        EXPECT_EQ(f.Controllo<QLabel>("lblDocumento")->text(),
                  caso.presente ? "Visualizza documento" : "Importa documento da file");
        if (!caso.file.isEmpty()) {
            // The card keeps the name as it is on disk, in the letter case found there.
            EXPECT_EQ(ProvaProtocollo::FileArchiviato(f), cartella + caso.file);
        }
        ASSERT_EQ(mostrati.mostrati().size(), caso.messaggio ? 1 : 0);
        if (caso.messaggio) {
            EXPECT_EQ(mostrati.mostrati().at(0).testo, QString::fromUtf8(caso.messaggio));
            EXPECT_EQ(mostrati.mostrati().at(0).codice, 48);
        }
        Chiudi(f);
    }
}

TEST_F(ProtocolloCaricamento, AnEntryWithoutDocumentLoadsWhileAnotherWorkstationWrites)
{
    const int nId = Inserisci({5});
    frmProtocollo& f = Apri();
    db::Connection altra =
        db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
    // While the other connection holds the write lock, any write by this one would wait.
    altra.beginTrans(); // BEGIN IMMEDIATE: the write lock
    db().setBusyTimeout(60000); // a write would wait this long for the lock, far beyond a load on a busy machine
    QElapsedTimer tempo;
    tempo.start();
    EXPECT_TRUE(ApriScheda(f, nId));
    // A load that finishes well under the 60 s busy timeout cannot have waited for the lock, so
    // loading an entry without a document writes nothing.
    EXPECT_LT(tempo.elapsed(), 30000);
    EXPECT_FALSE(ProvaProtocollo::DocumentoPresente(f));
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    // Releases the lock so teardown can use the archive.
    altra.rollbackTrans();
}

TEST_F(ProtocolloCaricamento, AnEntryDeletedElsewhereIsReportedAndTheListReread)
{
    Inserisci({1});
    const int nId = Inserisci({2});
    frmProtocollo& f = Apri();
    qoExplorerBar& barra = *f.qoExplorerBar1;
    ASSERT_TRUE(barra.PosizionaRecord(nId));
    db::Connection altra =
        db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
    // The row is deleted through a second connection after the list was positioned on it, as
    // another workstation would do.
    altra.execute(QStringLiteral("DELETE * FROM Protocollo WHERE ID=?"), {nId});
    barra.ButtonOK()->click();
    // The card does not open: the view stays at 3, which the list shows.
    EXPECT_EQ(barra.Visualizza(), 3);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Il protocollo non è più presente in archivio.");
    EXPECT_EQ(risposte.mostrati().at(0).codice, 48);
    // The list has been read again, so the deleted id can no longer be found in it.
    EXPECT_FALSE(barra.PosizionaRecord(nId));
}

TEST_F(ProtocolloCaricamento, AReservedEntryAsksThePasswordAtEveryOpening)
{
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QStringLiteral("segreta"));
    const int nId = Inserisci({1, QString(), true, true, {}, 0, 0, QStringLiteral("Contratto di affitto")});
    int richieste = 0;
    bool giusta = true;
    // The hook stands in for the password dialog: it counts each request and sets DocRiservati to
    // 4 for a right password and 3 for a wrong one, the values the form checks after the call.
    frmProtocollo::ChiediPasswordRiservati = [&](QWidget*) {
        ++richieste;
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), giusta ? 4 : 3);
    };
    frmProtocollo& f = Apri();
    // The list hides the subject.
    auto* elenco = f.Controllo<QTableView>("dbgElenco");
    QStringList colonne;
    for (int c = 0; c < elenco->model()->columnCount(); ++c)
        colonne << elenco->model()->headerData(c, Qt::Horizontal).toString();
    // The subject column is found by its header, since its position is not fixed; indexOf returns
    // qsizetype, hence the cast.
    const int oggetto = static_cast<int>(colonne.indexOf(QStringLiteral("Oggetto")));
    ASSERT_GE(oggetto, 0) << colonne.join(',').toStdString();
    EXPECT_EQ(elenco->model()->index(0, oggetto).data().toString(), "Documento riservato");

    // The password is asked again at every opening, not only once per session.
    for (int volta = 1; volta <= 2; ++volta) {
        ASSERT_TRUE(ApriScheda(f, nId));
        EXPECT_EQ(richieste, volta);
        EXPECT_TRUE(f.Controllo<QCheckBox>("chkRiservato")->isChecked());
        Chiudi(f);
    }
    // Opened by code (a tile, a pick-list's "modify it?"), it asks once as well.
    f.qoExplorerBar1->ModificaScheda(nId);
    EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 2);
    EXPECT_EQ(richieste, 3);
    Chiudi(f);
    giusta = false;
    // A wrong password refuses the card and shows one message with code 16.
    EXPECT_FALSE(ApriScheda(f, nId));
    EXPECT_EQ(richieste, 4);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Password errata: visualizzazione non consentita!");
    EXPECT_EQ(risposte.mostrati().at(0).codice, 16);
}

TEST_F(ProtocolloCaricamento, AReservedEntryOpenedFromTheListWithItsPasswordHasTheKeyboardOnItsCard)
{
    // The real password dialog is built here, so its menu file is copied into the menu folder
    // first.
    QFile::copy(PercorsoSorgenti(QStringLiteral("resources/menu/mnuPasswordDocumenti.HTM")),
                qoSistema::Percorso(0) + QStringLiteral("Menu/mnuPasswordDocumenti.HTM"));
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QStringLiteral("segreta"));
    const int nId = Inserisci({1, QString(), true, true, {}, 0, 0, QStringLiteral("Contratto di affitto")});
    frmProtocollo& f = Apri();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    qoExplorerBar& barra = *f.qoExplorerBar1;
    ASSERT_TRUE(barra.PosizionaRecord(nId));
    // The password is typed into the box that has the focus once the dialog is up, then Enter.
    auto* attesa = new QTimer(&f);
    QObject::connect(attesa, &QTimer::timeout, attesa, [attesa] {
        auto* casella = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!casella || casella->objectName() != QLatin1String("txtPwd")
            || casella->window()->objectName() != QLatin1String("frmPasswordDocumenti"))
            return;
        attesa->stop();
        QTest::keyClicks(casella, QStringLiteral("segreta"));
        QTest::keyClick(casella, Qt::Key_Return);
    });
    attesa->start(10);
    QTest::keyClick(f.Controllo<QTableView>("dbgElenco"), Qt::Key_Return);
    ASSERT_EQ(barra.Visualizza(), 2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // After the dialog closes, the keyboard must be back on a widget inside the card's window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() && f.isAncestorOf(QApplication::focusWidget()); }));
    // Esc closes the card, as on any card.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Esc has gone back to the list, view 3.
    EXPECT_EQ(barra.Visualizza(), 3);
}

TEST_F(ProtocolloCaricamento, AnArchiveWithoutReservedPasswordOpensReservedEntriesFreely)
{
    const int nId = Inserisci({1, QString(), true, true, {}, 0, 0, QStringLiteral("Contratto di affitto")});
    int richieste = 0;
    frmProtocollo::ChiediPasswordRiservati = [&](QWidget*) { ++richieste; };
    frmProtocollo& f = Apri();
    auto* elenco = f.Controllo<QTableView>("dbgElenco");
    bool trovato = false;
    // Without a reserved-entries password, the list shows the real subject in one of its columns.
    for (int c = 0; c < elenco->model()->columnCount(); ++c)
        trovato |= elenco->model()->index(0, c).data().toString() == QLatin1String("Contratto di affitto");
    EXPECT_TRUE(trovato);
    EXPECT_TRUE(ApriScheda(f, nId));
    EXPECT_EQ(richieste, 0);
}
