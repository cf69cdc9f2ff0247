// The register print window: its options, its checks, the entries its options choose and the
// query they become.
#include "stampa_fixture.h"

#include "core/servizishell.h"
#include "framework/controlli.h"
#include "register/registra.h"
#include "register/selezionestampa.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using registro::OpzioniStampa;

namespace {

// The ticks of the eight boxes as "1" and "0": Data Numero Nome categoria Tutti Entrata Uscita Note.
QString Spunte(const frmStampaProtocollo& f)
{
    // Builds the string in the order of the list, so each position stands for one box: "00001000"
    // means only "Tutti" is ticked.
    QString spunte;
    for (const QCheckBox* box : {f.chkData, f.chkNumero, f.chkNome, f.chkcategoria, f.chkTutti, f.chkEntrata,
                                 f.chkUscita, f.chkNote})
        spunte += box->isChecked() ? u'1' : u'0';
    return spunte;
}

// Which boxes take a value, as "1" and "0": DataDal DataAl Dal Al Nome Categoria.
QString Abilitate(const frmStampaProtocollo& f)
{
    // Reads whether each box is enabled, not whether it holds text, in the order of the list:
    // "110000" means only the two date boxes take a value.
    QString abilitate;
    for (const QLineEdit* box : {f.txtDataDal, f.txtDataAl, f.txtDal, f.txtAl, f.txtNome, f.txtCategoria})
        abilitate += box->isEnabled() ? u'1' : u'0';
    return abilitate;
}

} // namespace

using StampaProtocollo = ProvaStampa;

TEST_F(StampaProtocollo, RegisteredByNameItOpensOnItsCardWithTheDirectionReset)
{
    MainModulo::AzzeraFinestre();
    registro::Registra();
    QPointer<QWidget> finestra = MainModulo::CreaFinestra(QStringLiteral("frmStampaProtocollo"));
    // qobject_cast gives null when the window created under the name is of another class, so the
    // ASSERT below stops the test before any use of m_stampa.
    m_stampa = qobject_cast<frmStampaProtocollo*>(finestra.data());
    ASSERT_TRUE(m_stampa);
    m_stampa->show();
    // ASSERT rather than EXPECT, because the checks below read a card that only exists once the
    // bar's setup has concluded.
    ASSERT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*m_stampa->qoExplorerBar1); }));
    EXPECT_EQ(m_stampa->windowTitle(), "Stampa Protocollo");
    EXPECT_EQ(m_stampa->qoExplorerBar1->Visualizza(), 2);
    EXPECT_EQ(m_stampa->qoExplorerBar1->ButtonOK()->text(), "&Stampa");
    EXPECT_EQ(m_stampa->chkNote->text(), "Inserisci  Categoria e Note (stampa in orizzontale)");
    // On opening only "Tutti" is ticked, so every box that takes a value starts disabled, as the
    // next check shows.
    EXPECT_EQ(Spunte(*m_stampa), "00001000");
    EXPECT_EQ(Abilitate(*m_stampa), "000000");
    MainModulo::AzzeraFinestre();
}

TEST_F(StampaProtocollo, EachOptionGovernsItsBoxesAndTheExclusiveOnesUntickEachOther)
{
    frmStampaProtocollo& f = ApriStampa();
    // Each step changes one box and then checks all eight ticks and all six boxes that take a
    // value.
    const struct
    {
        const char* nome;
        QCheckBox* frmStampaProtocollo::*box;
        bool spunta;
        const char* spunte;
        const char* abilitate;
    } passi[] = {
        {"dates", &frmStampaProtocollo::chkData, true, "10001000", "110000"},
        {"numbers untick dates", &frmStampaProtocollo::chkNumero, true, "01001000", "001100"},
        {"dates untick numbers", &frmStampaProtocollo::chkData, true, "10001000", "110000"},
        {"dates off", &frmStampaProtocollo::chkData, false, "00001000", "000000"},
        {"correspondent", &frmStampaProtocollo::chkNome, true, "00101000", "000010"},
        {"category", &frmStampaProtocollo::chkcategoria, true, "00111000", "000011"},
        {"correspondent off", &frmStampaProtocollo::chkNome, false, "00011000", "000001"},
        {"incoming", &frmStampaProtocollo::chkEntrata, true, "00010100", "000001"},
        {"outgoing", &frmStampaProtocollo::chkUscita, true, "00010010", "000001"},
        {"all", &frmStampaProtocollo::chkTutti, true, "00011000", "000001"},
        {"none", &frmStampaProtocollo::chkTutti, false, "00010000", "000001"},
        {"landscape", &frmStampaProtocollo::chkNote, true, "00010001", "000001"},
    };
    // The steps are applied in turn and never undone, so each expectation holds only after the
    // steps above it. For example "numbers untick dates" starts from Data ticked, and after it
    // Numero is ticked, Data is not, and only txtDal and txtAl are enabled ("001100").
    for (const auto& passo : passi) {
        SCOPED_TRACE(passo.nome);
        (f.*passo.box)->setChecked(passo.spunta);
        EXPECT_EQ(Spunte(f), passo.spunte);
        EXPECT_EQ(Abilitate(f), passo.abilitate);
    }
    f.chkNumero->setChecked(true);
    // The focus moves to the "from" number box, but Qt gives focus only to a widget of the active
    // window, so the check also passes when the window is not active.
    EXPECT_TRUE(f.txtDal->hasFocus() || !f.isActiveWindow());

    // Showing the card again ticks "Tutti" and unticks the landscape box; the rest stays.
    f.chkUscita->setChecked(true);
    DatiScheda& aDati = f.qoExplorerBar1->aDatis();
    std::int32_t nTipo = 2;
    std::uint8_t nScheda = 0;
    // Calls the card's show handler directly with type 2 and card 0. Numero, ticked above, stays
    // ticked. Uscita, ticked just before, goes because ticking "Tutti" unticks it. The landscape
    // box is unticked, which gives "01011000".
    f.SchedaVisualizza(aDati, nTipo, nScheda);
    EXPECT_EQ(Spunte(f), "01011000");
}

TEST_F(StampaProtocollo, AnEndDateBeforeTheStartIsRefusedAndTheCardStays)
{
    // One entry exists, so the refusal comes from the dates and not from an empty register.
    Registra({1});
    frmStampaProtocollo& f = ApriStampa();
    f.chkData->setChecked(true);
    f.txtDataDal->setText("10/03/2024");
    f.txtDataAl->setText("09/03/2024");
    // Stampa gives an empty path when no file was written, which is how a refused print shows
    // here.
    EXPECT_TRUE(Stampa(qoprint::OutputKind::Export, "rifiutata.csv").isEmpty());
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, "La data inizio non può essere superiore alla data fine!");
    EXPECT_EQ(risposte.mostrati()[0].codice, 16);
    // No request reached the output chooser, so the check runs before any print job starts.
    EXPECT_TRUE(richieste.empty());
    // The card is still the one shown, so the user can correct the dates.
    EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 2);
}

TEST_F(StampaProtocollo, ATypedValueThatIsNoWholeNumberIsRefusedBeforeAnyQuery)
{
    Registra({1});
    frmStampaProtocollo& f = ApriStampa();
    // Each value box paired with the box that enables it; the value is only read while its box is
    // ticked.
    const struct
    {
        QCheckBox* frmStampaProtocollo::*box;
        QLineEdit* frmStampaProtocollo::*casella;
    } campi[] = {
        {&frmStampaProtocollo::chkNumero, &frmStampaProtocollo::txtDal},
        {&frmStampaProtocollo::chkNumero, &frmStampaProtocollo::txtAl},
        {&frmStampaProtocollo::chkNome, &frmStampaProtocollo::txtNome},
        {&frmStampaProtocollo::chkcategoria, &frmStampaProtocollo::txtCategoria},
    };
    for (const auto& campo : campi) {
        // Two kinds of text that are not whole numbers, one with extra words after a number and
        // one with a quote; each must be refused.
        for (const char* testo : {"1 OR 1=1", "1'"}) {
            SCOPED_TRACE(testo);
            (f.*campo.box)->setChecked(true);
            (f.*campo.casella)->setText(QString::fromLatin1(testo));
            // Counting the messages first lets each refusal be checked as adding exactly one
            // message, whatever earlier rounds showed.
            const auto prima = risposte.mostrati().size();
            EXPECT_TRUE(Stampa(qoprint::OutputKind::Export, "rifiutata.csv").isEmpty());
            ASSERT_EQ(risposte.mostrati().size(), prima + 1);
            // Only a fragment of the message is checked, so the same check fits all four boxes.
            EXPECT_TRUE(risposte.mostrati().last().testo.contains("numero intero"))
                << risposte.mostrati().last().testo.toStdString();
            // No output request was ever made, so every refusal happens before the print starts.
            EXPECT_TRUE(richieste.empty());
            (f.*campo.casella)->clear();
            (f.*campo.box)->setChecked(false);
        }
    }
}

TEST_F(StampaProtocollo, F4InANumberBoxOpensTheRegisterPickList)
{
    QStringList aperti;
    // Each pick list name is registered with a recorder that notes the list and the objectName of
    // the box that asked for it, instead of opening a list.
    for (const char* elenco : {"ElencoProtocolliF4", "ElencoIndirizzi", "ElencoClassificazioni"})
        shell::RegistraElenco(QString::fromLatin1(elenco), [&aperti, elenco](QWidget* codice, QWidget*) {
            aperti << QString::fromLatin1(elenco) + u':' + codice->objectName();
        });
    frmStampaProtocollo& f = ApriStampa();
    // Ticking the three options enables the four boxes that take a value; per the step table
    // above, they start disabled.
    f.chkNumero->setChecked(true);
    f.chkNome->setChecked(true);
    f.chkcategoria->setChecked(true);
    for (QLineEdit* casella : {f.txtDal, f.txtAl, f.txtNome, f.txtCategoria})
        QTest::keyClick(casella, Qt::Key_F4);
    shell::AzzeraElenchi();
    // The order follows the key presses. Both number boxes open the register's own list, the
    // correspondent box the address list and the category box the classification list.
    EXPECT_EQ(aperti, (QStringList{"ElencoProtocolliF4:txtDal", "ElencoProtocolliF4:txtAl", "ElencoIndirizzi:txtNome",
                                   "ElencoClassificazioni:txtCategoria"}));
}

TEST_F(StampaProtocollo, TheOptionsBecomeOneQueryWithEveryValueBound)
{
    const QDate dal(2024, 3, 1), al(2024, 3, 5);
    // Builds an OpzioniStampa from its defaults with only the fields the given lambda sets, so
    // each case states just what differs.
    const auto opzioni = [](auto imposta) {
        OpzioniStampa o;
        imposta(o);
        return o;
    };
    const struct
    {
        const char* nome;
        OpzioniStampa opzioni;
        const char* where;
        QVariantList parametri;
    } casi[] = {
        {"nothing", {}, "", {}},
        {"dates unticked", opzioni([&](OpzioniStampa& o) { o.dataDal = dal; o.dataAl = al; }), "", {}},
        {"dates ticked empty", opzioni([](OpzioniStampa& o) { o.lData = true; }), "", {}},
        {"from date", opzioni([&](OpzioniStampa& o) { o.lData = true; o.dataDal = dal; }), " WHERE Data >= ?", {dal}},
        {"to date takes the whole day", opzioni([&](OpzioniStampa& o) { o.lData = true; o.dataAl = al; }),
         " WHERE Data < ?", {al.addDays(1)}},
        {"numbers", opzioni([](OpzioniStampa& o) { o.lNumero = true; o.numeroDal = 10; o.numeroAl = 20; }),
         " WHERE Numero >= ? AND Numero <= ?", {qint64(10), qint64(20)}},
        {"correspondent and category",
         opzioni([](OpzioniStampa& o) { o.lNome = true; o.idIndirizzo = 7; o.lCategoria = true; o.idClassificazione = 9; }),
         " WHERE Protocollo.IDIndirizzo = ? AND IDClassificazione = ?", {qint64(7), qint64(9)}},
        {"correspondent ticked empty", opzioni([](OpzioniStampa& o) { o.lNome = true; }), "", {}},
        {"incoming", opzioni([](OpzioniStampa& o) { o.verso = OpzioniStampa::Verso::Entrata; }),
         " WHERE Entrata = True", {}},
        {"everything", opzioni([&](OpzioniStampa& o) {
             // When several options are set, their conditions join with AND in a fixed order:
             // dates, numbers, correspondent, category, direction. The values are bound in that
             // same order.
             o.lData = true; o.dataDal = dal; o.dataAl = al; o.lNome = true; o.idIndirizzo = 3;
             o.verso = OpzioniStampa::Verso::Uscita;
         }),
         " WHERE Data >= ? AND Data < ? AND Protocollo.IDIndirizzo = ? AND Entrata = False",
         {dal, al.addDays(1), qint64(3)}},
    };
    // The same head is expected for every case; only the WHERE part and its values change, and the
    // ordering is always appended after them.
    const QString select = "SELECT Protocollo.*, IIf(Entrata = True, 'E', 'U') AS Verso, DescrizioneUtente "
                           "FROM Protocollo LEFT JOIN Indirizzi ON Protocollo.IDIndirizzo = Indirizzi.ID";
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const registro::Selezione selezione = registro::SelezioneStampa(caso.opzioni);
        EXPECT_EQ(selezione.sql, select + QLatin1String(caso.where) + " ORDER BY Data, Numero, Duplicato, Protocollo.ID");
        EXPECT_EQ(selezione.parametri, caso.parametri);
        // No digit appears anywhere in the query text, so every date and number reaches the query
        // only through the bound values.
        EXPECT_FALSE(selezione.sql.contains("2024") || selezione.sql.contains(QRegularExpression("\\d")));
    }
}

TEST_F(StampaProtocollo, TheOptionsOnTheCardChooseTheEntriesPrinted)
{
    // Four entries. Entry 9 is incoming, on 4 March, from Rossi. Entry 10 is outgoing, on 5 March,
    // under Fatture. Entry 10 with mark "B" is incoming, on 5 March, and is printed as "10-B".
    // Entry 11 is outgoing, on 6 March, from Rossi, under Fatture.
    const int rossi = Riga("Indirizzi", {"DescrizioneUtente"}, {"Rossi"});
    const int fatture = Riga("Classificazioni", {"Descrizione"}, {"Fatture"});
    Registra({9, QDate(2024, 3, 4), {}, true, rossi});
    Registra({10, QDate(2024, 3, 5), {}, false, 0, fatture});
    Registra({10, QDate(2024, 3, 5), "B", true});
    Registra({11, QDate(2024, 3, 6), {}, false, rossi, fatture});
    frmStampaProtocollo& f = ApriStampa();
    const struct
    {
        const char* nome;
        std::function<void()> imposta;
        QStringList numeri;
    } casi[] = {
        {"no option, both directions", [] {}, {"9", "10", "10-B", "11"}},
        {"end date takes in that day", [&] { f.chkData->setChecked(true); f.txtDataAl->setText("05/03/2024"); },
         {"9", "10", "10-B"}},
        {"start and end date", [&] { f.chkData->setChecked(true); f.txtDataDal->setText("05/03/2024"); f.txtDataAl->setText("05/03/2024"); },
         {"10", "10-B"}},
        {"numbers from 10, every mark", [&] { f.chkNumero->setChecked(true); f.txtDal->setText("10"); }, {"10", "10-B", "11"}},
        {"numbers up to 10", [&] { f.chkNumero->setChecked(true); f.txtAl->setText("10"); }, {"9", "10", "10-B"}},
        {"numbers hide the dates", [&] { f.chkData->setChecked(true); f.txtDataAl->setText("04/03/2024"); f.chkNumero->setChecked(true); },
         {"9", "10", "10-B", "11"}},
        {"correspondent ticked empty", [&] { f.chkNome->setChecked(true); }, {"9", "10", "10-B", "11"}},
        {"correspondent typed unticked", [&] { f.txtNome->setText(QString::number(rossi)); }, {"9", "10", "10-B", "11"}},
        {"correspondent", [&] { f.chkNome->setChecked(true); f.txtNome->setText(QString::number(rossi)); }, {"9", "11"}},
        {"category and outgoing", [&] { f.chkcategoria->setChecked(true); f.txtCategoria->setText(QString::number(fatture)); f.chkUscita->setChecked(true); },
         {"10", "11"}},
        {"incoming", [&] { f.chkEntrata->setChecked(true); }, {"9", "10-B"}},
        {"no direction ticked", [&] { f.chkTutti->setChecked(false); }, {"9", "10", "10-B", "11"}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The card keeps its state between prints, so each case first unticks the options, clears
        // the values and ticks "Tutti". Each case then starts from the same card.
        for (QCheckBox* box : {f.chkData, f.chkNumero, f.chkNome, f.chkcategoria})
            box->setChecked(false);
        for (QLineEdit* casella : {f.txtDataDal, f.txtDataAl, f.txtDal, f.txtAl, f.txtNome, f.txtCategoria})
            casella->clear();
        f.chkTutti->setChecked(true);
        caso.imposta();
        EXPECT_EQ(NumeriStampati(), caso.numeri);
        // A case that chooses entries shows no message; when one does, the first message's text is
        // printed with the failure.
        EXPECT_TRUE(risposte.mostrati().isEmpty()) << risposte.mostrati().value(0).testo.toStdString();
        EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 2) << "the window stays for the next print";
    }
}

TEST_F(StampaProtocollo, TheLabelsBesideTheNumbersShowTheEntriesDatesAsTheWindowsWriteThem)
{
    // The dates are chosen so that day and month read differently, which makes the order shown in
    // the labels visible.
    Registra({10, QDate(2026, 12, 15)});
    Registra({11, QDate(2026, 12, 16)});
    frmStampaProtocollo& f = ApriStampa();
    f.chkNumero->setChecked(true);
    f.txtDal->setText(QStringLiteral("10"));
    f.txtAl->setText(QStringLiteral("11"));
    EXPECT_EQ(NumeriStampati(), (QStringList{"10", "11"}));
    // After the print of numbers 10 to 11, the labels at index 0 and 4 are expected to hold the
    // dates of entries 10 and 11 as day/month/four-digit year.
    const auto etichetta = [&](int indice) { return controlli::Elemento(&f, QStringLiteral("etcLabel"), indice); };
    EXPECT_EQ(controlli::Testo(etichetta(0)), "15/12/2026");
    EXPECT_EQ(controlli::Testo(etichetta(4)), "16/12/2026");
}

TEST_F(StampaProtocollo, NoMatchingEntryIsToldAndNothingPrints)
{
    Registra({1, QDate(2024, 3, 5)});
    frmStampaProtocollo& f = ApriStampa();
    f.chkData->setChecked(true);
    // The only entry is on 5 March, so a start of 6 March chooses none.
    f.txtDataDal->setText("06/03/2024");
    EXPECT_TRUE(Stampa(qoprint::OutputKind::Export, "vuota.csv").isEmpty());
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, "Nessun protocollo da stampare!");
    EXPECT_EQ(risposte.mostrati()[0].codice, 48);
    EXPECT_EQ(risposte.mostrati()[0].titolo, "Stampa Protocollo");
    // With no entry chosen, no print request is made either.
    EXPECT_TRUE(richieste.empty());
}
