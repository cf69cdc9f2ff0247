// The five look-up windows over a real archive: their cards load and save through the task panel,
// the user-kind rule, the one-word keys, deletes with their question, the folder picker, the
// pick-lists by launcher name.
#include "prova_tabelle.h"

#include "lookups/frmchiavidiricerca.h"
#include "lookups/frmtabelle.h"
#include "lookups/registra.h"
#include "platform/desktop/schermo.h"
#include "platform/dialogs/filedialogs.h"
#include "platform/page/document.h"
#include "shell/elenchiprincipali.h"
#include "shell/mainmodulo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// One window under test: the launcher name given to MainModulo::CreaFinestra, the table its card
// writes, and column/value pairs in the card's field order. The add-row test types campi[i] into
// barra.aDati(i), so the pairs must follow the order of the card's fields.
struct Caso
{
    const char* finestra;
    const char* tabella;
    std::vector<std::pair<const char*, const char*>> campi; // column, value typed on the card
};

// Built once on first call and shared by the tests that loop over every window. The
// concurrent-save test reads the last pair of each entry as its field, so an entry added here must
// end with a column that a stored row lets any user edit.
const std::vector<Caso>& Casi()
{
    static const std::vector<Caso> casi = {
        {"frmIndirizzi", "Indirizzi",
            {{"Riga1", "Via Roma 1"}, {"Riga2", ""}, {"Riga3", "00100 Roma"}, {"Riga4", ""}, {"Riga5", "Italia"},
                {"DescrizioneUtente", "Rossi Mario"}}},
        {"frmClassificazioni", "Classificazioni", {{"Descrizione", "Fatture"}}},
        {"frmChiaviDiRicerca", "Chiavi", {{"Descrizione", "fattura"}}},
        {"frmDestinatariInterni", "Nominativi", {{"Nominativo", "Ufficio tecnico"}, {"PercorsoCartella", ""}}},
        {"frmDescrizioniFrequenti", "DescrizioniFrequenti", {{"DescrizioneOggetto", "Richiesta di offerta"}}},
    };
    return casi;
}

// Joins the column names with commas in campi order. For the Nominativi case this gives
// "Nominativo,PercorsoCartella", so a SELECT of these columns returns values in the same order as
// an expected list built from the same pairs.
QString Colonne(const Caso& caso)
{
    QStringList colonne;
    for (const auto& campo : caso.campi)
        colonne << QString::fromLatin1(campo.first);
    return colonne.join(u',');
}

} // namespace

class FinestreTabelle : public ProvaTabelle
{
protected:
    // The base set-up runs first, then the windows left by any earlier test are cleared.
    // lookups::Registra runs last, after that reset.
    void SetUp() override
    {
        ProvaTabelle::SetUp();
        MainModulo::AzzeraFinestre();
        lookups::Registra();
    }
    // The windows are cleared before the base tear-down runs, the reverse of the order in SetUp.
    void TearDown() override
    {
        MainModulo::AzzeraFinestre();
        ProvaTabelle::TearDown();
    }

    // The page's add command, as a click on its link sends it.
    static void Aggiungi(qoExplorerBar& barra)
    {
        // Setting the HTML menu title to a command string is how the page's link sends its
        // command. The wait ends when the bar shows view 2 with IDRecord 0, a card with no stored
        // row yet. EXPECT rather than ASSERT lets a caller go on after a timeout that has already
        // been reported.
        barra.HTMLMenu()->setTitle(QStringLiteral("#CMD:Aggiungi"));
        EXPECT_TRUE(Attendi([&] { return barra.Visualizza() == 2 && barra.IDRecord() == 0; }));
    }

    // Builds a window by launcher name and returns it as lookups::FinestraTabella, or null if
    // creation fails or the window is of another type. The QPointer clears itself if the window is
    // destroyed while the explorer bar finishes its set-up. The second check can then report a
    // window that closed itself, and the returned pointer is null instead of dangling.
    lookups::FinestraTabella* Crea(const char* nome)
    {
        // The windows closed before are gone before the next one is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QPointer finestra =
            dynamic_cast<lookups::FinestraTabella*>(MainModulo::CreaFinestra(QString::fromLatin1(nome)));
        EXPECT_NE(finestra, nullptr) << nome;
        // The wait also ends on a null pointer, so a window that vanished does not hold the test
        // until the wait times out.
        EXPECT_TRUE(Attendi([&] { return !finestra || ProvaExplorerBar::SetupConcluso(*finestra->qoExplorerBar1); }));
        EXPECT_NE(finestra, nullptr) << nome << " closed during its set-up";
        Scorri();
        return finestra;
    }
};

TEST_F(FinestreTabelle, EveryWindowFitsTheScreenWithItsFrame)
{
    // The window's size plus the frame that schermo::Cornice reports must fit the primary screen's
    // available area on both axes, checked for each window in Casi.
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const Caso& caso : Casi()) {
        SCOPED_TRACE(caso.finestra);
        lookups::FinestraTabella* finestra = Crea(caso.finestra);
        ASSERT_NE(finestra, nullptr);
        const QSize conCornice = finestra->size() + schermo::Cornice(*finestra);
        EXPECT_LE(conCornice.width(), area.width());
        EXPECT_LE(conCornice.height(), area.height());
        // Closing here lets the next Crea flush the deferred delete before it builds another
        // window.
        finestra->close();
    }
}

TEST_F(FinestreTabelle, ARowAddedOnTheCardIsStoredReloadedAndModifiedUnderItsId)
{
    for (const Caso& caso : Casi()) {
        SCOPED_TRACE(caso.finestra);
        lookups::FinestraTabella* finestra = Crea(caso.finestra);
        qoExplorerBar& barra = *finestra->qoExplorerBar1;
        EXPECT_EQ(finestra->objectName(), caso.finestra);
        barra.DisabilitaAutoIns = true;
        Aggiungi(barra);
        // The values are typed by index, so aDati(i) receives campi[i]. Empty strings are typed
        // too, which lets the stored empty text be checked below.
        for (std::size_t i = 0; i < caso.campi.size(); ++i)
            barra.aDati(std::uint8_t(i))->setValore(QString::fromUtf8(caso.campi[i].second));
        barra.ButtonOK()->click();
        const QString tabella = QString::fromLatin1(caso.tabella);
        // Max(ID) is the row just added, since the card's save is the only insert into this table
        // in this case. The Count(*) of 1 after the later save confirms that only one row exists.
        const int id = db::Recordset::open(Archivio(), "SELECT Max(ID) FROM " + tabella).value(0).toInt();
        ASSERT_GT(id, 0);
        EXPECT_EQ(barra.IDRecord(), id); // the list stands on the new row
        QStringList attesi;
        for (const auto& campo : caso.campi)
            attesi << QString::fromUtf8(campo.second); // an empty value is stored as the empty text
        // The expected row is the typed values joined with '|', in the column order that Colonne
        // builds from the same pairs.
        EXPECT_EQ(Righe(QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(Colonne(caso), tabella).arg(id)),
            attesi.join(u'|'));

        // Modify keeps the Id; a Null column loads as the empty text.
        Archivio().execute(QStringLiteral("UPDATE %1 SET %2 = Null WHERE ID = %3")
                               .arg(tabella, QString::fromLatin1(caso.campi.front().first))
                               .arg(id));
        // Reopens the stored row on the card. The first field must load as empty text. The later
        // Count(*) of 1 shows that saving "nuovo" updated this row and did not add a second one.
        barra.ModificaScheda(id);
        EXPECT_EQ(barra.aDati(0)->Valore().toString(), "");
        barra.aDati(0)->setValore(QStringLiteral("nuovo"));
        barra.ButtonOK()->click();
        EXPECT_EQ(db::Recordset::open(Archivio(), "SELECT Count(*) FROM " + tabella).value(0).toInt(), 1);
        EXPECT_EQ(Righe(QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3")
                            .arg(QString::fromLatin1(caso.campi.front().first), tabella)
                            .arg(id)),
            "nuovo");
        finestra->close();
    }
}

TEST_F(FinestreTabelle, ModifyFromThePagePutsTheFocusInTheFieldSoWhatIsTypedIsSaved)
{
    const struct
    {
        const char* finestra;
        const char* tabella;
        const char* colonna;
        const char* campo;
    } casi[] = {{"frmClassificazioni", "Classificazioni", "Descrizione", "txtDescrizione"},
        {"frmChiaviDiRicerca", "Chiavi", "Descrizione", "txtChiave"},
        {"frmDescrizioniFrequenti", "DescrizioniFrequenti", "DescrizioneOggetto", "txtDescrizione"}};
    // TipoUtente is set to 0 before any window is built. The permission test below expects kind 0
    // to have the field enabled on a stored classification or key.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), 0);
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.finestra);
        const int id = Inserisci(QString::fromLatin1(caso.tabella), {QString::fromLatin1(caso.colonna)}, {"fattura"});
        lookups::FinestraTabella* finestra = Crea(caso.finestra);
        qoExplorerBar& barra = *finestra->qoExplorerBar1;
        finestra->show();
        finestra->activateWindow();
        // The window must be active for QApplication::focusWidget to report the field that the
        // Modifica command focused.
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra));
        ASSERT_TRUE(barra.PosizionaRecord(id));
        // The Modifica command is sent as the page link sends it, on the row chosen by
        // PosizionaRecord. The wait for view 2 means the card is open.
        barra.HTMLMenu()->setTitle(QStringLiteral("#CMD:Modifica"));
        ASSERT_TRUE(Attendi([&] { return barra.Visualizza() == 2; }));
        QWidget* fuoco = QApplication::focusWidget();
        ASSERT_NE(fuoco, nullptr);
        EXPECT_EQ(fuoco->objectName(), caso.campo);
        // End moves the cursor after the stored "fattura", so the typed "luce" is appended. The
        // saved value "fatturaluce" proves that the focused field is the one bound to the column.
        QTest::keyClick(fuoco, Qt::Key_End);
        QTest::keyClicks(fuoco, "luce");
        barra.ButtonOK()->click();
        EXPECT_EQ(Righe(QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(QString::fromLatin1(caso.colonna), QString::fromLatin1(caso.tabella))
                            .arg(id)),
            "fatturaluce");
        finestra->close();
    }
}

TEST_F(FinestreTabelle, OnlyTheAdministratorEditsAStoredClassificationOrKeyAndNobodyARecipientsName)
{
    // The three rows are inserted once. Each window is then built twice, once for each TipoUtente,
    // on the same row.
    const int classificazione = Inserisci("Classificazioni", {"Descrizione"}, {"Fatture"});
    const int chiave = Inserisci("Chiavi", {"Descrizione"}, {"fattura"});
    const int nominativo = Inserisci("Nominativi", {"Nominativo"}, {"Ufficio"});
    const struct
    {
        const char* finestra;
        int id;
        const char* campo;
        bool operatore; // what an operator may do; the administrator may always edit but a recipient's name
    } casi[] = {{"frmClassificazioni", classificazione, "txtDescrizione", false},
        {"frmChiaviDiRicerca", chiave, "txtChiave", false}, {"frmDestinatariInterni", nominativo, "txtNominativo", false}};
    for (const auto& caso : casi) {
        for (const int tipo : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 TipoUtente %2").arg(caso.finestra).arg(tipo).toStdString());
            mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), tipo);
            lookups::FinestraTabella* finestra = Crea(caso.finestra);
            qoExplorerBar& barra = *finestra->qoExplorerBar1;
            auto* campo = finestra->findChild<QWidget*>(caso.campo);
            barra.ModificaScheda(caso.id);
            const bool nominativoInterno = std::string(caso.finestra) == "frmDestinatariInterni";
            // Worked through: frmClassificazioni with kind 0 expects the field enabled, and with
            // kind 1 disabled. frmDestinatariInterni expects it disabled for both kinds.
            EXPECT_EQ(campo->isEnabled(), tipo == 0 && !nominativoInterno);
            // After the add command, the same field is expected enabled for every kind on every
            // window, even on frmDestinatariInterni.
            Aggiungi(barra); // a new row can always be typed
            EXPECT_TRUE(campo->isEnabled());
            finestra->close();
        }
    }
}

TEST_F(FinestreTabelle, ASearchKeyIsOneWordOfAtMostTwentyCharacters)
{
    auto* finestra = Apri<frmChiaviDiRicerca>();
    qoExplorerBar& barra = *finestra->qoExplorerBar1;
    barra.DisabilitaAutoIns = true;
    auto* chiave = finestra->findChild<QLineEdit*>("txtChiave");

    Aggiungi(barra);
    // Two spaces between the words. The save is refused with one message, code 0 and empty title.
    // The card stays in view 2 with the text untouched, and Chiavi stays empty.
    chiave->setText(QStringLiteral("fattura  nuova"));
    {
        // The block confines this recorder to the refused click, so the later successful save is
        // not counted in it.
        qoSistema::RisposteMessaggio messaggi;
        barra.ButtonOK()->click();
        ASSERT_EQ(messaggi.mostrati().size(), 1);
        EXPECT_EQ(messaggi.mostrati()[0].testo, "La chiave di ricerca dev'essere una singola parola");
        EXPECT_EQ(messaggi.mostrati()[0].codice, 0);
        EXPECT_EQ(messaggi.mostrati()[0].titolo, "");
    }
    EXPECT_EQ(barra.Visualizza(), 2);
    EXPECT_EQ(chiave->text(), "fattura  nuova");
    EXPECT_EQ(Righe("SELECT Count(*) FROM Chiavi"), "0");

    chiave->clear();
    // Twenty-one letters are typed and only the first twenty stay, so the limit holds for
    // keystrokes and not only at save.
    QTest::keyClicks(chiave, QStringLiteral("abcdefghijklmnopqrstu"));
    EXPECT_EQ(chiave->text(), "abcdefghijklmnopqrst");
    chiave->setText(QStringLiteral("fattura"));
    barra.ButtonOK()->click();
    EXPECT_EQ(Righe("SELECT Descrizione FROM Chiavi"), "fattura");
}

TEST_F(FinestreTabelle, DeleteAsksWithTheRowAndItsUseAndOnlyYesDeletes)
{
    // A single Protocollo row that the key links point at, inserted once for all six cases.
    const int protocollo = Inserisci("Protocollo", {"IDConfigurazione", "IDIndirizzo", "IDClassificazione", "Numero"},
        {1, 0, 0, 1});
    const struct
    {
        std::uint8_t risposta;
        bool usata;
    } casi[] = {{qoSistema::kSI, false}, {qoSistema::kNO, false}, {qoSistema::kAnnulla, false},
        {qoSistema::kSI, true}, {qoSistema::kNO, true}, {qoSistema::kAnnulla, true}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(QStringLiteral("risposta %1, usata %2").arg(caso.risposta).arg(caso.usata).toStdString());
        const int id = Inserisci("Chiavi", {"Descrizione"}, {"fattura"});
        if (caso.usata)
            for (int i = 0; i < 2; ++i)
                Inserisci("ChiaviLink", {"IDChiave", "IDProtocollo"}, {id, protocollo});
        auto* finestra = Apri<frmChiaviDiRicerca>();
        qoExplorerBar& barra = *finestra->qoExplorerBar1;
        ASSERT_TRUE(barra.PosizionaRecord(id));
        qoSistema::RisposteMessaggio messaggi({caso.risposta});
        ProvaExplorerBar::EliminaRecord(barra);
        ASSERT_EQ(messaggi.mostrati().size(), 1);
        // The question carries the id and the description, with lines split by \r\n. The warning
        // line is appended only when the key is linked.
        QString atteso = QStringLiteral("Confermi l'eliminazione della chiave \r\n%1 - fattura?").arg(id);
        if (caso.usata)
            atteso += QStringLiteral("\r\nAttenzione: presente in 2 protocolli.");
        EXPECT_EQ(messaggi.mostrati()[0].testo, atteso);
        EXPECT_EQ(messaggi.mostrati()[0].codice, 292);
        EXPECT_EQ(messaggi.mostrati()[0].titolo, "Chiavi di ricerca");
        const bool eliminata = caso.risposta == qoSistema::kSI;
        // Only kSI removes the key. Its links go with it (count 0); after kNO or kAnnulla both
        // links remain.
        EXPECT_EQ(Righe(QStringLiteral("SELECT Count(*) FROM Chiavi WHERE ID=%1").arg(id)), eliminata ? "0" : "1");
        EXPECT_EQ(Righe(QStringLiteral("SELECT Count(*) FROM ChiaviLink WHERE IDChiave=%1").arg(id)),
            caso.usata && !eliminata ? "2" : "0");
        finestra->close();
        // Empties Chiavi so that every case starts with only the key it inserts.
        Archivio().execute("DELETE * FROM Chiavi");
    }

    // One entry is said in the singular.
    const int classificazione = Inserisci("Classificazioni", {"Descrizione"}, {"Fatture"});
    // The only Protocollo row now points at the classification, so the count is 1 and the singular
    // form is expected. The classification's question shows the id alone, without a description.
    Archivio().execute(QStringLiteral("UPDATE Protocollo SET IDClassificazione = %1").arg(classificazione));
    auto* finestra = Apri<frmClassificazioni>();
    ASSERT_TRUE(finestra->qoExplorerBar1->PosizionaRecord(classificazione));
    qoSistema::RisposteMessaggio messaggi({qoSistema::kNO});
    ProvaExplorerBar::EliminaRecord(*finestra->qoExplorerBar1);
    EXPECT_EQ(messaggi.mostrati().value(0).testo,
        QStringLiteral("Confermi l'eliminazione della categoria \r\n%1?\r\nAttenzione: presente in 1 protocollo.")
            .arg(classificazione));
}

TEST_F(FinestreTabelle, TheFolderPickerEndsThePathWithASlashAndTheCheckRefusesAnOverlongOne)
{
    auto* finestra = Apri<frmDestinatariInterni>();
    qoExplorerBar& barra = *finestra->qoExplorerBar1;
    barra.DisabilitaAutoIns = true;
    auto* percorso = finestra->findChild<QPlainTextEdit*>("txtPercorso");
    Aggiungi(barra);
    finestra->findChild<QLineEdit*>("txtNominativo")->setText(QStringLiteral("Ufficio"));
    // "/srv/" plus 255 characters is 260 characters, longer than the 250 that typing into the
    // field allows.
    const QString lungo = "/srv/" + QString(255, u'x');
    {
        // The answers are used in order, one per lblDocumento_Click: a folder, an empty answer
        // treated as a cancel, then the overlong path.
        dialoghi::RisposteProgrammate scelte({"/srv/doc", "", lungo});
        finestra->lblDocumento_Click();
        EXPECT_EQ(percorso->toPlainText(), "/srv/doc/");
        finestra->lblDocumento_Click(); // cancelled: the path stays
        EXPECT_EQ(percorso->toPlainText(), "/srv/doc/");
        ASSERT_EQ(scelte.richieste().size(), 2);
        // The second request starts from the path already in the field, slash included, and
        // carries the picker's title.
        EXPECT_EQ(scelte.richieste()[1].cartellaIniziale, "/srv/doc/");
        EXPECT_EQ(scelte.richieste()[1].titolo, "Selezionare la cartella");
        finestra->lblDocumento_Click();
    }
    EXPECT_EQ(percorso->toPlainText(), lungo + "/"); // a chosen folder is never cut
    qoSistema::RisposteMessaggio messaggi;
    // With the overlong path, the save shows one message, the card stays in view 2, and no
    // Nominativi row is written.
    barra.ButtonOK()->click();
    EXPECT_EQ(messaggi.mostrati().size(), 1);
    EXPECT_EQ(barra.Visualizza(), 2);
    EXPECT_EQ(Righe("SELECT Count(*) FROM Nominativi"), "0");

    // Typing stops at the field's size.
    percorso->clear();
    percorso->setFocus();
    // Typing 251 characters leaves 250, the field's size.
    QTest::keyClicks(percorso, QString(251, u'a'));
    EXPECT_EQ(percorso->toPlainText().size(), 250);
}

TEST_F(FinestreTabelle, TabFromTheNameReachesTheFolderLinkWhoseSpaceOpensThePicker)
{
    auto* finestra = Apri<frmDestinatariInterni>();
    qoExplorerBar& barra = *finestra->qoExplorerBar1;
    barra.DisabilitaAutoIns = true;
    finestra->show();
    finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra));
    Aggiungi(barra);
    auto* nome = finestra->findChild<QLineEdit*>("txtNominativo");
    // After the add command the name field already has the focus, so typing needs no click.
    ASSERT_EQ(QApplication::focusWidget(), nome);
    QTest::keyClicks(nome, QStringLiteral("Ufficio"));
    // Tab from the name field reaches lblDocumento, a link that can take focus. Space on it opens
    // the picker, which makes exactly one request.
    QTest::keyClick(nome, Qt::Key_Tab);
    QWidget* collegamento = QApplication::focusWidget();
    ASSERT_NE(collegamento, nullptr);
    EXPECT_EQ(collegamento->objectName(), "lblDocumento");
    {
        dialoghi::RisposteProgrammate scelte({"/srv/doc"});
        QTest::keyClick(collegamento, Qt::Key_Space);
        EXPECT_EQ(scelte.richieste().size(), 1);
    }
    EXPECT_EQ(finestra->findChild<QPlainTextEdit*>("txtPercorso")->toPlainText(), "/srv/doc/");
    // Tab from the link moves on to txtPercorso.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtPercorso");
}

TEST_F(FinestreTabelle, ASaveThatFailsSaysSoAndKeepsTheCard)
{
    const int id = Inserisci("Classificazioni", {"Descrizione"}, {"Fatture"});
    auto* finestra = Apri<frmClassificazioni>();
    qoExplorerBar& barra = *finestra->qoExplorerBar1;
    // The card is opened on a stored row and the row is then deleted directly. The save fails: one
    // message starting with the prefix, code 16, titled with the table. The card stays in view 2
    // with the typed value, and nothing is written back.
    barra.ModificaScheda(id);
    barra.aDati(0)->setValore(QStringLiteral("Fatture passive"));
    Archivio().execute(QStringLiteral("DELETE * FROM Classificazioni WHERE ID = %1").arg(id)); // another workstation
    qoSistema::RisposteMessaggio messaggi;
    barra.ButtonOK()->click();
    ASSERT_EQ(messaggi.mostrati().size(), 1);
    EXPECT_TRUE(messaggi.mostrati()[0].testo.startsWith("Impossibile salvare i dati:\r\n"));
    EXPECT_EQ(messaggi.mostrati()[0].codice, 16);
    EXPECT_EQ(messaggi.mostrati()[0].titolo, "Classificazioni");
    EXPECT_EQ(barra.Visualizza(), 2);
    EXPECT_EQ(barra.aDati(0)->Valore().toString(), "Fatture passive");
    EXPECT_EQ(Righe("SELECT Count(*) FROM Classificazioni"), "0");
}

// Two workstations on one row: the card saves over the row only while it holds what the card loaded.
TEST_F(FinestreTabelle, ASaveOverARowAnotherWorkstationChangedWritesNothingAndSaysSo)
{
    for (const Caso& caso : Casi()) {
        const QString tabella = QString::fromLatin1(caso.tabella);
        // The last field of each card is one that a stored row lets everybody edit.
        const auto campo = std::uint8_t(caso.campi.size() - 1);
        const QString colonna = QString::fromLatin1(caso.campi.back().first);
        int id = 0;
        // Captures id by reference, so it reads the row inserted in the current pass of the inner
        // loop.
        const auto valore = [&] { return Righe(QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(colonna, tabella).arg(id)); };
        // With cambiata true, the other connection writes "altrui" and the save must write
        // nothing. With false, it writes back "caricato", leaving the row as the card loaded it,
        // so the save goes through.
        for (const bool cambiata : {true, false}) {
            SCOPED_TRACE(::testing::Message() << caso.finestra << (cambiata ? ", changed" : ", written again unchanged"));
            QStringList colonne;
            QVariantList valori;
            for (const auto& [nome, testo] : caso.campi) {
                colonne << QString::fromLatin1(nome);
                valori << QString::fromUtf8(testo);
            }
            // The loaded value "caricato" differs from every value typed later, so both the load
            // and the other connection's write can be checked.
            valori.back() = QStringLiteral("caricato");
            id = Inserisci(tabella, colonne, valori);
            lookups::FinestraTabella* finestra = Crea(caso.finestra);
            qoExplorerBar& barra = *finestra->qoExplorerBar1;
            barra.ModificaScheda(id);
            ASSERT_EQ(barra.aDati(campo)->Valore().toString(), "caricato");
            {
                // A second connection on the same archive file plays the other workstation. The
                // block ends its life before the card saves.
                db::Connection altra =
                    db::Connection::open(Archivio().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
                altra.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(tabella, colonna),
                    {cambiata ? "altrui" : "caricato", id});
            }
            barra.aDati(campo)->setValore(QStringLiteral("nostro"));
            qoSistema::RisposteMessaggio messaggi;
            barra.ButtonOK()->click();
            if (!cambiata) {
                EXPECT_TRUE(messaggi.mostrati().isEmpty());
                EXPECT_EQ(valore(), "nostro");
            } else {
                ASSERT_EQ(messaggi.mostrati().size(), 1);
                EXPECT_EQ(messaggi.mostrati()[0].testo,
                    QStringLiteral("Impossibile salvare i dati:\r\n") + QString::fromUtf8(qoGestioneTabelle::kRigaCambiata));
                EXPECT_EQ(messaggi.mostrati()[0].codice, 16);
                EXPECT_EQ(barra.Visualizza(), 2);
                EXPECT_EQ(barra.aDati(campo)->Valore().toString(), "nostro");
                EXPECT_EQ(valore(), "altrui");
                // Opened again, the card shows the other's value, which a save may then replace.
                qoSistema::RisposteMessaggio no({qoSistema::kNO});
                // Reopening loads the other's value. The card now holds what the row holds, so
                // saving "nostro" again succeeds.
                barra.ModificaScheda(id, 2);
                EXPECT_EQ(barra.aDati(campo)->Valore().toString(), "altrui");
                barra.aDati(campo)->setValore(QStringLiteral("nostro"));
                barra.ButtonOK()->click();
                EXPECT_EQ(valore(), "nostro");
            }
            finestra->close();
        }
    }
}

TEST_F(FinestreTabelle, TheLaunchersByNameFillTheCodeAndItsLabel)
{
    const int indirizzo = Inserisci("Indirizzi", {"DescrizioneUtente"}, {"Rossi"});
    const int classificazione = Inserisci("Classificazioni", {"Descrizione"}, {"Fatture"});
    const int chiave = Inserisci("Chiavi", {"Descrizione"}, {"fattura"});
    const int nominativo = Inserisci("Nominativi", {"Nominativo"}, {"Ufficio"});
    const int descrizione = Inserisci("DescrizioniFrequenti", {"DescrizioneOggetto"}, {"Richiesta di offerta"});
    const struct
    {
        const char* lanciatore;
        const char* finestra;
        QString codice, etichetta;
    } casi[] = {{"ElencoIndirizzi", "frmIndirizzi", QString::number(indirizzo), "Rossi"},
        {"ElencoClassificazioni", "frmClassificazioni", QString::number(classificazione), "Fatture"},
        {"ElencoChiavi", "frmChiaviDiRicerca", QString::number(chiave), "fattura"},
        {"ElencoDestinatari", "frmDestinatariInterni", QString::number(nominativo), "Ufficio"},
        {"ElencoDescrizioniFrequenti", "frmDescrizioniFrequenti", "Richiesta di offerta", QString::number(descrizione)}};
    // Every main list is registered under its launcher name, so that ApriElenco can find it by the
    // names used below.
    for (const shell::ElencoPrincipale& elenco : shell::ElenchiPrincipali())
        shell::RegistraElenco(elenco.cLanciatore, shell::LanciatorePrincipale(elenco));
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.lanciatore);
        const QString finestra = QString::fromLatin1(caso.finestra);
        QWidget chiamante;
        auto* codice = new QLineEdit(&chiamante);
        auto* etichetta = new QLabel(&chiamante);
        ScegliAllApertura(finestra);
        ASSERT_TRUE(shell::ApriElenco(QString::fromLatin1(caso.lanciatore), codice, etichetta));
        EXPECT_EQ(codice->text(), caso.codice);
        EXPECT_EQ(etichetta->text(), caso.etichetta);
    }
}

TEST_F(FinestreTabelle, APickListOpensWithTheKeyboardInItsListWhereEscClosesItAndInsertAddsARow)
{
    Inserisci("Indirizzi", {"DescrizioneUtente"}, {"Rossi"});
    Inserisci("Classificazioni", {"Descrizione"}, {"Fatture"});
    for (const shell::ElencoPrincipale& elenco : shell::ElenchiPrincipali())
        shell::RegistraElenco(elenco.cLanciatore, shell::LanciatorePrincipale(elenco));
    const std::pair<const char*, const char*> elenchi[] = {{"ElencoIndirizzi", "frmIndirizzi"},
                                                           {"ElencoClassificazioni", "frmClassificazioni"}};
    for (const auto& [lanciatore, nome] : elenchi) {
        for (const bool nuovo : {false, true}) {
            SCOPED_TRACE(std::string(lanciatore) + (nuovo ? " Insert, Esc, Esc" : " Esc"));
            QWidget chiamante;
            // The code field starts with "77" so the test can check that Esc leaves it untouched.
            auto* codice = new QLineEdit(QStringLiteral("77"), &chiamante);
            auto* etichetta = new QLabel(&chiamante);
            QString fuoco;
            std::vector<std::int32_t> viste;
            // When the named window opens, the callback records its focused widget's name and
            // sends the keys. After each key it stores the bar's view, or 0 once the window is
            // hidden.
            AllApertura(QString::fromLatin1(nome), [&](QWidget& finestra, qoExplorerBar& barra) {
                const auto premi = [&](Qt::Key tasto) {
                    // A key goes to the focused widget if there is one, otherwise to the window
                    // itself.
                    QWidget* destinatario = finestra.focusWidget() ? finestra.focusWidget() : &finestra;
                    QTest::keyClick(destinatario, tasto);
                    viste.push_back(finestra.isVisible() ? barra.Visualizza() : 0);
                };
                fuoco = finestra.focusWidget() ? finestra.focusWidget()->objectName() : QString();
                if (nuovo) {
                    premi(Qt::Key_Insert); // a new row on the card
                    premi(Qt::Key_Escape); // back to the list
                }
                premi(Qt::Key_Escape); // nothing chosen
            });
            EXPECT_TRUE(shell::ApriElenco(QString::fromLatin1(lanciatore), codice, etichetta));
            EXPECT_EQ(fuoco, "dbgElenco");
            // With Insert, the views are 2 after Insert, 3 after the first Esc and 0 once the
            // second Esc hides the window. Without Insert, one Esc closes it. Either way nothing
            // is chosen.
            const std::vector<std::int32_t> attese = nuovo ? std::vector<std::int32_t>{2, 3, 0} : std::vector<std::int32_t>{0};
            EXPECT_EQ(viste, attese);
            EXPECT_EQ(codice->text(), "77");
        }
    }
}

TEST_F(FinestreTabelle, WithoutTheArchiveADeleteAndAPrintSayWhyAndKeepTheRow)
{
    const int id = Inserisci("Classificazioni", {"Descrizione"}, {"Fatture"});
    auto* finestra = Apri<frmClassificazioni>();
    qoExplorerBar& barra = *finestra->qoExplorerBar1;
    ASSERT_TRUE(barra.PosizionaRecord(id));
    // With dbProtocollo closed, three messages are expected: the question answered kSI, then the
    // delete's failure, then the print's. Both failures carry code 16, and the row stays current.
    qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProtocollo"));
    qoSistema::RisposteMessaggio messaggi({qoSistema::kSI});
    ProvaExplorerBar::EliminaRecord(barra);
    std::uint8_t scheda = 0;
    finestra->Stampa(scheda);
    ASSERT_EQ(messaggi.mostrati().size(), 3);
    EXPECT_TRUE(messaggi.mostrati()[1].testo.startsWith("Impossibile eliminare il dato:\r\n"));
    EXPECT_EQ(messaggi.mostrati()[1].codice, 16);
    EXPECT_TRUE(messaggi.mostrati()[2].testo.startsWith("Impossibile completare la stampa:\r\n"));
    EXPECT_EQ(messaggi.mostrati()[2].codice, 16);
    EXPECT_EQ(barra.IDRecord(), id); // the row stays in the list
}

TEST_F(FinestreTabelle, AnOperatorWhoMayNotEditTheAddressBookStillPicksACorrespondent)
{
    const int indirizzo = Inserisci("Indirizzi", {"DescrizioneUtente"}, {"Rossi"});
    for (const shell::ElencoPrincipale& elenco : shell::ElenchiPrincipali())
        shell::RegistraElenco(elenco.cLanciatore, shell::LanciatorePrincipale(elenco));
    QWidget registro; // the working window whose card asks
    finestre::Carica(&registro);
    // Every byte of the rights is 0xFF except byte 6, which the existing comment ties to the
    // address book.
    QByteArray diritti(254, char(0xFF));
    diritti[6] = char(0b10000000); // the address book (item 11110007): access only
    qoGestioneAccessoMenu::ImpostaFonteDiritti([diritti] { return diritti; });
    // An account in use is set and Indirizzi is mapped to its code. Then the pick-list must still
    // fill the code and the label.
    finestre::ImpostaAccountInUso([] { return true; });
    m_shell.codici = {{"Indirizzi", 11110007}};
    auto* codice = new QLineEdit(&registro);
    auto* etichetta = new QLabel(&registro);
    ScegliAllApertura("frmIndirizzi");
    ASSERT_TRUE(shell::ApriElenco("ElencoIndirizzi", codice, etichetta));
    EXPECT_EQ(codice->text(), QString::number(indirizzo));
    EXPECT_EQ(etichetta->text(), "Rossi");
    // Both hooks are reset to empty, so later tests do not inherit this account or these rights.
    finestre::ImpostaAccountInUso({});
    qoGestioneAccessoMenu::ImpostaFonteDiritti({});
}

TEST_F(FinestreTabelle, LeavingTheCorrespondentsCodeChecksItAndKeepsTheFocusOnAnUnknownOne)
{
    const int indirizzo = Inserisci("Indirizzi", {"DescrizioneUtente"}, {"Rossi"});
    auto* finestra = Apri<frmChiaviDiRicerca>();
    qoExplorerBar& barra = *finestra->qoExplorerBar1;
    finestra->show();
    finestra->activateWindow();
    // The Stampa2 command leads to view 4, where chkMittente and txtMittente live.
    barra.HTMLMenu()->setTitle(QStringLiteral("#CMD:Stampa2"));
    ASSERT_TRUE(Attendi([&] { return barra.Visualizza() == 4; }));
    auto* mittente = finestra->findChild<QCheckBox*>("chkMittente");
    auto* codice = finestra->findChild<QLineEdit*>("txtMittente");
    // Checking the box enables the code field and moves the focus into it.
    mittente->click();
    EXPECT_TRUE(codice->isEnabled());
    ASSERT_TRUE(Attendi([&] { return codice->hasFocus(); }));
    // kOK answers the message that the unknown code raises.
    qoSistema::RisposteMessaggio messaggi({qoSistema::kOK});
    codice->setText(QStringLiteral("999"));
    // Moving the focus away triggers the check. For the unknown code 999: one message, the focus
    // back in the code field, and aDati(5) marked not valid.
    mittente->setFocus();
    Scorri();
    ASSERT_EQ(messaggi.mostrati().size(), 1);
    EXPECT_EQ(messaggi.mostrati()[0].testo, "Nominativo inesistente!");
    EXPECT_TRUE(codice->hasFocus());
    EXPECT_FALSE(barra.aDati(5)->Valido);

    // A known id passes. The focus moves on, aDati(5) becomes valid, and an etcLabel whose index
    // property is 2 shows the name.
    codice->setText(QString::number(indirizzo));
    mittente->setFocus();
    Scorri();
    EXPECT_TRUE(mittente->hasFocus());
    EXPECT_TRUE(barra.aDati(5)->Valido);
    bool trovato = false;
    for (QLabel* etichetta : finestra->findChildren<QLabel*>("etcLabel"))
        trovato = trovato || (etichetta->property("index").toInt() == 2 && etichetta->text() == "Rossi");
    EXPECT_TRUE(trovato);
}
