// The record workflow, field validation, internal-card rows and the print card on a scripted test
// host that records the events it receives, with the message box answered by script.
#include "prova_host.h"

#include "core/datiglobali.h"
#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "framework/controlli.h"
#include "framework/finestre.h"
#include "framework/minimize.h"
#include "framework/qointernalbutton.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/page/document.h"
#include "platform/print/output_choice.h"
#include "platform/print/qoprint.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Cards are told apart by object name together with the "index" property, so two boxes named
// corInput hold cards 0 and 1. controlli::Elemento finds them by that pair.
QGroupBox* Cornice(QWidget* padre, const char* nome, int indice)
{
    auto* cornice = new QGroupBox(padre);
    cornice->setObjectName(QString::fromLatin1(nome));
    cornice->setProperty("index", indice);
    return cornice;
}

// A list-and-card window over the table Esempi: card 0 holds the code and a disabled required
// field and has an internal card with one field; card 1 holds the notes; one print card.
class FlussoHost : public QWidget, public qoExplorerBarEventi
{
public:
    // The host's connection opens an existing database file, which the fixture's SetUp creates.
    // The explorer bar is built last, after every card and field exists, and the host itself is
    // passed as its event receiver.
    explicit FlussoHost(QString database)
        : QWidget(nullptr, Qt::Window)
        , m_database(std::move(database))
        , m_connessione(db::Connection::open(m_database + ".mdb", "QO-Pelvora"))
    {
        setObjectName(QStringLiteral("frmProvaFlusso"));
        resize(800, 560);
        (new QTableView(this))->setObjectName(QStringLiteral("dbgElenco"));
        QGroupBox* scheda0 = Cornice(this, "corInput", 0);
        codice = new QLineEdit(scheda0);
        spento = new QLineEdit(scheda0);
        // The field stays disabled but is made required in InizializzaInput, so validation tests
        // can show that disabled fields are skipped.
        spento->setEnabled(false);
        QGroupBox* interna = Cornice(scheda0, "corScheda", 0);
        // The internal card starts hidden, and cmdGrid_Click shows it.
        interna->hide();
        riga = new QLineEdit(interna);
        note = new QLineEdit(Cornice(this, "corInput", 1));
        titolo = new QLineEdit(Cornice(this, "corStampa", 0));
        qoExplorerBar1 = new qoExplorerBar(this, *this);
    }

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override
    {
        cDatabase = m_database;
        // This reports five input fields, so aDati holds indices 0 to 4 and index 5 throws
        // std::out_of_range in the tests.
        nInput = 5;
    }
    void InizializzaInput(DatiScheda& aDati) override
    {
        // The table's order fixes each field's index: 0 codice, 1 spento, 2 note, 3 riga, 4
        // titolo.
        const std::pair<QLineEdit*, const char*> campi[] = {
            {codice, "Codice"}, {spento, "Riservato"}, {note, "Note"}, {riga, "Riga"}, {titolo, "Titolo"}};
        for (std::size_t i = 0; i < aDati.size(); ++i) {
            aDati[i]->setControllo(campi[i].first);
            aDati[i]->Descrizione = QString::fromLatin1(campi[i].second);
        }
        // Both the disabled field (1) and the notes (2) are required.
        aDati[1]->Obbligatorio = true;
        aDati[2]->Obbligatorio = true;
    }

    void SchedaAggiungi(bool& Annulla) override { Registra("SchedaAggiungi"); Annulla = rifiutaAggiunta; }
    void SchedaAzzera(DatiScheda&, QString&) override
    {
        Registra("SchedaAzzera");
        // Filling the required notes field on a blank card lets a new record pass validation once
        // a code is typed.
        note->setText(QStringLiteral("note"));
    }
    void SchedaCarica(DatiScheda&, std::int32_t& IDRecord, QString& cIntestazione, std::uint8_t&) override
    {
        Registra("SchedaCarica", IDRecord);
        // The header is kept for the tests, which expect "5 - Voce 5" for record 5.
        intestazione = cIntestazione;
        note->setText(QStringLiteral("note"));
    }
    void SchedaElimina(DatiScheda&, std::int32_t& IDRecord, bool& Annulla) override
    {
        Registra("SchedaElimina", IDRecord);
        Annulla = rifiutaEliminazione;
        // A refused deletion leaves the table unchanged, and the bar then reports the refusal in
        // RefreshBrowse with Annulla 1.
        if (!Annulla)
            m_connessione.execute("DELETE * FROM Esempi WHERE ID = ?", {IDRecord});
    }
    void SchedaModificata(DatiScheda&, bool&) override { Registra("SchedaModificata"); }
    void SchedaConferma(DatiScheda&, std::int32_t& IDRecord) override
    {
        Registra("SchedaConferma", IDRecord);
        // A failed save sets ConfermaFallita on the bar and writes nothing, so the bar keeps the
        // card open with what was typed.
        if (salvataggioFallisce) {
            qoExplorerBar1->ConfermaFallita = true;
            return;
        }
        // IDRecord 0 marks a new record. After the insert, the highest ID is passed back as its
        // Id: with the five seeded rows, the first insert gives 6 and the next gives 7.
        if (IDRecord == 0) {
            m_connessione.execute("INSERT INTO Esempi (Codice, Descrizione) VALUES (?, 'nuova')", {codice->text()});
            IDRecord = db::Recordset::open(m_connessione, "SELECT Max(ID) FROM Esempi").value(0).toInt();
        }
    }
    void SchedaAnnulla(DatiScheda&, std::int32_t& IDRecord, bool lNonInizializzare) override
    {
        // lNonInizializzare is logged as 0 or 1.
        Registra("SchedaAnnulla", IDRecord, QString::number(lNonInizializzare));
    }
    // In the tests nControllo is 255 when the whole card is validated, and a field's index when
    // only that field is.
    void SchedaValidate(DatiScheda&, bool&, std::uint8_t& nControllo) override { Registra("SchedaValidate", nControllo); }
    void StampaValidate(DatiScheda&, bool&, std::uint8_t&) override { Registra("StampaValidate"); }
    void Stampa(std::uint8_t& nScheda) override
    {
        Registra("Stampa", nScheda);
        QOPrint stampa;
        stampa.Proprietario(this);
        // If IniziaStampa fails, nothing is printed. Otherwise the title field's text is written
        // and Fine completes the job.
        if (!stampa.IniziaStampa(QStringLiteral("Prove"), 0, 0, 0, 0, 1))
            return;
        stampa.Testo(titolo->text(), 0, 0, 0, true);
        stampa.Fine();
    }
    void SelezioneValidate(std::int32_t& IDRecord, bool& Annulla, std::int32_t Operazione) override
    {
        // In the tests Operazione is 2 when a card is opened and 3 for a deletion.
        Registra("SelezioneValidate", IDRecord, QString::number(Operazione));
        Annulla = rifiutaSelezione;
    }
    void RefreshBrowse(std::int32_t& IDRecord, QString cFaseScheda, bool Annulla, bool) override
    {
        // The phase and the Annulla flag are joined into one entry, e.g.
        // "RefreshBrowse:5:MODIFICA:0".
        Registra("RefreshBrowse", IDRecord, cFaseScheda + QLatin1Char(':') + QString::number(Annulla));
    }
    void SchedaInternaVisualizza(DatiScheda&, std::uint8_t&, std::int32_t& nOperazione, bool& Annulla) override
    {
        Registra("SchedaInternaVisualizza", nOperazione);
        Annulla = rifiutaRiga;
    }
    void SchedaInternaConferma(DatiScheda&, std::uint8_t&, std::int32_t& nOperazione, bool&) override
    {
        Registra("SchedaInternaConferma", nOperazione);
    }
    void SchedaInternaAnnulla(DatiScheda&, std::uint8_t&, bool&) override { Registra("SchedaInternaAnnulla"); }

    // The entry is built as name[:number][:text]. Registra("SchedaCarica", 5) gives
    // "SchedaCarica:5", and an empty text adds nothing.
    void Registra(const char* evento, std::optional<std::int32_t> numero = {}, const QString& altro = {})
    {
        QString voce = QString::fromLatin1(evento);
        if (numero)
            voce += QLatin1Char(':') + QString::number(*numero);
        if (!altro.isEmpty())
            voce += QLatin1Char(':') + altro;
        eventi << voce;
    }

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QLineEdit *codice = nullptr, *spento = nullptr, *note = nullptr, *riga = nullptr, *titolo = nullptr;
    // The log holds entries in the order the bar called the host, and tests clear it between steps
    // to compare only what follows.
    QStringList eventi;
    QString intestazione;
    // Each rifiuta flag sets the Annulla answer of its event, and salvataggioFallisce makes
    // SchedaConferma fail.
    bool rifiutaAggiunta = false, rifiutaEliminazione = false, rifiutaRiga = false, salvataggioFallisce = false,
         rifiutaSelezione = false;

private:
    QString m_database;
    db::Connection m_connessione;
};

class Flusso : public ProgrammaDiProva
{
protected:
    // The base SetUp runs first because it provides m_cartella. The global filter keeps only rows
    // with a code. The five seeded rows get IDs 1 to 5, and the list's last row, Id 5, is current
    // when a host opens.
    void SetUp() override
    {
        ProgrammaDiProva::SetUp();
        m_database = m_cartella.path() + "/Prova";
        mDittaInLinea::ImpostaDatoGlobale("Filtro", "Codice <> ''");
        auto connessione = db::Connection::open(m_database + ".mdb", "QO-Pelvora", db::OpenMode::CreateIfMissing);
        connessione.execute("CREATE TABLE Esempi (ID COUNTER PRIMARY KEY, Codice TEXT(10), Descrizione TEXT(50))");
        for (int i = 1; i <= 5; ++i)
            connessione.execute("INSERT INTO Esempi (Codice, Descrizione) VALUES (?, ?)",
                                {QString::number(i), QStringLiteral("Voce %1").arg(i)});
    }

    void TearDown() override
    {
        // m_host is a QPointer, so a host already deleted by a test leaves it null and this delete
        // does nothing.
        delete m_host;
        ProgrammaDiProva::TearDown();
    }

    FlussoHost* Apri()
    {
        // Each call replaces m_host. Tests that open several hosts delete the previous one
        // themselves.
        m_host = new FlussoHost(m_database);
        // The bar's set-up finishes after construction, so the call waits for it before the host
        // is used.
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupFatto(*m_host->qoExplorerBar1); }));
        return m_host;
    }

    // Opens the card of the list's current row (the last one, Id 5) and forgets the events so far.
    qoExplorerBar& ApriScheda()
    {
        qoExplorerBar& barra = *Apri()->qoExplorerBar1;
        // OK on the list opens the current row's card, and Visualizza 2 is the input card.
        barra.ButtonOK()->click();
        EXPECT_EQ(barra.Visualizza(), 2);
        m_host->eventi.clear();
        return barra;
    }

    QString m_database;
    QPointer<FlussoHost> m_host;
};

} // namespace

// The first OK opens record 5 after one selection check. The second OK, with nothing typed, still
// runs the whole save chain and returns to the list (3) on the same record, with OK enabled again.
TEST_F(Flusso, OkOnAnUnmodifiedCardSavesAllTheSameAndReturnsToTheList)
{
    qoExplorerBar& barra = *Apri()->qoExplorerBar1;
    barra.ButtonOK()->click();
    EXPECT_EQ(m_host->eventi, (QStringList{"SelezioneValidate:5:2", "SchedaCarica:5"}));
    EXPECT_EQ(m_host->intestazione, "5 - Voce 5");
    EXPECT_EQ(ProvaExplorerBar::Operazione(barra), "MODIFICA");
    m_host->eventi.clear();

    barra.ButtonOK()->click();
    EXPECT_EQ(m_host->eventi,
              (QStringList{"SchedaModificata", "SchedaValidate:255", "SchedaConferma:5", "RefreshBrowse:5:MODIFICA:0"}));
    EXPECT_EQ(barra.Visualizza(), 3);
    EXPECT_EQ(barra.IDRecord(), 5);
    EXPECT_TRUE(barra.ButtonOK()->isEnabled());
}

TEST_F(Flusso, ChiudiAsksOnlyForAModifiedCardAndFollowsTheAnswer)
{
    struct Caso
    {
        const char* nome;
        bool modifica;
        QList<std::uint8_t> risposte;
        QStringList attesi;
        std::int32_t visualizza;
    };
    // Each case lists the scripted message-box answers. An unmodified card gets no question, so an
    // empty answer list is expected to show no message.
    const Caso casi[] = {
        {"unmodified", false, {}, {"SchedaModificata", "SchedaAnnulla:5:0"}, 3},
        {"No", true, {qoSistema::kNO}, {"SchedaModificata", "SchedaAnnulla:5:0"}, 3},
        {"Annulla", true, {qoSistema::kAnnulla}, {"SchedaModificata"}, 2},
        {"Yes", true, {qoSistema::kSI},
         {"SchedaModificata", "SchedaValidate:255", "SchedaConferma:5", "RefreshBrowse:5:MODIFICA:0"}, 3},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        qoSistema::RisposteMessaggio risposte(caso.risposte);
        qoExplorerBar& barra = ApriScheda();
        if (caso.modifica)
            m_host->codice->setText(QStringLiteral("typed"));
        barra.ButtonANNULLA()->click();
        EXPECT_EQ(m_host->eventi, caso.attesi);
        EXPECT_EQ(risposte.mostrati().size(), caso.risposte.size());
        EXPECT_EQ(barra.Visualizza(), caso.visualizza);
        // Only Annulla keeps the card, and the typed text must survive it.
        if (caso.visualizza == 2) {
            EXPECT_EQ(m_host->codice->text(), "typed");
        }
        m_host->close();
        // Deleting nulls m_host, so the next ApriScheda builds a fresh host over the same
        // database.
        delete m_host;
    }
}

TEST_F(Flusso, AFailedSaveKeepsTheCardWithWhatWasTyped)
{
    qoExplorerBar& barra = ApriScheda();
    m_host->salvataggioFallisce = true;
    m_host->codice->setText(QStringLiteral("typed"));
    barra.ButtonOK()->click();
    // The chain stops at SchedaConferma, without RefreshBrowse, so the list is not refreshed for a
    // save that did not happen.
    EXPECT_EQ(m_host->eventi, (QStringList{"SchedaModificata", "SchedaValidate:255", "SchedaConferma:5"}));
    EXPECT_EQ(barra.Visualizza(), 2);
    EXPECT_EQ(m_host->codice->text(), "typed");
    EXPECT_TRUE(barra.aDati(0)->Modificato);
    EXPECT_TRUE(barra.ButtonOK()->isEnabled()); // the press is over

    m_host->salvataggioFallisce = false; // saved on the next try
    barra.ButtonOK()->click();
    EXPECT_EQ(barra.Visualizza(), 3);
}

TEST_F(Flusso, ANewRecordIsFollowedByABlankCardUnlessAutoInsertIsDisabled)
{
    // The database persists across both passes, so the first pass inserts Id 6 and the second Id
    // 7.
    for (const bool disabilita : {false, true}) {
        SCOPED_TRACE(disabilita);
        qoExplorerBar& barra = *Apri()->qoExplorerBar1;
        barra.DisabilitaAutoIns = disabilita;
        barra.KeyUp(Qt::Key_Insert, Qt::NoModifier);
        EXPECT_EQ(m_host->eventi, (QStringList{"SchedaAggiungi", "SchedaAzzera"}));
        EXPECT_EQ(barra.Visualizza(), 2);
        EXPECT_EQ(barra.findChild<QLabel*>("barTitle")->text(), "Nuovo inserimento");
        m_host->eventi.clear();
        m_host->codice->setText(QStringLiteral("N%1").arg(disabilita));
        barra.ButtonOK()->click();
        const std::int32_t nuovo = disabilita ? 7 : 6;
        QStringList attesi{"SchedaModificata", "SchedaValidate:255", QStringLiteral("SchedaConferma:0"),
                           QStringLiteral("RefreshBrowse:%1:AGGIUNGI:0").arg(nuovo)};
        // With auto-insert on, a save is followed at once by another add and a blank card, so the
        // bar stays on the card (2) with the code cleared.
        if (!disabilita)
            attesi << "SchedaAggiungi" << "SchedaAzzera";
        EXPECT_EQ(m_host->eventi, attesi);
        EXPECT_EQ(barra.Visualizza(), disabilita ? 3 : 2);
        if (disabilita) {
            EXPECT_EQ(barra.IDRecord(), nuovo); // the list stands on the saved record
        } else {
            EXPECT_TRUE(m_host->codice->text().isEmpty());
        }
        m_host->close();
        delete m_host;
    }
}

TEST_F(Flusso, PreviousFromABlankNewCardOpensTheRecordItFollows)
{
    struct Caso
    {
        const char* nome;
        bool salvaPrima;
        std::int32_t atteso;
    };
    const Caso casi[] = {
        {"after saving a new record", true, 6}, // the list stands on the saved record
        {"opened from the list", false, 5},     // the list stands on its last row
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        qoExplorerBar& barra = *Apri()->qoExplorerBar1;
        // Insert opens a blank card in AGGIUNGI.
        barra.KeyUp(Qt::Key_Insert, Qt::NoModifier);
        if (caso.salvaPrima) {
            m_host->codice->setText(QStringLiteral("N"));
            barra.ButtonOK()->click(); // a blank card follows
        }
        ASSERT_EQ(ProvaExplorerBar::Operazione(barra), "AGGIUNGI");
        m_host->eventi.clear();
        barra.KeyUp(Qt::Key_PageUp, Qt::ControlModifier);
        // Only the events from the third onwards are compared, i.e. the selection check and load
        // of the record the blank card follows.
        EXPECT_EQ(m_host->eventi.mid(2), (QStringList{QStringLiteral("SelezioneValidate:%1:2").arg(caso.atteso),
                                                      QStringLiteral("SchedaCarica:%1").arg(caso.atteso)}));
        EXPECT_EQ(barra.Visualizza(), 2);
        m_host->close();
        delete m_host;
    }
}

TEST_F(Flusso, ConfirmingANewRecordInAPickListClosesItWithTheNewId)
{
    qoExplorerBar& barra = *Apri()->qoExplorerBar1;
    m_host->show();
    // In search mode, Id 2147483647 is absent from the list, so a blank new card opens. Confirming
    // it inserts Id 6, hides the host and keeps 6 for the caller.
    ProvaExplorerBar::ModoRicerca(barra);
    barra.ModificaScheda(2147483647);
    EXPECT_EQ(barra.Visualizza(), 2);
    barra.Conferma();
    EXPECT_FALSE(m_host->isVisible()); // a pick-list is hidden and returns
    EXPECT_EQ(ProvaExplorerBar::IdMemorizzato(barra), 6);
}

TEST_F(Flusso, DeletingTheLastRowLeavesTheListOnTheNewLastRow)
{
    qoExplorerBar& barra = *Apri()->qoExplorerBar1;
    // Delete checks the selection with operation 3, deletes Id 5, and leaves the list on the new
    // last row, Id 4, with four rows.
    barra.KeyUp(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(m_host->eventi,
              (QStringList{"SelezioneValidate:5:3", "SchedaElimina:5", "RefreshBrowse:5:ELIMINA:0"}));
    EXPECT_EQ(barra.IDRecord(), 4);
    EXPECT_EQ(m_host->findChild<QTableView*>("dbgElenco")->model()->rowCount(), 4);
}

TEST_F(Flusso, ARefusedDeletionOrAddChangesNothingAndTheCardCanStillBeSaved)
{
    qoExplorerBar& barra = ApriScheda();
    m_host->rifiutaEliminazione = true;
    ProvaExplorerBar::EliminaRecord(barra);
    m_host->rifiutaAggiunta = true;
    // The add command arrives through the menu title and is handled later, hence the wait for the
    // third event.
    barra.HTMLMenu()->setTitle(QStringLiteral("#CMD:Aggiungi"));
    EXPECT_TRUE(Attendi([&] { return m_host->eventi.size() == 3; }));
    // The refused deletion is reported with Annulla 1. The refused add leaves the card of record 5
    // in MODIFICA, so OK still saves record 5.
    EXPECT_EQ(m_host->eventi, (QStringList{"SchedaElimina:5", "RefreshBrowse:5:ELIMINA:1", "SchedaAggiungi"}));
    EXPECT_EQ(barra.Visualizza(), 2);
    EXPECT_EQ(ProvaExplorerBar::Operazione(barra), "MODIFICA");
    m_host->eventi.clear();
    barra.ButtonOK()->click();
    EXPECT_TRUE(m_host->eventi.contains("SchedaConferma:5"));
}

TEST_F(Flusso, ModificaSchedaOnAnIdMissingFromTheListOpensABlankCard)
{
    qoExplorerBar& barra = *Apri()->qoExplorerBar1;
    // An absent Id skips the selection check and opens a blank card in AGGIUNGI with IDRecord 0.
    barra.ModificaScheda(999);
    EXPECT_EQ(m_host->eventi, (QStringList{"SchedaAggiungi", "SchedaAzzera"}));
    EXPECT_EQ(barra.Visualizza(), 2);
    EXPECT_EQ(ProvaExplorerBar::Operazione(barra), "AGGIUNGI");
    EXPECT_EQ(barra.IDRecord(), 0);
}

TEST_F(Flusso, ModificaSchedaChecksTheSelectionOnceAndARefusalLeavesTheCardForTheList)
{
    qoExplorerBar& barra = *Apri()->qoExplorerBar1;
    barra.ModificaScheda(3);
    EXPECT_EQ(m_host->eventi, (QStringList{"SelezioneValidate:3:2", "SchedaCarica:3"}));
    EXPECT_EQ(barra.Visualizza(), 2);
    m_host->eventi.clear();

    m_host->rifiutaSelezione = true;
    barra.ModificaScheda(4);
    // A refused selection is checked once only, loads nothing and leaves the list (3) showing.
    EXPECT_EQ(m_host->eventi.filter(QStringLiteral("SelezioneValidate")), QStringList{"SelezioneValidate:4:2"});
    EXPECT_FALSE(m_host->eventi.contains(QStringLiteral("SchedaCarica:4")));
    EXPECT_EQ(barra.Visualizza(), 3);
}

TEST_F(Flusso, EditsThatTheUserMayNotSaveAreDroppedWithAMessage)
{
    // The rights string is set so that the user has no modify right.
    qoGestioneAccessoMenu::cDirittiOpzione = "11011000"; // no modify right
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
    qoExplorerBar& barra = *Apri()->qoExplorerBar1;
    // OK starts disabled, yet Conferma still opens the card.
    EXPECT_FALSE(barra.ButtonOK()->isEnabled());
    barra.Conferma(); // the page's "Seleziona" still opens the card
    EXPECT_EQ(barra.Visualizza(), 2);
    m_host->eventi.clear();
    m_host->codice->setText(QStringLiteral("typed"));
    barra.ButtonANNULLA()->click();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    // Closing with unsavable edits shows one message with code 64, calls no save event and returns
    // to the list.
    EXPECT_TRUE(risposte.mostrati().at(0).testo.startsWith("Utente non abilitato a salvare le modifiche"));
    EXPECT_EQ(risposte.mostrati().at(0).codice, 64);
    EXPECT_EQ(m_host->eventi, QStringList{"SchedaModificata"});
    EXPECT_EQ(barra.Visualizza(), 3);
}

TEST_F(Flusso, ValidationSkipsDisabledFieldsAndBringsTheFailingCardForward)
{
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    qoExplorerBar& barra = ApriScheda();
    bool Cancel = false;
    // Whole-card validation passes over the disabled required field and asks the host once, with
    // 255.
    barra.DatiValidate(Cancel); // the disabled required field is passed over
    EXPECT_FALSE(Cancel);
    EXPECT_EQ(m_host->eventi, QStringList{"SchedaValidate:255"});

    // With the third argument set, the same check fails and brings card 0 forward.
    barra.DatiValidate(Cancel, 255, true);
    EXPECT_TRUE(Cancel);
    EXPECT_EQ(barra.SchedaInput(), 0);

    m_host->note->clear(); // required, on card 1
    m_host->eventi.clear();
    Cancel = false;
    // The cleared required notes field fails on card 1 before the host is asked, so nothing is
    // logged. Each of the two failures shows one message.
    barra.DatiValidate(Cancel);
    EXPECT_TRUE(Cancel);
    EXPECT_EQ(barra.SchedaInput(), 1);
    EXPECT_TRUE(m_host->eventi.isEmpty());
    EXPECT_EQ(risposte.mostrati().size(), 2);

    // A single field that does not qualify still reaches the host.
    Cancel = false;
    // Field 1 is disabled, yet validating it alone still reaches the host with index 1. Index 5 is
    // outside the five fields.
    barra.DatiValidate(Cancel, 1);
    EXPECT_EQ(m_host->eventi, QStringList{"SchedaValidate:1"});
    EXPECT_THROW(barra.DatiValidate(Cancel, 5), std::out_of_range);
    EXPECT_THROW(barra.aDati(5), std::out_of_range);
}

TEST_F(Flusso, InternalCardOpensForAddOrModifyAndClosesOnOkOrChiudi)
{
    qoExplorerBar& barra = ApriScheda();
    QWidget* interna = controlli::Elemento(m_host, "corScheda", 0);
    // cmdGrid_Click opens the internal card and disables the bar until the card is closed, and
    // Chiudi hides it again.
    barra.cmdGrid_Click(0);
    EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 2);
    EXPECT_TRUE(interna->isVisibleTo(m_host));
    EXPECT_FALSE(barra.Enabled());
    barra.ButtonANNULLA()->click();
    EXPECT_FALSE(interna->isVisibleTo(m_host));
    EXPECT_EQ(barra.Visualizza(), 2); // the input card stays

    // Opening for modify and pressing OK logs Visualizza then Conferma with operation 2.
    barra.ModificaSchedaInterna();
    barra.ButtonOK()->click();
    m_host->rifiutaRiga = true;
    // A refused open logs Visualizza then Annulla at once. The click with 7 adds no entry, and the
    // bar ends with no internal operation and enabled.
    barra.cmdGrid_Click(0); // refused: opens and closes again at once
    barra.cmdGrid_Click(7);
    EXPECT_EQ(m_host->eventi,
              (QStringList{"SchedaInternaVisualizza:1", "SchedaInternaAnnulla", "SchedaInternaVisualizza:2",
                           "SchedaInternaConferma:2", "SchedaInternaVisualizza:1", "SchedaInternaAnnulla"}));
    EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 0);
    EXPECT_TRUE(barra.Enabled());
}

TEST_F(Flusso, OkOnThePrintCardPrintsThroughThePrintEngine)
{
    const QString pdf = m_cartella.path() + "/stampa.pdf";
    // The output chooser is replaced so printing writes a PDF at a known path. The previous
    // chooser is restored after the press.
    const auto precedente = qoprint::setOutputChooser(
        [&](const qoprint::StartRequest&) { return std::optional<qoprint::OutputChoice>({qoprint::OutputKind::Pdf, pdf, {}}); });
    qoExplorerBar& barra = *Apri()->qoExplorerBar1;
    // Visualizza 4 shows the print card, whose OK validates, prints card 0 and returns to the
    // list.
    barra.setVisualizza(4);
    EXPECT_TRUE(controlli::Elemento(m_host, "corStampa", 0)->isVisibleTo(m_host));
    m_host->titolo->setText(QStringLiteral("Elenco di prova"));
    barra.ButtonOK()->click();
    qoprint::setOutputChooser(precedente);

    EXPECT_EQ(m_host->eventi, (QStringList{"StampaValidate", "Stampa:0"}));
    EXPECT_EQ(barra.Visualizza(), 3);
    EXPECT_TRUE(barra.ButtonOK()->isEnabled());
    QProcess testo;
    // The pdftotext tool must be on the path. It extracts the PDF's text so the printed title can
    // be found.
    testo.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(testo.waitForFinished(-1));
    EXPECT_TRUE(testo.readAllStandardOutput().contains("Elenco di prova"));
}

TEST_F(Flusso, AWindowReducedToATileOnACardSavesItAndReopensOnIt)
{
    qoExplorerBar& barra = ApriScheda(); // the card of record 5
    m_host->show();
    // Reducing to a tile from a card first saves it through the full chain.
    barra.RiduciAIcona();
    EXPECT_EQ(m_host->eventi,
              (QStringList{"SchedaModificata", "SchedaValidate:255", "SchedaConferma:5", "RefreshBrowse:5:MODIFICA:0"}));
    // Restoring the last tile and deleting the host makes the next host reopen on the card of
    // record 5, with one selection check and one load.
    qoMinimize::RipristinaForm(qoMinimize::colFormMinimizzati().last().Indice);
    delete m_host;

    qoExplorerBar& ripristinata = *Apri()->qoExplorerBar1;
    EXPECT_EQ(ripristinata.Visualizza(), 2);
    EXPECT_EQ(ripristinata.IDRecord(), 5);
    EXPECT_EQ(m_host->eventi, (QStringList{"SelezioneValidate:5:2", "SchedaCarica:5"}));
}

TEST_F(Flusso, ARecordAskedForBeforeTheSetUpOpensWhenItHasRunAndTheCardMovesOn)
{
    struct Caso
    {
        const char* nome;
        // Each request is made on a host whose set-up has not run yet.
        std::function<void(qoExplorerBar&)> richiesta; // made before the set-up has run
        bool continua;                                 // ContinuaSuConferma
        std::int32_t visualizza;                       // after the set-up (0: the wait shows nothing)
        std::int32_t id;
        bool apertaDopoOK;
    };
    const Caso casi[] = {
        {"ModificaScheda", [](qoExplorerBar& b) { b.ModificaScheda(3, 0, true); }, false, 2, 3, false},
        {"ModificaScheda, staying", [](qoExplorerBar& b) { b.ModificaScheda(3, 0, true); }, true, 2, 3, true},
        {"AggiungiScheda", [](qoExplorerBar& b) { b.AggiungiScheda(true); }, false, 2, 0, false},
        {"the wait", [](qoExplorerBar& b) { b.ModificaScheda(-1, 0, true); }, false, 0, 5, false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        m_host = new FlussoHost(m_database);
        qoExplorerBar& barra = *m_host->qoExplorerBar1;
        barra.ContinuaSuConferma = caso.continua;
        caso.richiesta(barra);
        if (caso.visualizza == 0) {
            // A request for Id -1 returns only once the set-up has run, and it leaves the list
            // hidden on its last row, Id 5.
            EXPECT_TRUE(ProvaExplorerBar::SetupFatto(barra)); // the wait ends with the set-up
        }
        ASSERT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(barra); }));
        EXPECT_EQ(barra.Visualizza(), caso.visualizza);
        EXPECT_EQ(barra.IDRecord(), caso.id);
        // Only a card opened for the caller shows the host. After OK it stays shown only with
        // ContinuaSuConferma.
        EXPECT_EQ(m_host->isVisible(), caso.visualizza == 2); // a card opened for its caller is shown
        if (caso.visualizza == 2) {
            EXPECT_TRUE(m_host->codice->isVisible());
            m_host->codice->setText(QStringLiteral("9"));
            barra.ButtonOK()->click();
            EXPECT_EQ(m_host->isVisible(), caso.apertaDopoOK);
        }
        if (caso.apertaDopoOK) {
            // One kNO answers each question asked while moving, because the saved values still
            // count as modified.
            qoSistema::RisposteMessaggio risposte({qoSistema::kNO}); // the saved values are still "modified"
            // Ctrl+PageDown moves from record 3 to 4, and two Ctrl+PageUp presses move back to 2,
            // staying on the card.
            barra.KeyUp(Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(barra.IDRecord(), 4);
            barra.KeyUp(Qt::Key_PageUp, Qt::ControlModifier);
            barra.KeyUp(Qt::Key_PageUp, Qt::ControlModifier);
            EXPECT_EQ(barra.IDRecord(), 2);
            EXPECT_EQ(barra.Visualizza(), 2);
        }
        delete m_host;
    }
}

TEST_F(Flusso, AFieldsOwnValidateKeepsTheFocusUntilItsValueIsValid)
{
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
    qoExplorerBar& barra = ApriScheda();
    barra.aDati(0)->Obbligatorio = true;
    // ImpostaValidate attaches the bar's own check to field 0, made required above. Indices
    // outside the five fields throw.
    barra.ImpostaValidate(0);
    m_host->show();
    m_host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_host));
    QLineEdit* codice = m_host->codice;
    codice->setFocus();
    codice->clear();

    // Moving focus to Chiudi leaves the empty field unchecked and shows no message.
    barra.ButtonANNULLA()->setFocus(); // Chiudi lets the field go unchecked
    EXPECT_EQ(QApplication::focusWidget(), barra.ButtonANNULLA());
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    codice->setFocus();
    // Moving focus to OK checks the field. Empty and required, it pulls the focus back, is marked
    // invalid and shows one message.
    barra.ButtonOK()->setFocus(); // OK checks it: required, so Cancel
    EXPECT_EQ(QApplication::focusWidget(), codice);
    EXPECT_FALSE(barra.aDati(0)->Valido);
    EXPECT_EQ(risposte.mostrati().size(), 1);

    codice->setText(QStringLiteral("7"));
    barra.ButtonOK()->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), barra.ButtonOK());
    EXPECT_TRUE(barra.aDati(0)->Valido);
    // With a value, the focus moves on and the host is asked about field 0 alone.
    EXPECT_EQ(m_host->eventi, QStringList{"SchedaValidate:0"}); // the host's check of that field alone
    EXPECT_THROW(barra.ImpostaValidate(5), std::out_of_range);
}
