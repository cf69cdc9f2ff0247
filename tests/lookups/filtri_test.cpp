// The register's filter dialogs over a real archive: the session values each leaves, the search-key
// conditions run against the entries, the rights of the key dialog, the subject dialog.
#include "prova_tabelle.h"

#include "core/diritti.h"
#include "framework/qobutton.h"
#include "lookups/filtri.h"
#include "lookups/registra.h"
#include "platform/page/document.h"
#include "shell/mainmodulo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

namespace {

// Reads a session value as text. Filtro, FiltroDettaglio and TutteChiavi are what the filter
// dialogs leave for the register.
QString Dato(const char* chiave)
{
    return mDittaInLinea::colDatiGlobali().Item(QString::fromLatin1(chiave)).toString();
}

} // namespace

class FiltriRegistro : public ProvaTabelle
{
protected:
    void SetUp() override
    {
        ProvaTabelle::SetUp();
        MainModulo::AzzeraFinestre();
        lookups::Registra();
        // What the register sets before it opens a filter dialog.
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral("True"));
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("FiltroDettaglio"), QString());
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TutteChiavi"), QStringLiteral("prima"));
    }
    void TearDown() override
    {
        MainModulo::AzzeraFinestre();
        ProvaTabelle::TearDown();
    }

    // A task-panel dialog made by name, shown, once its set-up is over.
    template <typename Finestra = lookups::DialogoF4>
    Finestra* Apri(const char* nome)
    {
        // The window is made by name through MainModulo and cast to the requested type. After the
        // panel's set-up, Scorri runs pending events so the test starts on a settled window.
        auto* finestra = dynamic_cast<Finestra*>(MainModulo::CreaFinestra(QString::fromLatin1(nome)));
        EXPECT_NE(finestra, nullptr) << nome;
        finestra->show();
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*finestra->qoExplorerBar1); }));
        Scorri();
        return finestra;
    }

    // Keys 1 to 8 ("k1" ... "k8"); entries 15 and 40 carry keys 3 and 7, 20 only 3, 30 only 7 (twice).
    void ChiaviECollegamenti()
    {
        for (int k = 1; k <= 8; ++k)
            Inserisci("Chiavi", {"Descrizione"}, {QStringLiteral("k%1").arg(k)});
        // Entry 30 links key 7 twice and entry 40 also carries key 5, which no case ticks.
        const std::pair<int, std::vector<int>> voci[] = {{15, {3, 7}}, {20, {3}}, {30, {7, 7}}, {40, {7, 5, 3}}};
        for (const auto& [voce, chiavi] : voci) {
            Inserisci("Protocollo", {"ID", "IDConfigurazione", "IDIndirizzo", "IDClassificazione", "Numero"},
                {voce, 1, 0, 0, voce});
            for (const int chiave : chiavi)
                Inserisci("ChiaviLink", {"IDChiave", "IDProtocollo"}, {chiave, voce});
        }
    }

    // Opens the key dialog, ticks the keys and the option, presses OK.
    void ConfermaChiavi(const std::vector<int>& chiavi, bool tutte)
    {
        auto* finestra = Apri<frmChiaviRicercaF4>("frmChiaviRicercaF4");
        for (int i = 0; i < finestra->lswChiavi->topLevelItemCount(); ++i) {
            QTreeWidgetItem* riga = finestra->lswChiavi->topLevelItem(i);
            // Rows are matched by the key Id kept in column 0's UserRole, not by their position in
            // the list.
            if (std::ranges::find(chiavi, riga->data(0, Qt::UserRole).toInt()) != chiavi.end())
                riga->setCheckState(0, Qt::Checked);
        }
        // The dialog opens with chkTutte ticked; chkUna switches to "any of the keys".
        if (!tutte)
            finestra->chkUna->click();
        QPointer<QWidget> aperta(finestra);
        finestra->qoExplorerBar1->ButtonOK()->click();
        // After OK the dialog may be deleted or only hidden, and the QPointer accepts either.
        EXPECT_TRUE(!aperta || !aperta->isVisible());
    }

    static QString Entrate(const QString& filtro)
    {
        // The filter sits in parentheses so that an OR inside it cannot widen the WHERE. IDs come
        // back joined with ';' in ID order.
        return Righe(QStringLiteral("SELECT ID FROM Protocollo WHERE (%1) ORDER BY ID").arg(filtro));
    }
};

TEST_F(FiltriRegistro, ACorrespondentOrAClassificationChosenLeavesItsConditionAndItsQuery)
{
    Inserisci("Indirizzi", {"ID", "DescrizioneUtente"}, {12, "Rossi Mario"});
    Inserisci("Classificazioni", {"ID", "Descrizione"}, {4, "Fatture"});
    const struct
    {
        const char* finestra;
        int id;
        const char* filtro;
        const char* dettaglio;
        const char* nome;
    } casi[] = {{"frmIndirizziF4", 12, "IDIndirizzo=12", "SELECT DescrizioneUtente FROM Indirizzi WHERE ID=12", "Rossi Mario"},
        {"frmClassificazioniF4", 4, "IDClassificazione=4", "SELECT Descrizione FROM Classificazioni WHERE ID=4", "Fatture"}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.finestra);
        auto* finestra = Apri(caso.finestra);
        ASSERT_TRUE(finestra->qoExplorerBar1->PosizionaRecord(caso.id));
        QPointer<QWidget> aperta(finestra);
        // Setting this title on the panel's HTML menu runs its Seleziona command.
        finestra->qoExplorerBar1->HTMLMenu()->setTitle(QStringLiteral("#CMD:Seleziona"));
        EXPECT_TRUE(Attendi([&] { return !aperta || !aperta->isVisible(); }));
        EXPECT_EQ(Dato("Filtro"), caso.filtro);
        EXPECT_EQ(Dato("FiltroDettaglio"), caso.dettaglio);
        // Running the stored detail query gives back the chosen name.
        EXPECT_EQ(Righe(Dato("FiltroDettaglio")), caso.nome);
        // These two dialogs leave TutteChiavi alone.
        EXPECT_EQ(Dato("TutteChiavi"), "prima");
        // The values are reset so the next case starts as SetUp left them.
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral("True"));
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("FiltroDettaglio"), QString());
    }
}

TEST_F(FiltriRegistro, AnEmptyListOrAClosedDialogStoresNothing)
{
    // With empty tables, Seleziona on no row and a plain close must both store nothing.
    for (const char* nome : {"frmIndirizziF4", "frmClassificazioniF4"}) {
        for (const bool chiudi : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 chiudi %2").arg(nome).arg(chiudi).toStdString());
            auto* finestra = Apri(nome);
            QPointer<QWidget> aperta(finestra);
            if (chiudi)
                finestra->close();
            else
                finestra->qoExplorerBar1->HTMLMenu()->setTitle(QStringLiteral("#CMD:Seleziona"));
            Scorri();
            EXPECT_EQ(Dato("Filtro"), "True");
            EXPECT_EQ(Dato("FiltroDettaglio"), "");
            // A dialog that has not deleted itself is deleted here, before the next one is made by
            // the same name.
            if (aperta)
                delete aperta.data();
        }
    }
    // Esc on the key dialog is a close as well.
    Inserisci("Chiavi", {"Descrizione"}, {"k1"});
    auto* chiavi = Apri<frmChiaviRicercaF4>("frmChiaviRicercaF4");
    chiavi->lswChiavi->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QPointer<QWidget> aperta(chiavi);
    // reject is the slot Esc calls in a dialog. A key ticked without OK must not reach the session
    // values.
    chiavi->reject();
    Scorri();
    EXPECT_TRUE(!aperta || !aperta->isVisible());
    EXPECT_EQ(Dato("Filtro"), "True");
    EXPECT_EQ(Dato("TutteChiavi"), "prima");
}

TEST_F(FiltriRegistro, KeyFiltersSelectTheEntriesThatCarryAllOrAnyOfTheTickedKeys)
{
    ChiaviECollegamenti();
    const struct
    {
        std::vector<int> chiavi;
        bool tutte;
        const char* filtro;
        const char* entrate;
    } casi[] = {
        {{3, 7}, true,
            " Protocollo.ID IN (SELECT IDProtocollo FROM ChiaviLink WHERE IDChiave IN (3, 7) GROUP BY IDProtocollo "
            "HAVING Count(DISTINCT IDChiave) = 2)",
            "15;40"},
        {{3, 7}, false, " Protocollo.ID IN (SELECT IDProtocollo FROM ChiaviLink WHERE IDChiave IN (3, 7))", "15;20;30;40"},
        {{8}, true, nullptr, ""},
        {{7}, true, nullptr, "15;30;40"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(QStringLiteral("%1 chiavi, tutte %2").arg(caso.chiavi.size()).arg(caso.tutte).toStdString());
        ConfermaChiavi(caso.chiavi, caso.tutte);
        if (caso.filtro) {
            EXPECT_EQ(Dato("Filtro"), caso.filtro);
        }
        EXPECT_EQ(Entrate(Dato("Filtro")), caso.entrate);
        // TutteChiavi is stored as a boolean, not as text.
        EXPECT_EQ(mDittaInLinea::colDatiGlobali().Item(QStringLiteral("TutteChiavi")), QVariant(caso.tutte));
        QStringList nomi;
        for (const int chiave : caso.chiavi)
            nomi << QStringLiteral("k%1").arg(chiave);
        // The detail query lists the descriptions of the ticked keys in ID order.
        EXPECT_EQ(Righe(Dato("FiltroDettaglio") + QStringLiteral(" ORDER BY ID")), nomi.join(u';'));
        if (caso.tutte) {
            // The entries-by-key query written into the archive, read at once through the open
            // connection, gives the same entries.
            QString condizione;
            for (const int chiave : caso.chiavi)
                condizione += QStringLiteral(" AND NOT IsNull([%1])").arg(chiave);
            EXPECT_EQ(Righe("SELECT IDProtocollo FROM ChiaviPivot WHERE NOT IsNull(IDProtocollo)" + condizione
                            + " ORDER BY IDProtocollo"),
                caso.entrate);
        }
    }
    // The last case ticked only key 7, and its detail query is what remains.
    EXPECT_EQ(Dato("FiltroDettaglio"), "SELECT Descrizione FROM Chiavi WHERE ID IN (7)");

    // Nothing ticked keeps every entry; the option is still stored.
    for (const bool tutte : {true, false}) {
        // The option is stored even when no key is ticked; the filter falls back to "True" and the
        // detail to empty.
        ConfermaChiavi({}, tutte);
        EXPECT_EQ(Dato("Filtro"), "True");
        EXPECT_EQ(Dato("FiltroDettaglio"), "");
        EXPECT_EQ(mDittaInLinea::colDatiGlobali().Item(QStringLiteral("TutteChiavi")), QVariant(tutte));
    }
}

TEST_F(FiltriRegistro, KeyConditionsStayValidWhateverTheNumberOfEntriesThatCarryTheKeys)
{
    ChiaviECollegamenti();
    {
        // The 2000 inserts run in one transaction, which Conferma commits.
        qoGestioneTabelle::GuardiaTransazione transazione(QStringLiteral("dbProtocollo"));
        for (int voce = 1000; voce < 3000; ++voce) {
            Archivio().execute(QStringLiteral("INSERT INTO Protocollo (ID, IDConfigurazione, IDIndirizzo, IDClassificazione, "
                                              "Numero) VALUES (?, 1, 0, 0, ?)"),
                {voce, voce});
            // Even entries from 1000 to 2998 carry keys 3 and 7 and odd ones only 3. "All" thus
            // finds 1000 of them plus 15 and 40, 1002 in all. "Any" finds all 2000 plus 15, 20, 30
            // and 40, 2004 in all.
            for (const int chiave : {3, 7})
                if (voce % 2 == 0 || chiave == 3)
                    Archivio().execute(
                        QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (?, ?)"), {chiave, voce});
        }
        transazione.Conferma();
    }
    for (const auto& [tutte, attese] : {std::pair{true, "1002"}, std::pair{false, "2004"}}) {
        ConfermaChiavi({3, 7}, tutte);
        EXPECT_EQ(Righe("SELECT Count(*) FROM Protocollo WHERE (" + Dato("Filtro") + ")"), attese);
    }
}

TEST_F(FiltriRegistro, TheKeyOptionsExcludeEachOtherAndEveryOpeningStartsAfresh)
{
    ChiaviECollegamenti();
    auto* finestra = Apri<frmChiaviRicercaF4>("frmChiaviRicercaF4");
    ASSERT_EQ(finestra->lswChiavi->topLevelItemCount(), 8);
    EXPECT_EQ(finestra->lswChiavi->headerItem()->text(1), "Descrizione");
    EXPECT_EQ(finestra->lswChiavi->topLevelItem(2)->text(1), "k3");
    QCheckBox* tutte = finestra->chkTutte;
    QCheckBox* una = finestra->chkUna;
    const struct
    {
        QCheckBox* clic;
        bool tutte, una;
    } passi[] = {{una, false, true}, {una, true, false}, {tutte, false, true}, {tutte, true, false}};
    EXPECT_TRUE(tutte->isChecked());
    EXPECT_FALSE(una->isChecked());
    for (const auto& passo : passi) {
        passo.clic->click();
        EXPECT_EQ(tutte->isChecked(), passo.tutte);
        EXPECT_EQ(una->isChecked(), passo.una);
    }
    // A ticked key and a changed option, then a close without OK: the next opening must show the
    // defaults again.
    finestra->lswChiavi->topLevelItem(0)->setCheckState(0, Qt::Checked);
    una->click();
    finestra->close();
    Scorri();

    finestra = Apri<frmChiaviRicercaF4>("frmChiaviRicercaF4");
    EXPECT_TRUE(finestra->chkTutte->isChecked());
    EXPECT_FALSE(finestra->chkUna->isChecked());
    for (int i = 0; i < finestra->lswChiavi->topLevelItemCount(); ++i)
        EXPECT_EQ(finestra->lswChiavi->topLevelItem(i)->checkState(0), Qt::Unchecked);
}

TEST_F(FiltriRegistro, TheKeyFilterNeedsTheRegistersModifyRightWhenAccountsAreInUse)
{
    ChiaviECollegamenti();
    QWidget registro; // the register window that opens the dialog
    // The register window is loaded and accounts are forced to be in use, so the dialog checks the
    // user's rights.
    finestre::Carica(&registro);
    finestre::ImpostaAccountInUso([] { return true; });
    for (const bool modifica : {true, false}) {
        SCOPED_TRACE(modifica);
        // The two rights strings differ only in their third character, which decides whether OK is
        // allowed.
        qoGestioneAccessoMenu::cDirittiOpzione = modifica ? QStringLiteral("11111111") : QStringLiteral("11011111");
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral("True"));
        qoSistema::RisposteMessaggio messaggi;
        ConfermaChiavi({3}, true);
        if (modifica) {
            EXPECT_TRUE(messaggi.mostrati().isEmpty());
            // Key 3 alone selects 15, 20 and 40.
            EXPECT_EQ(Entrate(Dato("Filtro")), "15;20;40");
        } else {
            ASSERT_EQ(messaggi.mostrati().size(), 1);
            EXPECT_EQ(messaggi.mostrati()[0].testo,
                "Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !");
            // On refusal the message is shown once and the filter stays as it was.
            EXPECT_EQ(Dato("Filtro"), "True");
        }
    }
    // Clearing the callback stops later tests from seeing accounts in use.
    finestre::ImpostaAccountInUso({});
}

TEST_F(FiltriRegistro, TheSubjectFilterOpensWithTheKeyboardInItsBoxAndEnterConfirms)
{
    Inserisci("Protocollo", {"IDConfigurazione", "IDIndirizzo", "IDClassificazione", "Numero", "Oggetto"},
        {1, 0, 0, 1, QStringLiteral("Fattura luce")});
    const struct
    {
        const char* digitato;
        const char* filtro;
        const char* dettaglio;
    } casi[] = {{"Fattura", " Instr(Oggetto,'Fattura')", "Fattura"}, {"", "True", ""}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.digitato);
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral("True"));
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("FiltroDettaglio"), QString());
        auto* finestra = dynamic_cast<frmOggettoFiltro*>(MainModulo::CreaFinestra(QStringLiteral("frmOggettoFiltro")));
        ASSERT_NE(finestra, nullptr);
        // Shown as modal and active, the window must place the keyboard focus in txtOggetto.
        finestra->setWindowModality(Qt::ApplicationModal);
        finestra->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra));
        EXPECT_EQ(QApplication::focusWidget(), finestra->txtOggetto);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(caso.digitato));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(finestra->isVisible());
        EXPECT_EQ(Dato("Filtro"), caso.filtro);
        EXPECT_EQ(Dato("FiltroDettaglio"), caso.dettaglio);
        delete finestra;
    }
}

TEST_F(FiltriRegistro, TheSubjectFilterIsOneLiteralOfAtMostTwentyCharacters)
{
    const QChar nul(0);
    // The subjects hold a quote, bracket, brace and percent characters, a NUL and a tab, which the
    // literal must carry exactly as they are.
    const QString oggetti[] = {"Fattura l'IVA", "Avviso [a]{b}% scadenza", QString("Nota") + nul + "finale",
        "Nota\tfinale"};
    for (int numero = 1; numero <= 4; ++numero)
        Inserisci("Protocollo", {"IDConfigurazione", "IDIndirizzo", "IDClassificazione", "Numero", "Oggetto"},
            {1, 0, 0, numero, oggetti[numero - 1]});
    // Typed, or pasted with characters no key gives: each is itself in the literal, and the list
    // holds exactly the subjects that contain it.
    const struct
    {
        QString testo;
        QString filtro;
        const char* numeri;
    } casi[] = {
        {"l'IVA", " Instr(Oggetto,'l''IVA')", "1"},
        {"[a]{b}%", " Instr(Oggetto,'[a]{b}%')", "2"},
        {QString("a") + nul + "F", QString(" Instr(Oggetto,'a") + nul + "F')", "3"},
        {QString(nul) + "'", QString(" Instr(Oggetto,'") + nul + "''')", ""},
        {"\tF", " Instr(Oggetto,'\tF')", "4"},
        {"\x01", " Instr(Oggetto,'\x01')", ""},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.testo.toStdString());
        auto* finestra = dynamic_cast<frmOggettoFiltro*>(MainModulo::CreaFinestra(QStringLiteral("frmOggettoFiltro")));
        ASSERT_NE(finestra, nullptr);
        finestra->show();
        // insert bypasses the keyboard, so characters no key gives reach the box.
        finestra->txtOggetto->insert(caso.testo);
        finestra->QOButton1->cmdButton(QOButton::kOK)->click();
        EXPECT_FALSE(finestra->isVisible());
        EXPECT_EQ(Dato("Filtro"), caso.filtro);
        EXPECT_EQ(Dato("FiltroDettaglio"), caso.testo);
        EXPECT_EQ(Righe("SELECT Numero FROM Protocollo WHERE (" + Dato("Filtro") + ")"), caso.numeri);
        delete finestra;
    }

    // What cannot be typed, and the ways out that store nothing.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral("True"));
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("FiltroDettaglio"), QString());
    // 0 presses OK on an empty box, 1 types and then presses Annulla, and 27 types and then
    // presses Esc.
    for (const int uscita : {0, 1, 27}) {
        SCOPED_TRACE(uscita);
        auto* finestra = dynamic_cast<frmOggettoFiltro*>(MainModulo::CreaFinestra(QStringLiteral("frmOggettoFiltro")));
        finestra->show();
        // The button strip shows Annulla and hides Applica.
        EXPECT_TRUE(finestra->QOButton1->cmdButton(QOButton::kAnnulla)->isVisibleTo(finestra));
        EXPECT_FALSE(finestra->QOButton1->cmdButton(QOButton::kApplica)->isVisibleTo(finestra));
        if (uscita == 0) {
            finestra->QOButton1->cmdButton(QOButton::kOK)->click(); // empty
        } else {
            QTest::keyClicks(finestra->txtOggetto, QString(21, u'x'));
            // The box stops at 20 characters, so the twenty-first x is dropped.
            EXPECT_EQ(finestra->txtOggetto->text(), QString(20, u'x'));
            if (uscita == 1)
                finestra->QOButton1->cmdButton(QOButton::kAnnulla)->click();
            else
                QTest::keyClick(finestra->txtOggetto, Qt::Key_Escape);
        }
        EXPECT_FALSE(finestra->isVisible());
        EXPECT_EQ(Dato("Filtro"), "True");
        EXPECT_EQ(Dato("FiltroDettaglio"), "");
        delete finestra;
    }
}
