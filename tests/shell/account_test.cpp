// The program's users: the login loop and the per-user settings, the rights on the menu, the user
// panel, the user-management command and the closing of a session.
#include "prova_comandi.h"

#include "core/stringhe.h"
#include "shell/barramenu.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>

namespace {

// The administrator's password, used both to switch accounts on and for each login as Admin in
// this file.
const QString kPassword = QStringLiteral("Segreta-Admin1");
// The message expected after the third refused login, both at startup and after closing a session;
// it is compared whole, including the CR-LF pairs.
const QString kNonRiconosciuto = QStringLiteral("Utente non riconosciuto.\r\n\r\nL'applicazione verrà chiusa");

// A user record with only the name filled in; every other field keeps the default of
// utenti::Utente.
utenti::Utente NuovoUtente(const QString& nome)
{
    utenti::Utente utente;
    utente.nome = nome;
    return utente;
}

// The settings key of one user under the program's registry root; tests pass the id padded to five
// digits with zeros, which gives "00000" for the user of a program without accounts.
QORegistry Utente(const QString& sottochiave)
{
    return QORegistry(QStringLiteral("Software/Tavolent/Pelvora/") + sottochiave);
}

} // namespace

// Fixture for the login loop; the account database is reached through conti, which comes from
// ProvaComandi.
class AccessoUtente : public ProvaComandi
{
protected:
    // Accounts on with the administrator and one more user, nobody logged in.
    int AttivaAccount()
    {
        // Admin logs in before Rossi is saved, then logs out, so each test starts with two users
        // and nobody logged in.
        conti.AttivaAccount(QStringLiteral("Admin"), kPassword);
        EXPECT_TRUE(conti.Accedi(QStringLiteral("Admin"), kPassword));
        // The id returned for Rossi names his own settings key, so tests can seed and read that
        // user's settings.
        const int id = conti.SalvaUtente(NuovoUtente(QStringLiteral("Rossi")), QStringLiteral("Rossi-Segreta1"));
        conti.Disconnetti();
        return id;
    }
};

TEST_F(AccessoUtente, ARefusedLoginIsAskedAgainAndTheUsersSettingsAreLoaded)
{
    const int id = AttivaAccount();
    // Rossi's recently-used list is saved under his key before the login, so the test can see the
    // login load it into the main window's list.
    QORegistry sottochiave = Utente(MainModulo::NumeroConZeri(id, 5, QStringLiteral("0")));
    QOMruList suo;
    suo.Aggiungi(QStringLiteral("XYZ - Suo archivio"));
    suo.Salva(sottochiave);

    qoSistema::RisposteMessaggio risposte;
    // The scripted answers are consumed one per login dialog: the wrong password must bring the
    // dialog back with no message, and the name padded with spaces must still match Rossi.
    Rispondi({Accedi(QStringLiteral("Rossi"), QStringLiteral("sbagliata")),
              Accedi(QStringLiteral(" Rossi "), QStringLiteral("Rossi-Segreta1"))});
    // AccessoUtente returns true once a login is accepted.
    EXPECT_TRUE(MainModulo::AccessoUtente());
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    EXPECT_EQ(conti.IdUtente(), id);
    // The date as the system writes it.
    const QString data = qoGestioneStringhe::DataBreve(QDate::currentDate());
    // UltimoAccesso is written as name, short date and hh:mm:ss joined by " - "; the date is
    // escaped because its separators could be regex characters, and the stored value is printed if
    // the match fails.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Rossi - ") + QRegularExpression::escape(data)
                                   + QStringLiteral(" - \\d\\d:\\d\\d:\\d\\d$"))
                    .match(sottochiave.Valore(QStringLiteral("UltimoAccesso")))
                    .hasMatch())
        << sottochiave.Valore(QStringLiteral("UltimoAccesso")).toStdString();
    // Voce(1) is the first entry: Rossi's seeded list now fills the main window's list.
    EXPECT_EQ(m_main->MRUList().Voce(1), QStringLiteral("XYZ - Suo archivio"));
    const BarraMenu& barra = m_main->barMenu();
    // The first recent-file item is enabled because the loaded list has an entry.
    EXPECT_TRUE(barra.Abilitata(barra.Indice(QStringLiteral("MRUList1"))));
}

TEST_F(AccessoUtente, AThirdRefusalEndsWithTheMessageAndAnExitStopsTheLoopSilently)
{
    AttivaAccount();
    qoSistema::RisposteMessaggio risposte;
    // Three wrong passwords end the loop: AccessoUtente returns false and shows kNonRiconosciuto
    // once.
    Rispondi({Accedi(QStringLiteral("Rossi"), QStringLiteral("a")), Accedi(QStringLiteral("Rossi"), QStringLiteral("b")),
              Accedi(QStringLiteral("Rossi"), QStringLiteral("c"))});
    EXPECT_FALSE(MainModulo::AccessoUtente());
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, kNonRiconosciuto);
    // The message box style is checked as a number, the same one expected for the unreadable
    // users' database below.
    EXPECT_EQ(risposte.mostrati()[0].codice, 16);

    // An exit started while the dialog is up: no message, no settings.
    Rispondi({[](QWidget& finestra) {
        MainModulo::lChiusura = true;
        Premi(finestra, "cmdAnnulla");
    }});
    EXPECT_FALSE(MainModulo::AccessoUtente());
    EXPECT_EQ(risposte.mostrati().size(), 1);
}

TEST_F(AccessoUtente, WithoutAccountsTheSettingsGoUnderUserZero)
{
    // With accounts never switched on, no dialog is scripted: AccessoUtente succeeds at once,
    // records the access under "00000" with the name "Utente", and the user panel stays hidden
    // even though MostraUtente(true) is called.
    qoSistema::RisposteMessaggio risposte;
    EXPECT_TRUE(MainModulo::AccessoUtente());
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    EXPECT_TRUE(Utente(QStringLiteral("00000")).Valore(QStringLiteral("UltimoAccesso")).startsWith(QStringLiteral("Utente - ")));
    MainModulo::MostraUtente(true);
    EXPECT_TRUE(m_main->Pannello(QStringLiteral("USER"))->isHidden());
}

TEST_F(AccessoUtente, RightsEnableTheMenuItemsAndTheToolbarFollowsThem)
{
    // An archive code in line is needed before any archive command can be enabled, as the last
    // part of this test shows.
    mDittaInLinea::Codice = QStringLiteral("ABC");
    BarraMenu& barra = m_main->barMenu();
    const int indirizzi = barra.Indice(QStringLiteral("Indirizzi"));
    const int protocollo = barra.Indice(QStringLiteral("Protocollo"));
    QAction* pulsante = m_main->PulsanteToolbar(QStringLiteral("Protocollo"));
    ASSERT_NE(pulsante, nullptr);

    // Rights are set through the fixture's helper; with the extra pairs both menu items and the
    // toolbar button are expected off.
    Diritti(0xFF, {{7, 127}, {8, 127}});
    MainModulo::AbilitaMenuUtente();
    // The title check confirms that the index found is the address book item and that rights do
    // not change its caption.
    EXPECT_EQ(barra.Titolo(indirizzi), QStringLiteral("&Rubrica Indirizzi"));
    EXPECT_FALSE(barra.Abilitata(indirizzi));
    EXPECT_FALSE(barra.Abilitata(protocollo));
    EXPECT_FALSE(pulsante->isEnabled());

    // With only the first argument, the same three controls come back on after AbilitaMenuUtente.
    Diritti(0xFF);
    MainModulo::AbilitaMenuUtente();
    EXPECT_TRUE(barra.Abilitata(indirizzi));
    EXPECT_TRUE(barra.Abilitata(protocollo));
    EXPECT_TRUE(pulsante->isEnabled());

    // Without an archive in line the archive commands stay off whatever the rights.
    mDittaInLinea::Codice.clear();
    MainModulo::AbilitaMenuUtente();
    EXPECT_FALSE(barra.Abilitata(indirizzi));
    EXPECT_FALSE(pulsante->isEnabled());
}

TEST_F(AccessoUtente, ClosingTheSessionLogsOutClosesTheArchiveAndAsksForANewLogin)
{
    AttivaAccount();
    Rispondi({Accedi(QStringLiteral("Admin"), kPassword)});
    ASSERT_TRUE(MainModulo::AccessoUtente());
    // The panel shows "UTENTE: ", the name and a trailing space, and becomes visible once a user
    // is logged in.
    MainModulo::MostraUtente(true);
    QLabel* pannello = m_main->Pannello(QStringLiteral("USER"));
    EXPECT_EQ(pannello->text(), QStringLiteral("UTENTE: Admin "));
    EXPECT_FALSE(pannello->isHidden());

    // One OK answer confirms the closing question; the login that follows is answered by the
    // callback below.
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
    // The callback records whether the user panel was hidden when the new login appeared, then
    // logs in as Rossi.
    Rispondi({[this, pannello](QWidget& finestra) {
        registro << QStringLiteral("login, pannello %1").arg(pannello->isHidden() ? "nascosto" : "visibile");
        Accedi(QStringLiteral("Rossi"), QStringLiteral("Rossi-Segreta1"))(finestra);
    }});
    // registro must show this order: the archive closed with the arguments it logs as 0,1, the
    // status bar refreshed, then the login with the panel already hidden.
    MainModulo::EseguiOpzione(QStringLiteral("ChiudiProtocollo"));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo,
              QStringLiteral("La sessione di lavoro verrà chiusa !\r\n\r\nSarà necessario ridigitare nome utente e "
                             "password per rientrare !\r\n\r\nConfermi la chiusura della sessione ?"));
    // The question's box style is checked as a number.
    EXPECT_EQ(risposte.mostrati()[0].codice, 65);
    EXPECT_EQ(registro, (QStringList{"ChiudiArchivio:0,1", "AggiornaBarraStato", "login, pannello nascosto"}));
    // After the new login the panel names Rossi and is visible again.
    EXPECT_EQ(pannello->text(), QStringLiteral("UTENTE: Rossi "));
    EXPECT_FALSE(pannello->isHidden());
}

TEST_F(AccessoUtente, ARefusedLoginAfterClosingTheSessionEndsTheProgram)
{
    AttivaAccount();
    // OK answers the closing question, so message 0 is that question and message 1 the refusal.
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
    bool promemoria = false;
    // The backup reminder hook is replaced so the test can see whether it runs; the lambda records
    // the call and returns true.
    MainModulo::Agganci().PromemoriaCopiaArchivi = [&promemoria] { return promemoria = true; };
    Rispondi({Accedi(QStringLiteral("Rossi"), QStringLiteral("a")), Accedi(QStringLiteral("Rossi"), QStringLiteral("b")),
              Accedi(QStringLiteral("Rossi"), QStringLiteral("c"))});
    MainModulo::EseguiOpzione(QStringLiteral("ChiudiProtocollo"));
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[1].testo, kNonRiconosciuto);
    // Three refusals after closing the session set lChiusura, skip the reminder and hide the main
    // window.
    EXPECT_TRUE(MainModulo::lChiusura);
    EXPECT_FALSE(promemoria); // a forced exit
    EXPECT_FALSE(m_main->isVisible());
}

// Fixture for the user-management command: the catalogue is open at the start, and each status-bar
// refresh is logged with the catalogue's state at that moment.
class AccountUtenti : public ProvaComandi
{
protected:
    void SetUp() override
    {
        ProvaComandi::SetUp();
        MainModulo::ApriCatalogo();
        // Logging the catalogue's state inside the refresh lets a test prove the refresh runs
        // while the catalogue is closed.
        mDittaInLinea::Procedure().AggiornaBarraStato = [this] {
            registro << QStringLiteral("AggiornaBarraStato, catalogo %1")
                            .arg(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")) ? "aperto"
                                                                                                          : "chiuso");
        };
    }
};

TEST_F(AccountUtenti, WithoutAChangeOnlyThePanelAndTheRightsAreRefreshed)
{
    // The management window is closed without any change.
    Rispondi({[](QWidget& finestra) { Premi(finestra, "cmdChiudi"); }});
    MainModulo::EseguiOpzione(QStringLiteral("AccountUtenti"));
    // No status-bar refresh is logged, the catalogue stays open and conti.Abilitato() is still
    // false, as before the command.
    EXPECT_TRUE(registro.isEmpty());
    EXPECT_TRUE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")));
    EXPECT_FALSE(conti.Abilitato());
}

TEST_F(AccountUtenti, SwitchingAccountsOnLogsInAgainBetweenClosingAndReopeningTheCatalogue)
{
    qoSistema::RisposteMessaggio risposte;
    // The first answer fills the administrator's name, password and confirmation and presses
    // cmdAttiva, which switches accounts on.
    Rispondi({[](QWidget& finestra) {
                  Scrivi(finestra, "txtAmministratore", QStringLiteral("Admin"));
                  Scrivi(finestra, "txtPasswordAmministratore", kPassword);
                  Scrivi(finestra, "txtConfermaAmministratore", kPassword);
                  Premi(finestra, "cmdAttiva");
              },
              [this](QWidget& finestra) {
                  registro << QStringLiteral("login, catalogo %1")
                                  .arg(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli"))
                                           ? "aperto"
                                           : "chiuso");
                  Accedi(QStringLiteral("Admin"), kPassword)(finestra);
              }});
    MainModulo::EseguiOpzione(QStringLiteral("AccountUtenti"));
    // Both the refresh and the login see the catalogue closed; only afterwards is it open again.
    EXPECT_EQ(registro, (QStringList{"AggiornaBarraStato, catalogo chiuso", "login, catalogo chiuso"}));
    EXPECT_TRUE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")));
    EXPECT_EQ(m_main->Pannello(QStringLiteral("USER"))->text(), QStringLiteral("UTENTE: Admin "));
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(AccountUtenti, AUserWhoIsNotAnAdministratorIsRefused)
{
    // Rossi is logged in, and he is not an administrator.
    conti.AttivaAccount(QStringLiteral("Admin"), kPassword);
    ASSERT_TRUE(conti.Accedi(QStringLiteral("Admin"), kPassword));
    conti.SalvaUtente(NuovoUtente(QStringLiteral("Rossi")), QStringLiteral("Rossi-Segreta1"));
    ASSERT_TRUE(conti.Accedi(QStringLiteral("Rossi"), QStringLiteral("Rossi-Segreta1")));
    qoSistema::RisposteMessaggio risposte;
    // No dialog is scripted: the command is expected to end with the warning alone.
    MainModulo::EseguiOpzione(QStringLiteral("AccountUtenti"));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo,
              QStringLiteral("Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !"));
    EXPECT_EQ(risposte.mostrati()[0].titolo, QStringLiteral("Avviso"));
    // Rossi stays logged in and no status-bar refresh is logged.
    EXPECT_EQ(m_main->Pannello(QStringLiteral("USER"))->text(), QStringLiteral("UTENTE: Rossi "));
    EXPECT_TRUE(registro.isEmpty());
}

TEST_F(AccessoUtente, AnUnreadableUsersDatabaseIsReportedWithTheComponentsText)
{
    // 4096 bytes of 'x' written over CatalogoProtocolli.mdb make it unreadable for
    // ConfiguraAccount.
    QFile catalogo(m_dati + QStringLiteral("CatalogoProtocolli.mdb"));
    ASSERT_TRUE(catalogo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    catalogo.write(QByteArray(4096, 'x'));
    catalogo.close();
    qoSistema::RisposteMessaggio risposte;
    MainModulo::ConfiguraAccount();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].codice, 16);
    // The component's text is checked only for being non-empty, since its wording comes from the
    // database layer.
    EXPECT_FALSE(risposte.mostrati()[0].testo.isEmpty());
    EXPECT_TRUE(conti.Abilitato()); // nothing allowed
}
