// The register window: its two layouts, its registration, its set-up and the small handlers of
// the entry card.
#include "protocollo_fixture.h"

#include "framework/controlli.h"
#include "register/registra.h"
#include "shell/mainmodulo.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QTableView>
#include <QTest>

namespace {

class ProtocolloFinestra : public ProtocolloDiProva
{
protected:
    // The controls of the layout, without the task panel's own and the parts of composite widgets.
    static QList<QWidget*> Nostri(const frmProtocollo& f)
    {
        // Name prefixes of the window's own controls; anything else, and anything inside the task
        // panel, is left out.
        static const QStringList prefissi{"txt", "chk", "etc", "lbl", "pct", "cor", "grd", "dbg"};
        QList<QWidget*> nostri;
        for (QWidget* w : f.findChildren<QWidget*>()) {
            const QString nome = w->objectName();
            if (!f.qoExplorerBar1->isAncestorOf(w) &&
                std::any_of(prefissi.begin(), prefissi.end(), [&](const QString& p) { return nome.startsWith(p); }))
                nostri << w;
        }
        return nostri;
    }
    // Every control as "name(index) class in parent(index)".
    static QStringList Controlli(const frmProtocollo& f)
    {
        // Sorted so the two layouts compare equal whatever order their controls were created in.
        QStringList voci;
        for (const QWidget* w : Nostri(f))
            voci << Nome(w) + QLatin1Char(' ') + QLatin1String(w->metaObject()->className()) + QStringLiteral(" in ") +
                        (w->parentWidget() == &f ? QStringLiteral("window") : Nome(w->parentWidget()));
        voci.sort();
        return voci;
    }
    static QString Nome(const QWidget* w)
    {
        // An "index" property marks an element of a control array, written as e.g. "etcLabel(12)".
        const QVariant indice = w->property("index");
        return indice.isValid() ? QStringLiteral("%1(%2)").arg(w->objectName()).arg(indice.toInt()) : w->objectName();
    }
    static QString Didascalia(const QWidget* w)
    {
        // Only labels, check boxes and group boxes have a caption here; any other control gives an
        // empty one, so it can never count as differing.
        if (auto* etichetta = qobject_cast<const QLabel*>(w))
            return etichetta->text();
        if (auto* spunta = qobject_cast<const QCheckBox*>(w))
            return spunta->text();
        if (auto* cornice = qobject_cast<const QGroupBox*>(w))
            return cornice->title();
        return {};
    }
};

} // namespace

TEST_F(ProtocolloFinestra, BothLayoutsHaveTheSameControlsAndDifferOnlyInTheListedCaptionsAndFonts)
{
    frmProtocollo& piena = Apri(false);
    QPointer<frmProtocollo> piccola = frmProtocollo::Crea(true);
    // The small layout is built directly, so the test waits for its task panel to finish setting
    // up before reading it.
    ASSERT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*piccola->qoExplorerBar1); }));
    EXPECT_EQ(piena.objectName(), "frmProtocollo");
    EXPECT_EQ(piccola->objectName(), "frmProtocollo800");
    // The large layout is 863 x 518, fitted to the 800 x 600 test screen with its frame.
    EXPECT_EQ(piena.size(), QSize(788, 518));
    EXPECT_EQ(piccola->size(), QSize(783, 518));
    EXPECT_EQ(piena.windowTitle(), "Archivio protocollo: Archivio di prova");
    EXPECT_EQ(piccola->windowTitle(), "Archivio protocollo: Archivio di prova");

    const QStringList controlli = Controlli(piena);
    EXPECT_EQ(Controlli(*piccola), controlli);

    QSet<QString> didascalie, caratteri;
    for (QWidget* w : Nostri(piena)) {
        const QVariant indice = w->property("index");
        QWidget* altro = nullptr;
        // Controls are paired by name and index; if several match, the last one wins, and a
        // control with no match is skipped.
        for (QWidget* candidato : piccola->findChildren<QWidget*>(w->objectName())) {
            if (candidato->property("index") == indice)
                altro = candidato;
        }
        if (!altro)
            continue;
        if (Didascalia(w) != Didascalia(altro))
            didascalie << Nome(w);
        if (w->font() != altro->font())
            caratteri << Nome(w);
    }
    EXPECT_EQ(didascalie, (QSet<QString>{"etcLabel(0)", "etcDuplicato", "etcLabel(67)"}));
    EXPECT_EQ(caratteri, (QSet<QString>{"etcLabel(67)", "etcProtocollo", "chkRiservato", "etcLabel(6)", "etcLabel(16)",
                                        "txtChiave", "txtNominativo", "etcLabel(10)", "etcLabel(11)", "txtNomeFile",
                                        "etcLabel(9)", "etcLabel(80)"}));
    EXPECT_EQ(piena.Controllo<QLabel>("etcDuplicato")->text(), "Sigla  duplicato");
    EXPECT_EQ(piccola->Controllo<QLabel>("etcDuplicato")->text(), "Numero duplicato");
    // The small window is not owned by the fixture, so the test deletes it itself.
    delete piccola;
}

TEST_F(ProtocolloFinestra, RegistersBothLayoutsByName)
{
    // Starts from an empty registry so only what Registra adds is found, and clears it again at
    // the end for later tests.
    MainModulo::AzzeraFinestre();
    registro::Registra();
    for (const char* nome : {"frmProtocollo", "frmProtocollo800"}) {
        SCOPED_TRACE(nome);
        ASSERT_TRUE(MainModulo::FinestraRegistrata(QLatin1String(nome)));
        QPointer<QWidget> finestra = MainModulo::CreaFinestra(QLatin1String(nome));
        ASSERT_TRUE(finestra);
        EXPECT_EQ(finestra->objectName(), QLatin1String(nome));
        EXPECT_TRUE(Attendi([&] {
            auto* f = qobject_cast<frmProtocollo*>(finestra.data());
            return f && ProvaExplorerBar::SetupConcluso(*f->qoExplorerBar1);
        }));
        // Each window is deleted once its setup is done, before the next name is tried.
        delete finestra;
    }
    MainModulo::AzzeraFinestre();
}

TEST_F(ProtocolloFinestra, LoadResetsTheRegisterFilterAndTellsWhetherReservedSubjectsAreHidden)
{
    // Runs once with no password and once with one, each time starting from a filter left by an
    // earlier session.
    for (const char* password : {"", "segreta"}) {
        SCOPED_TRACE(password);
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral(" Entrata"));
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("FiltroDettaglio"), QStringLiteral("x"));
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QString::fromLatin1(password));
        Apri();
        const mDittaInLinea::DatiGlobali& dati = mDittaInLinea::colDatiGlobali();
        EXPECT_EQ(dati.Item(QStringLiteral("Filtro")).toString(), "True");
        EXPECT_EQ(dati.Item(QStringLiteral("FiltroDettaglio")).toString(), "");
        // The list's first view builds the detail block anew: an empty archive gives no subject.
        EXPECT_FALSE(dati.Item(QStringLiteral("HTMLDettaglio")).toString().contains("Oggetto"));
        // "ProtocolloVisibile" is "Protocollo" only when the password is empty.
        EXPECT_EQ(dati.Item(QStringLiteral("ProtocolloVisibile")).toString() == "Protocollo", *password == '\0');
        EXPECT_EQ(qoSistema::Percorso(10), qoSistema::Percorso(5) + "Allegati/");
        EXPECT_TRUE(QDir(qoSistema::Percorso(10)).exists());
        // Deleted so the next pass opens a new window.
        delete m_finestra;
    }
}

TEST_F(ProtocolloFinestra, TheFirstFocusIsTheFirstFieldAsTheCardReads)
{
    const int nId = Inserisci({4, QString(), true, false, QStringLiteral(".pdf")});
    frmProtocollo& f = Apri();
    // An empty file named after the entry number in the attachments folder is enough for the
    // document to count as present.
    QFile documento(qoSistema::Percorso(10) + "4");
    ASSERT_TRUE(documento.open(QIODevice::WriteOnly));
    documento.close();
    f.qoExplorerBar1->AggiungiScheda();
    EXPECT_EQ(f.focusWidget(), f.Controllo<QWidget>("txtNumero"));
    // The register-number label is hidden on a new card.
    EXPECT_FALSE(f.Controllo<QLabel>("etcProtocollo")->isVisibleTo(&f));
    Chiudi(f);
    ASSERT_TRUE(ApriScheda(f, nId));
    EXPECT_TRUE(ProvaProtocollo::DocumentoPresente(f));
    // The number and its mark are shown, not changed, on a stored entry: the date comes first.
    EXPECT_EQ(f.focusWidget(), f.Controllo<QWidget>("txtData"));
}

TEST_F(ProtocolloFinestra, TabGoesThroughTheEntrysFieldsAsTheyLieOnTheCard)
{
    // The control Tab reaches from `w`, as the window's focus chain gives it.
    const auto dopoTab = [](QWidget* w) -> QWidget* {
        // Follows the focus chain, skipping controls that take no Tab focus, are hidden or are
        // disabled; gives nullptr when the chain leads back to `w`.
        for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
            if ((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(w->window()) && n->isEnabled())
                return n;
        return nullptr;
    };
    // Row by row, each from the left.
    const char* const campi[] = {"txtNumero",  "txtDuplicato", "txtData",    "chkEntrata",         "chkUscita",
                                 "txtMittente", "txtDataDoc",  "chkRiservato", "txtOggetto", "txtClassificazione",
                                 "txtNote"};
    frmProtocollo& f = Apri();
    f.show();
    f.qoExplorerBar1->AggiungiScheda();
    // Checks each pair of neighbours: the last field has no successor in the list.
    for (std::size_t i = 0; i + 1 < std::size(campi); ++i) {
        SCOPED_TRACE(campi[i]);
        const QWidget* dopo = dopoTab(f.Controllo<QWidget>(campi[i]));
        EXPECT_EQ(dopo ? dopo->objectName() : QString(), campi[i + 1]);
    }
    // A subject typed after Tab from the document date and the reserved mark lands in the subject.
    auto* dataDoc = f.Controllo<QLineEdit>("txtDataDoc");
    dataDoc->setFocus();
    QTest::keyClick(dataDoc, Qt::Key_Tab);
    // Two Tabs from the document date pass the reserved box and reach the subject.
    QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(f.focusWidget(), "Avviso di gara");
    EXPECT_EQ(controlli::Testo(f.Controllo<QWidget>("txtOggetto")), "Avviso di gara");
    // The typed text has spaces, which would toggle a focused check box; both boxes left unticked
    // show the text went only into the subject.
    EXPECT_FALSE(f.Controllo<QCheckBox>("chkRiservato")->isChecked());
    EXPECT_FALSE(f.Controllo<QCheckBox>("chkUscita")->isChecked());
}

TEST_F(ProtocolloFinestra, TheSubjectsPickListLabelStaysHiddenUnderTheSubject)
{
    frmProtocollo& f = Apri();
    f.show();
    f.qoExplorerBar1->AggiungiScheda();
    auto* etichetta = f.Controllo<QLabel>("etcLabel", 12);
    // Setting the text and showing the label makes sure it is drawn; the subject field must still
    // cover its centre.
    etichetta->setText(QStringLiteral("2")); // what the pick-list leaves there
    etichetta->show();
    QWidget* cornice = etichetta->parentWidget();
    // childAt returns the topmost child at that point, so it must lie within the subject field for
    // the label to stay hidden.
    const QWidget* sopra = cornice->childAt(etichetta->geometry().center());
    ASSERT_NE(sopra, nullptr);
    EXPECT_TRUE(f.Controllo<QWidget>("txtOggetto")->isAncestorOf(sopra)) << sopra->objectName().toStdString();
}

TEST_F(ProtocolloFinestra, SearchKeysCanBeAddedOnlyToASavedEntry)
{
    frmProtocollo& f = Apri();
    qoExplorerBar& barra = *f.qoExplorerBar1;
    barra.AggiungiScheda();
    // Card 1 is refused on an unsaved entry: the card stays 0 and one warning (code 48) is shown.
    barra.setSchedaInput(1);
    EXPECT_EQ(barra.SchedaInput(), 0);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Operazione non consentita in questo contesto!");
    EXPECT_EQ(risposte.mostrati().at(0).titolo, "Avvertimento");
    EXPECT_EQ(risposte.mostrati().at(0).codice, 48);
    // Cards 2 and 3 are allowed and add no message.
    for (const std::uint8_t scheda : {2, 3}) {
        barra.setSchedaInput(scheda);
        EXPECT_EQ(barra.SchedaInput(), scheda);
    }
    EXPECT_EQ(risposte.mostrati().size(), 1);
}

TEST_F(ProtocolloFinestra, EntrataAndUscitaExcludeEachOtherAndASentDocumentTakesTheRegistrationDate)
{
    const int nId = Inserisci({1});
    frmProtocollo& f = Apri();
    f.show();
    f.qoExplorerBar1->AggiungiScheda();
    auto* entrata = f.Controllo<QCheckBox>("chkEntrata");
    auto* uscita = f.Controllo<QCheckBox>("chkUscita");
    auto* dataDoc = f.Controllo<QLineEdit>("txtDataDoc");
    EXPECT_TRUE(entrata->isChecked());
    EXPECT_FALSE(uscita->isChecked());

    // Entrata ticked: entering the document date changes nothing.
    dataDoc->setFocus();
    // Processing events delivers the focus-in that would copy the date.
    QCoreApplication::processEvents();
    EXPECT_EQ(dataDoc->text(), "");
    // Focus is moved away so the next setFocus on the document date is a new focus-in.
    f.Controllo<QLineEdit>("txtData")->setFocus();

    entrata->click();
    EXPECT_FALSE(entrata->isChecked());
    EXPECT_TRUE(uscita->isChecked());
    dataDoc->setFocus();
    QCoreApplication::processEvents();
    // With Uscita ticked, entering the document date copies the registration date into it.
    EXPECT_EQ(dataDoc->text(), Testo(f, "txtData"));
    uscita->click();
    EXPECT_TRUE(entrata->isChecked());
    EXPECT_FALSE(uscita->isChecked());

    // On a loaded entry nothing is copied.
    Chiudi(f);
    // This entry is not Entrata; it is opened as nId + 1, which assumes the Ids are consecutive.
    Inserisci({2, QString(), false});
    ASSERT_TRUE(ApriScheda(f, nId + 1));
    dataDoc->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dataDoc->text(), "");
}

TEST_F(ProtocolloFinestra, F12ActsOnlyOnCard0OfASavedEntryWithItsDocument)
{
    const int conDocumento = Inserisci({1, QString(), true, false, QStringLiteral(".pdf")});
    const int senza = Inserisci({2});
    frmProtocollo& f = Apri();
    // The document file of entry 1, without which F12 stays off even on its card.
    QFile documento(qoSistema::Percorso(10) + "1");
    ASSERT_TRUE(documento.open(QIODevice::WriteOnly));
    documento.close();
    EXPECT_FALSE(f.F12Attivo()); // the list
    ASSERT_TRUE(ApriScheda(f, conDocumento));
    EXPECT_TRUE(f.F12Attivo());
    f.qoExplorerBar1->setSchedaInput(1);
    EXPECT_FALSE(f.F12Attivo());
    Chiudi(f);
    ASSERT_TRUE(ApriScheda(f, senza));
    EXPECT_FALSE(f.F12Attivo());
    Chiudi(f);
    ASSERT_TRUE(ApriScheda(f, conDocumento));
    Chiudi(f);
    // A new card right after a documented entry must not keep F12 on.
    f.qoExplorerBar1->AggiungiScheda(); // right after an entry with a document
    EXPECT_FALSE(f.F12Attivo());
}

TEST_F(ProtocolloFinestra, TabLeavesTheListForTheSearchTheOrdersTheFiltersAndChiudiWhileTheArrowsMoveInIt)
{
    for (long numero = 1; numero <= 5; ++numero)
        Inserisci({numero});
    frmProtocollo& f = Apri();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* elenco = f.Controllo<QTableView>("dbgElenco");
    elenco->setFocus();
    const int riga = elenco->currentIndex().row();
    // The current row must be at least 1 so the Up arrow has a row to move to.
    ASSERT_GE(riga, 1);
    QTest::keyClick(elenco, Qt::Key_Up);
    EXPECT_EQ(elenco->currentIndex().row(), riga - 1);

    // Tab goes round the window and back to the list, the list's row left where it was; the order
    // options take one stop, the chosen one, as option buttons do.
    QStringList raggiunti;
    // At most 60 presses, so a focus chain that never returns to the list ends the loop instead of
    // hanging.
    for (int volte = 0; volte < 60; ++volte) {
        // Released where the press took the focus, as on a keyboard.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (QApplication::focusWidget() == elenco)
            break;
        raggiunti << Nome(QApplication::focusWidget());
    }
    EXPECT_EQ(QApplication::focusWidget(), elenco) << raggiunti.join(u' ').toStdString();
    EXPECT_EQ(elenco->currentIndex().row(), riga - 1);
    // Stops that must be passed on the way round; the list of stops reached is printed if one is
    // missing.
    for (const char* atteso : {"txtRicerca", "chkFiltro", "opz1", "mnuFiltroOggetto", "mnuFiltroRiservati", "mnuFiltroTutti",
                               "cmdButton(1)"})
        EXPECT_TRUE(raggiunti.contains(QLatin1String(atteso))) << atteso << " in " << raggiunti.join(u' ').toStdString();

    // Shift+Tab leaves it the other way.
    QTest::keyClick(elenco, Qt::Key_Backtab, Qt::ShiftModifier);
    // Shift+Tab also leaves the list without moving its current row.
    EXPECT_NE(QApplication::focusWidget(), elenco);
    EXPECT_EQ(elenco->currentIndex().row(), riga - 1);
}
