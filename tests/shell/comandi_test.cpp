// The command dispatcher: what each key opens or runs, the rights it records, its refusals and the
// routines of the help, the update and the calculator.
#include "prova_comandi.h"
#include "tests/support/percorsi_di_prova.h"

#include "platform/help/helpviewer.h"
#include "shell/barramenu.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {

// Every window key the dispatcher can open, registered as logging windows by the first test.
const QStringList kFinestre{"frmNuovo", "frmApri", "frmElimina", "frmProprieta", "frmConfigurazione",
                            "frmIndirizzi", "frmGestionePassword", "frmProtocollo", "frmProtocollo800",
                            "frmVerificaSequenza", "frmClassificazioni", "frmChiaviDiRicerca",
                            "frmDestinatariInterni", "frmDescrizioniFrequenti", "frmStampaProtocollo",
                            "frmCopiaArchiviQo", "frmWizardBackup", "frmServizioAssistenza", "frmTeleAssistenza",
                            "frmElencoTutorial", "frmAbout"};

const QString kNonDisponibile = QStringLiteral("Opzione non disponibile in questa versione!");
const QString kNonAbilitato =
    QStringLiteral("Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !");

} // namespace

// The fixture puts an archive in line; the refusal test switches it off.
class EseguiOpzione : public ProvaComandi
{
protected:
    void SetUp() override
    {
        ProvaComandi::SetUp();
        m_main->AttivaOpzione(0, true); // an archive in line: its commands enabled
    }
};

TEST_F(EseguiOpzione, EveryKeyOpensItsWindowOrRunsItsRoutineWithTheRightsOfItsItem)
{
    Registra(kFinestre);
    // A distinct rights byte at every position, each with the access bit.
    qoGestioneAccessoMenu::ImpostaFonteDiritti([] {
        // The byte at position p is 0x80 | p; position 7, for example, gives 0x87. The recorded
        // rights then show which position the command read.
        QByteArray diritti(254, '\0');
        for (int posizione = 1; posizione <= 254; ++posizione)
            diritti[posizione - 1] = char(0x80 | posizione);
        return diritti;
    });
    // These hooks log instead of doing their work, so a routine key shows up in `registro` like a
    // window.
    MainModulo::Agganci().EseguiRipristino = [this] { registro << QStringLiteral("EseguiRipristino"); };
    MainModulo::Agganci().LocalizzaArchivi = [this](bool lAvvio) {
        registro << QStringLiteral("LocalizzaArchivi:%1").arg(lAvvio);
    };
    // An empty esito means nothing is logged, and posizione 0 means the rights stay empty. The
    // table shows Protocollo and Protocollo800 sharing position 8, and OpzioneMenu doing nothing.
    const struct {
        const char* chiave;
        const char* esito; // "" nothing
        int posizione;     // of the rights byte, 0 none
    } casi[] = {
        {"OpzioneMenu", "", 0},
        {"Nuovo", "frmNuovo", 1},
        {"Apri", "frmApri", 2},
        {"Elimina", "frmElimina", 4},
        {"Proprieta", "frmProprieta", 5},
        {"Configurazione", "frmConfigurazione", 6},
        {"Indirizzi", "frmIndirizzi", 7},
        {"GestionePassword", "frmGestionePassword", 9},
        {"Protocollo", "frmProtocollo", 8},
        {"Protocollo800", "frmProtocollo800", 8},
        {"VerificaSequenza", "frmVerificaSequenza", 21},
        {"Classificazioni", "frmClassificazioni", 10},
        {"ChiaviDiRicerca", "frmChiaviDiRicerca", 11},
        {"DestinatariInterni", "frmDestinatariInterni", 12},
        {"DescrizioniFrequenti", "frmDescrizioniFrequenti", 13},
        {"StampaProtocollo", "frmStampaProtocollo", 14},
        {"CopiaArchiviQo", "frmCopiaArchiviQo modale principale", 22},
        {"CopiaDiSicurezza", "frmWizardBackup modale principale", 19},
        {"RipristinoCopia", "EseguiRipristino", 20},
        {"ConfigurazioneRete", "LocalizzaArchivi:0", 15},
        {"ServizioAssistenza", "frmServizioAssistenza", 17},
        {"TeleAssistenza", "frmTeleAssistenza", 18},
        {"ElencoTutorial", "frmElencoTutorial", 0},
        {"Informazioni", "frmAbout", 0},
    };
    qoSistema::RisposteMessaggio risposte;
    for (const auto& caso : casi) {
        // Cleared per key so that each comparison sees only that key's effect.
        registro.clear();
        MainModulo::EseguiOpzione(QString::fromLatin1(caso.chiave));
        EXPECT_EQ(registro, QString::fromLatin1(caso.esito).isEmpty() ? QStringList() : QStringList{caso.esito})
            << caso.chiave;
        // The expected rights string comes from the same byte the source holds at that position;
        // ConfigurazioneRete, at position 15, expects ByteInBit(0x8F).
        EXPECT_EQ(qoGestioneAccessoMenu::cDirittiOpzione,
                  caso.posizione ? MainModulo::ByteInBit(std::uint8_t(0x80 | caso.posizione)) : QString())
            << caso.chiave;
    }
    // Checked once after the whole loop: no key, with every right granted, showed any message.
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

// The cases show a screen of at most 800 wide or 600 high making the key "Protocollo" open
// frmProtocollo800 and "Protocollo800" open frmProtocollo; 801x601 reverses them.
TEST_F(EseguiOpzione, RegisterLayoutFollowsTheScreenSize)
{
    Registra({"frmProtocollo", "frmProtocollo800"});
    const struct {
        QSize schermo;
        const char* protocollo;
        const char* altra;
    } casi[] = {
        {{800, 600}, "frmProtocollo800", "frmProtocollo"},
        {{1024, 600}, "frmProtocollo800", "frmProtocollo"},
        {{800, 768}, "frmProtocollo800", "frmProtocollo"},
        {{801, 601}, "frmProtocollo", "frmProtocollo800"},
    };
    for (const auto& caso : casi) {
        schermo = caso.schermo;
        registro.clear();
        MainModulo::EseguiOpzione(QStringLiteral("Protocollo"));
        MainModulo::EseguiOpzione(QStringLiteral("Protocollo800"));
        EXPECT_EQ(registro, (QStringList{caso.protocollo, caso.altra})) << caso.schermo.width() << "x" << caso.schermo.height();
        // The windows are closed after each case because an open window is reused, and reuse would
        // hide the next case's choice.
        for (QWidget* finestra : QApplication::topLevelWidgets())
            if (dynamic_cast<FinestraFinta*>(finestra))
                finestra->close();
    }
}

TEST_F(EseguiOpzione, HeadersAreIgnoredAndUnknownOrMissingCommandsSaySo)
{
    Registra({"frmApri"});
    qoSistema::RisposteMessaggio risposte;
    // A menu header key is ignored silently.
    MainModulo::EseguiOpzione(QStringLiteral("mnuFile"));
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    // Exact comparison; a window that is not registered; a hook that is empty.
    for (const QString& chiave : {QStringLiteral("MNUFILE"), QStringLiteral("Nuovo"), QStringLiteral("RipristinoCopia"),
                                 QStringLiteral("AggiornaBeta"), QStringLiteral("Aggiornamento")}) {
        // The main window is disabled before each key to show the dispatcher enables it again even
        // when it refuses.
        m_main->setEnabled(false);
        MainModulo::EseguiOpzione(chiave);
        ASSERT_FALSE(risposte.mostrati().isEmpty()) << chiave.toStdString();
        EXPECT_EQ(risposte.mostrati().back().testo, kNonDisponibile);
        EXPECT_EQ(risposte.mostrati().back().codice, 0);
        // Comparison is exact, so "MNUFILE" is unknown, and the title of the refusal is the key
        // itself.
        EXPECT_EQ(risposte.mostrati().back().titolo, chiave);
        EXPECT_TRUE(m_main->isEnabled()) << chiave.toStdString();
    }
    // Five messages, one for each key.
    EXPECT_EQ(risposte.mostrati().size(), 5);
    EXPECT_TRUE(registro.isEmpty());
}

TEST_F(EseguiOpzione, AWindowOpenTwiceIsOneWindowAndAClosedOneComesBackNew)
{
    Registra({"frmIndirizzi"});
    MainModulo::EseguiOpzione(QStringLiteral("Indirizzi"));
    MainModulo::EseguiOpzione(QStringLiteral("Indirizzi"));
    // `create` counts factory calls; the second command reuses the open window.
    EXPECT_EQ(create, 1);
    QPointer<QWidget> prima = MainModulo::IstanzaPredefinita(QStringLiteral("frmIndirizzi"));
    prima->close();
    // Deletion after close is deferred, so posted DeferredDelete events are flushed before the
    // QPointer can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prima.isNull());
    MainModulo::EseguiOpzione(QStringLiteral("Indirizzi"));
    EXPECT_EQ(create, 2);
    MainModulo::IstanzaPredefinita(QStringLiteral("frmIndirizzi"))->close();
}

TEST_F(EseguiOpzione, ACommandWhoseItemIsDisabledIsRefused)
{
    Registra({"frmIndirizzi", "frmProtocollo", "frmProtocollo800"});
    qoSistema::RisposteMessaggio risposte;

    // No access right: the rights message.
    Diritti(0xFF, {{7, 127}});
    MainModulo::AbilitaMenuUtente();
    m_main->setEnabled(false);
    MainModulo::EseguiOpzione(QStringLiteral("Indirizzi"));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, kNonAbilitato);
    EXPECT_EQ(risposte.mostrati()[0].codice, 64);
    EXPECT_EQ(risposte.mostrati()[0].titolo, QStringLiteral("Avviso"));
    // Enabled again after the refusal, as with unknown keys.
    EXPECT_TRUE(m_main->isEnabled());

    // The right, but no archive in line; "Protocollo800" goes with the item "Protocollo".
    Diritti(0xFF);
    // All rights, but no archive in line. The three keys add one message each, for 4 in all at
    // indices 1 to 3.
    m_main->AttivaOpzione(0, false);
    for (const QString& chiave : {QStringLiteral("Indirizzi"), QStringLiteral("Protocollo"), QStringLiteral("Protocollo800")})
        MainModulo::EseguiOpzione(chiave);
    ASSERT_EQ(risposte.mostrati().size(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(risposte.mostrati()[i].testo, QStringLiteral("Nessun archivio in linea."));
        EXPECT_EQ(risposte.mostrati()[i].codice, 64);
    }
    EXPECT_TRUE(registro.isEmpty());
}

TEST_F(EseguiOpzione, RecentlyUsedEntriesOpenTheirArchiveOnlyWithTheRightOfApri)
{
    m_main->MRUList().Aggiungi(QStringLiteral("ABC - Uffici"));
    m_main->DisplayMRUList();
    qoSistema::RisposteMessaggio risposte;

    MainModulo::EseguiOpzione(QStringLiteral("MRUList1"));
    // A position past the end of the list is ignored without a message.
    MainModulo::EseguiOpzione(QStringLiteral("MRUList2")); // a position the list does not hold
    EXPECT_EQ(registro, QStringList{"ApriArchivioDaMRU:ABC - Uffici"});
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    // Clearing the access bit at position 2 (Apri) refuses the entry; `registro` keeps its single
    // line.
    Diritti(0xFF, {{2, 127}});
    MainModulo::EseguiOpzione(QStringLiteral("MRUList1"));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, kNonAbilitato);
    EXPECT_EQ(registro.size(), 1);
}

TEST_F(EseguiOpzione, ClosingTheArchiveWithoutAccountsAsksFirst)
{
    mDittaInLinea::Codice = QStringLiteral("ABC");
    mDittaInLinea::Descrizione = QStringLiteral("Uffici");
    // The queued answers go to the two confirmations in order: Annulla leaves the archive open, OK
    // closes it.
    qoSistema::RisposteMessaggio risposte({qoSistema::kAnnulla, qoSistema::kOK});
    MainModulo::EseguiOpzione(QStringLiteral("ChiudiProtocollo"));
    EXPECT_TRUE(registro.isEmpty());
    MainModulo::EseguiOpzione(QStringLiteral("ChiudiProtocollo"));
    EXPECT_EQ(registro, QStringList{"ChiudiArchivio:1,1"});
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[0].testo,
              QStringLiteral("L'archivio ABC - Uffici verrà chiuso. Confermi impostazione su NESSUN ARCHIVIO IN LINEA?"));
    EXPECT_EQ(risposte.mostrati()[0].codice, 65);
    EXPECT_EQ(risposte.mostrati()[0].titolo, QStringLiteral("Chiudi protocollo"));
    // Cleared so later tests do not see an archive description.
    mDittaInLinea::Descrizione.clear();
}

TEST_F(EseguiOpzione, UpdateOnRequestChecksOnlyAfterTheNoticeIsConfirmed)
{
    bool conferma = false;
    // Each time the notice window is created, its callback sets MainModulo::lAggiorna from
    // `conferma`.
    Registra({"frmAvvertenzaAggiornamento"}, [&conferma] { MainModulo::lAggiorna = conferma; });
    bool avviato = false;
    MainModulo::Agganci().ForzaVerifica = [this] { registro << QStringLiteral("ForzaVerifica"); };
    MainModulo::Agganci().VerificaAggiornamento = [this, &avviato](const QString& programma, QString& percorso,
                                                                   const QString& suffisso, bool beta) {
        registro << QStringLiteral("Verifica:%1,%2,%3,%4").arg(programma, percorso, suffisso).arg(beta);
        return avviato;
    };
    MainModulo::Agganci().PromemoriaCopiaArchivi = [this] {
        registro << QStringLiteral("Promemoria");
        return true;
    };

    MainModulo::EseguiOpzione(QStringLiteral("Aggiornamento"));
    // Unconfirmed: only the notice opens, with no owner, and no check follows.
    EXPECT_EQ(registro, QStringList{"frmAvvertenzaAggiornamento modale"}); // no owner

    registro.clear();
    conferma = true;
    MainModulo::EseguiOpzione(QStringLiteral("Aggiornamento"));
    // Confirmed: the forced check, then VerificaAggiornamento with an empty path and beta 0.
    // Promemoria is never logged even though its hook returns true.
    EXPECT_EQ(registro, (QStringList{"frmAvvertenzaAggiornamento modale", "ForzaVerifica", "Verifica:Pelvora,,ZW,0"}));
    EXPECT_FALSE(MainModulo::lChiusura);

    // The updater started: a forced exit, without the reminder.
    registro.clear();
    avviato = true;
    MainModulo::EseguiOpzione(QStringLiteral("Aggiornamento"));
    EXPECT_EQ(registro, (QStringList{"frmAvvertenzaAggiornamento modale", "ForzaVerifica", "Verifica:Pelvora,,ZW,0"}));
    // When the updater starts, the program is marked as closing and ChiusuraRegolare is written as
    // "True".
    EXPECT_TRUE(MainModulo::lChiusura);
    EXPECT_EQ(QORegistry(QStringLiteral("Software/Tavolent/Pelvora")).Valore(QStringLiteral("ChiusuraRegolare")),
              QStringLiteral("True"));
}

TEST_F(EseguiOpzione, CalculatorIsStartedFromItsSettingOrReportedMissing)
{
    QORegistry programma(QStringLiteral("Software/Tavolent/Pelvora"));
    qoSistema::RisposteMessaggio risposte;
    // /bin/true starts and exits at once, so no message is expected.
    programma.ScriviValore(QStringLiteral("ProgrammaCalcolatrice"), QStringLiteral("/bin/true"));
    MainModulo::EseguiOpzione(QStringLiteral("Calcolatrice"));
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    {
        // A user whose home folder is gone still gets the calculator.
        const QByteArray casa = qgetenv("HOME");
        // HOME points at a folder that does not exist; it is restored before the check.
        qputenv("HOME", QFile::encodeName(m_cartella.filePath(QStringLiteral("mancante"))));
        MainModulo::EseguiOpzione(QStringLiteral("Calcolatrice"));
        qputenv("HOME", casa);
        EXPECT_TRUE(risposte.mostrati().isEmpty());
    }

    // The setting names a file that does not exist, and the message repeats it verbatim.
    const QString mancante = m_cartella.filePath(QStringLiteral("calcolatrice; touch x"));
    programma.ScriviValore(QStringLiteral("ProgrammaCalcolatrice"), mancante);
    MainModulo::EseguiOpzione(QStringLiteral("Calcolatrice"));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, QStringLiteral("Impossibile avviare la calcolatrice: ") + mancante);
    EXPECT_EQ(risposte.mostrati()[0].codice, 48);
}

// The fixture points the shared help at the program's help folder and switches it on.
class Guida : public ProvaComandi
{
protected:
    void SetUp() override
    {
        ProvaComandi::SetUp();
        MainModulo::Guida().ImpostaCartellaGuida(PercorsoProgramma(QStringLiteral("help/")));
        MainModulo::Guida().ImpostaAttivo(true);
    }
};

TEST_F(Guida, HelpAndHistoryShowTheirPagesAndAMissingPageIsReported)
{
    qoSistema::RisposteMessaggio risposte;
    MainModulo::EseguiOpzione(QStringLiteral("Guida"));
    QTextBrowser* finestra = MainModulo::Guida().finestra();
    ASSERT_NE(finestra, nullptr);
    EXPECT_TRUE(finestra->isVisible());
    EXPECT_TRUE(finestra->source().path().endsWith(QStringLiteral("/__Copertina.htm")));

    // Upgrade shows its page without setting the topic or turning the help off.
    MainModulo::EseguiOpzione(QStringLiteral("Upgrade"));
    EXPECT_TRUE(finestra->source().path().endsWith(QStringLiteral("/Upgrade.htm")));
    EXPECT_TRUE(MainModulo::Guida().Argomento().isEmpty());
    EXPECT_TRUE(MainModulo::Guida().Attivo());
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    // A missing page is reported with its file name under the title "Guida".
    MainModulo::MostraArgomentoGuida(QStringLiteral("Inesistente.htm"));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, QStringLiteral("Pagina della guida non trovata: Inesistente.htm"));
    EXPECT_EQ(risposte.mostrati()[0].codice, 48);
    EXPECT_EQ(risposte.mostrati()[0].titolo, QStringLiteral("Guida"));
}

// Every help topic that a menu page names, and every link of the cover page, has its page.
TEST_F(Guida, EveryTopicOfTheMenuPagesAndOfTheCoverHasAPage)
{
    // A separate viewer, so the shared one is left untouched.
    QOHelpViewer guida;
    guida.ImpostaCartellaGuida(PercorsoProgramma(QStringLiteral("help/")));
    QStringList argomenti;
    // Captures the topic after "#HLP:", up to a quote or an angle bracket.
    const QRegularExpression hlp(QStringLiteral("#HLP:([^\"'<>]+)"));
    QDirIterator pagine(PercorsoSorgenti(QStringLiteral("resources/menu")), {QStringLiteral("*.HTM")}, QDir::Files);
    while (pagine.hasNext()) {
        QFile pagina(pagine.next());
        ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
        for (const auto& trovato : hlp.globalMatch(QString::fromUtf8(pagina.readAll())))
            argomenti << trovato.captured(1);
    }
    QFile copertina(PercorsoProgramma(QStringLiteral("help/__Copertina.htm")));
    ASSERT_TRUE(copertina.open(QIODevice::ReadOnly));
    // Captures each href up to a '#' or quote, so fragments are left out.
    for (const auto& trovato : QRegularExpression(QStringLiteral("href=\"([^\"#]+)")).globalMatch(QString::fromUtf8(copertina.readAll())))
        argomenti << trovato.captured(1);
    // Guards against passing with no topics found.
    ASSERT_FALSE(argomenti.isEmpty());
    for (const QString& argomento : argomenti)
        EXPECT_FALSE(guida.PaginaArgomento(argomento).isEmpty()) << argomento.toStdString();
    // Upgrade.htm is checked on its own as well, since the Upgrade command opens it.
    EXPECT_FALSE(guida.PaginaArgomento(QStringLiteral("Upgrade.htm")).isEmpty());
}
