/*
 * Drives QOUserAccounts on a fresh catalogue database through switching accounts on and off,
 * logging in and out, refusals and their growing waits, the rights bytes, user management and the
 * activity log. Several tests start a second component on the same data folder to show that the
 * state lives in the database and not in one object. The fixture records each wait instead of
 * sleeping, so the tests compare the list of waits and can end a wait with an exception.
 */
#include "accounts_fixture.h"

#include "platform/accounts/password.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

using namespace std::chrono_literals;
using Attese = std::vector<std::chrono::milliseconds>;

// With accounts off no user is logged in and all 254 rights bytes are 0xff.
TEST_F(AccountsTest, AccountsOffAllowEverythingWithoutLoginOrActivityLog)
{
    EXPECT_FALSE(conti.Abilitato());
    EXPECT_FALSE(conti.SessioneChiusa());
    EXPECT_EQ(conti.IdUtente(), 0);
    EXPECT_EQ(conti.Diritti(), QByteArray(254, '\xff'));

    EXPECT_EQ(conti.MostraFinestra(2), QOUserAccounts::EsitoFinestra::Chiusa);  // no dialog to answer
    EXPECT_TRUE(conti.Confermato());
    conti.RegistraAttivita("Apertura archivio protocollo DEMO");
    EXPECT_TRUE(colonna("SELECT Attivita FROM UtentiAttivita").isEmpty());
}

TEST_F(AccountsTest, SwitchingOnMakesTheFirstAdministratorAndAllowsNothingUntilLogin)
{
    // A password under 8 characters is refused before anything is stored, so accounts stay off.
    EXPECT_EQ(rifiuto([&] { conti.AttivaAccount("Admin", "corta"); }),
              "La password deve avere almeno 8 caratteri.");
    EXPECT_FALSE(conti.Abilitato());

    conti.AttivaAccount("Admin", kPasswordAdmin);
    EXPECT_TRUE(conti.Abilitato());
    EXPECT_TRUE(conti.UtenteCambiato());  // the program must log in again
    // Right after switching on, the session holds no user, so every rights byte is zero.
    EXPECT_EQ(conti.Diritti(), QByteArray(254, '\0'));
    // The first administrator is stored with id 1.
    EXPECT_EQ(colonna("SELECT IdUtente FROM Utenti WHERE Amministratore = True"), QStringList{"1"});

    // Every workstation of the data folder sees accounts on.
    QOUserAccounts altra;
    // A fresh component reads the switch from the database; nobody logged in through it, so its
    // session starts closed.
    configura(altra);
    altra.Inizializza();
    EXPECT_TRUE(altra.Abilitato());
    EXPECT_TRUE(altra.SessioneChiusa());

    ASSERT_TRUE(conti.Accedi("admin", kPasswordAdmin));  // names compare without regard to case
    EXPECT_FALSE(conti.UtenteCambiato());
    EXPECT_EQ(conti.IdUtente(), 1);
    EXPECT_EQ(conti.NomeUtente(), "Admin");
    // The administrator holds every right.
    EXPECT_EQ(conti.Diritti(), QByteArray(254, '\xff'));
}

TEST_F(AccountsTest, SwitchingBackOnNeedsAnAdministratorsPassword)
{
    accediComeAmministratore();
    // Switching off ends the session and opens every right again, as when accounts were never on.
    conti.DisattivaAccount();
    EXPECT_FALSE(conti.Abilitato());
    EXPECT_EQ(conti.IdUtente(), 0);
    EXPECT_EQ(conti.Diritti(), QByteArray(254, '\xff'));

    EXPECT_EQ(rifiuto([&] { conti.AttivaAccount("Admin", "sbagliata!"); }),
              "Nome o password dell'amministratore non validi.");
    EXPECT_FALSE(conti.Abilitato());
    // A wrong administrator password counts as a refused login and costs the first wait of one
    // second.
    EXPECT_EQ(attese, Attese{1s});
    conti.AttivaAccount("Admin", kPasswordAdmin);
    EXPECT_TRUE(conti.Abilitato());
}

TEST_F(AccountsTest, LoginAcceptsTheRightPasswordAndSlowsDownRefusals)
{
    accediComeAmministratore();
    const int id = creaUtente("D'Amico", "password-1");
    // Logging out closes the session and drops every right to zero.
    conti.Disconnetti();
    EXPECT_TRUE(conti.SessioneChiusa());
    EXPECT_EQ(conti.Diritti(), QByteArray(254, '\0'));

    EXPECT_FALSE(conti.Accedi("D'Amico", "password-2"));
    EXPECT_FALSE(conti.Confermato());
    // After a single refusal the login may be offered again.
    EXPECT_TRUE(conti.Riprova());
    EXPECT_TRUE(conti.SessioneChiusa());
    EXPECT_EQ(conti.MessaggioAccesso(), "Nome utente o password non validi.");
    EXPECT_FALSE(conti.Accedi("Nessuno", "password-1"));  // an unknown name answers alike
    EXPECT_EQ(conti.MessaggioAccesso(), "Nome utente o password non validi.");
    EXPECT_FALSE(conti.Accedi("D'Amico", ""));
    EXPECT_FALSE(conti.Riprova());  // three refusals in a row: the program gives up
    // Waits double with each refusal in a row: 1 s, then 2 s, then 4 s.
    EXPECT_EQ(attese, (Attese{1s, 2s, 4s}));

    // Spaces around the name are trimmed before it is matched.
    ASSERT_TRUE(conti.Accedi(" D'Amico ", "password-1"));
    EXPECT_TRUE(conti.Confermato());
    EXPECT_FALSE(conti.SessioneChiusa());
    EXPECT_EQ(conti.IdUtente(), id);
    EXPECT_EQ(conti.NomeUtente(), "D'Amico");
    // A successful login resets the stored failure count.
    EXPECT_EQ(colonna("SELECT TentativiFalliti FROM Utenti WHERE IdUtente = " + QString::number(id)),
              QStringList{"0"});
}

TEST_F(AccountsTest, FailedLoginsCountOnEveryWorkstationUntilOneSucceeds)
{
    accediComeAmministratore();
    creaUtente("Rossi", "password-1");
    // Three refusals leave a stored count of 3; their waits of 1, 2 and 4 s are cleared so the
    // list below holds only the second program's.
    for (int i = 0; i < 3; ++i)
        conti.Accedi("Rossi", "sbagliata");
    attese.clear();

    QOUserAccounts altra;  // a restarted program starts from the stored count
    configura(altra);
    altra.Inizializza();
    // The count goes on from 3, so the fourth refusal waits 8 s and the fifth 16 s; unlike the
    // interrupted case below, the earlier waits ran to their end and the list holds no wait before
    // the first check.
    EXPECT_FALSE(altra.Accedi("Rossi", "sbagliata"));
    EXPECT_FALSE(altra.Accedi("Rossi", "sbagliata"));
    EXPECT_EQ(attese, (Attese{8s, 16s}));
    // A success resets the count, so the next refusal is back to 1 s.
    EXPECT_TRUE(altra.Accedi("Rossi", "password-1"));
    EXPECT_FALSE(altra.Accedi("Rossi", "sbagliata"));
    EXPECT_EQ(attese.back(), 1s);
}

// The program is ended while it waits after a refusal, and started again at once: the next guess
// still waits for the stored failures before its password is checked.
TEST_F(AccountsTest, AGuessInARestartedProgramWaitsBeforeItIsChecked)
{
    accediComeAmministratore();
    const int id = creaUtente("Rossi", "password-1");
    struct Interrotto {};
    {
        QOUserAccounts programma;
        configura(programma);
        programma.Inizializza();
        EXPECT_FALSE(programma.Accedi("Rossi", "sbagliata"));
        EXPECT_FALSE(programma.Accedi("Rossi", "sbagliata"));
        // The third refusal throws out of its 4 s wait, as if the program ended there.
        primaDellAttesa = [] { throw Interrotto{}; };
        EXPECT_THROW(programma.Accedi("Rossi", "sbagliata"), Interrotto);
    }
    // The interrupted 4 s wait is in the list because the fixture records it before calling
    // primaDellAttesa.
    EXPECT_EQ(attese, (Attese{1s, 2s, 4s}));
    attese.clear();
    QStringList contatiPrimaDellAttesa;
    // Reads the stored failure count at the start of each wait in the restarted program.
    primaDellAttesa = [&] {
        contatiPrimaDellAttesa << colonna("SELECT TentativiFalliti FROM Utenti WHERE IdUtente = " + QString::number(id));
    };

    QOUserAccounts riavviato;
    configura(riavviato);
    riavviato.Inizializza();
    EXPECT_FALSE(riavviato.Accedi("Rossi", "sbagliata"));
    // One refused guess gives two waits: 4 s for the 3 stored failures before the password is
    // checked, then 8 s once the check has raised the count to 4.
    EXPECT_EQ(attese, (Attese{4s, 8s}));
    EXPECT_EQ(contatiPrimaDellAttesa, (QStringList{"3", "4"}));  // the first wait came before the check
}

TEST_F(AccountsTest, ANameWithNulIsARefusedLoginAndNeverAUserName)
{
    accediComeAmministratore();
    conti.Disconnetti();
    const QString nome = QStringLiteral("Admin") + QChar(u'\0') + QStringLiteral("x");
    // Though it begins with "Admin", the name is refused with the usual message and the first 1 s
    // wait.
    EXPECT_FALSE(conti.Accedi(nome, kPasswordAdmin));
    EXPECT_EQ(conti.MessaggioAccesso(), "Nome utente o password non validi.");
    EXPECT_EQ(attese, Attese{1s});
    ASSERT_TRUE(conti.Accedi("Admin", kPasswordAdmin));
    // The same name is refused when saving a user, so it can never be stored.
    EXPECT_EQ(rifiuto([&] { creaUtente(nome, "password-1"); }), "Il nome dell'utente contiene un carattere non ammesso.");
}

TEST_F(AccountsTest, StoredHashesHideThePasswordAndDifferForTheSamePassword)
{
    accediComeAmministratore();
    creaUtente("Rossi", "stessa-password");
    creaUtente("Bianchi", "stessa-password");

    // Admin's own hash is left out, leaving only the two users who share a password.
    const QStringList impronte = colonna("SELECT Impronta FROM Utenti WHERE NomeUtente <> 'Admin' ORDER BY IdUtente");
    ASSERT_EQ(impronte.size(), 2);
    // Equal passwords still give different stored values.
    EXPECT_NE(impronte[0], impronte[1]);
    for (const QString& impronta : impronte) {
        EXPECT_FALSE(impronta.contains("stessa-password"));
        EXPECT_TRUE(impronta.startsWith("scrypt$")) << impronta.toStdString();
        EXPECT_TRUE(utenti::VerificaPassword("stessa-password", impronta));
        // A password one letter off fails against both.
        EXPECT_FALSE(utenti::VerificaPassword("stessa-passwore", impronta));
    }
}

TEST_F(AccountsTest, RightsBytesRoundTripAsBytes)
{
    accediComeAmministratore();
    QByteArray diritti(254, '\0');
    for (int i = 0; i < diritti.size(); ++i)
        diritti[i] = char(i + 2);  // 2 .. 255: every value from 128 up among them
    // These 254 bytes become the new user's rights as they are.
    creaUtente("Tutti", "password-1", diritti);
    creaUtente("Pochi", "password-1", QByteArray("\x7f\x80\xbf", 3));

    ASSERT_TRUE(conti.Accedi("Tutti", "password-1"));
    EXPECT_EQ(conti.Diritti(), diritti);
    ASSERT_TRUE(conti.Accedi("Pochi", "password-1"));
    // Rights shorter than 254 bytes read back padded with 0xff: the 3 stored bytes plus 251 of
    // 0xff make 254.
    EXPECT_EQ(conti.Diritti(), QByteArray("\x7f\x80\xbf", 3) + QByteArray(251, '\xff'));

    conti.Inizializza();  // the set-up run after a login keeps the session and its rights
    EXPECT_FALSE(conti.SessioneChiusa());
    EXPECT_EQ(conti.Diritti().left(3), QByteArray("\x7f\x80\xbf", 3));
}

TEST_F(AccountsTest, ASessionDoesNotSurviveAChangeOfDatabase)
{
    accediComeAmministratore();
    conti.Inizializza();
    EXPECT_EQ(conti.IdUtente(), 1);

    // An empty catalogue under another name with the same key, where accounts were never switched
    // on.
    db::Connection::open(QFileInfo(catalogo()).path() + "/Altro.mdb", kChiave, db::OpenMode::CreateIfMissing).close();
    conti.ImpostaNomeDatabase("Altro.mdb");
    conti.Inizializza();
    // The session opened on the first database is dropped with the change.
    EXPECT_FALSE(conti.Abilitato());
    EXPECT_EQ(conti.IdUtente(), 0);

    conti.ImpostaNomeDatabase("CatalogoProtocolli.mdb");
    conti.Inizializza();
    EXPECT_TRUE(conti.Abilitato());
    // Back on the first database the earlier login is not restored: the session is closed and no
    // right is granted.
    EXPECT_TRUE(conti.SessioneChiusa());
    EXPECT_EQ(conti.Diritti(), QByteArray(254, '\0'));
}

TEST_F(AccountsTest, ManagementIsRefusedToAnyoneButALoggedInAdministrator)
{
    accediComeAmministratore();
    const int id = creaUtente("Rossi", "password-1");
    // Rossi, not an administrator, is now the logged-in user.
    ASSERT_TRUE(conti.Accedi("Rossi", "password-1"));

    const QString nonAbilitato = "Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !";
    EXPECT_EQ(conti.MostraFinestra(1), QOUserAccounts::EsitoFinestra::NonConsentita);
    EXPECT_EQ(rifiuto([&] { conti.ElencoUtenti(); }), nonAbilitato);
    EXPECT_EQ(rifiuto([&] { conti.SalvaUtente({id, "Rossi", {}, true, {}, 0, {}}, {}); }), nonAbilitato);
    EXPECT_EQ(rifiuto([&] { conti.EliminaUtente(1); }), nonAbilitato);
    EXPECT_EQ(rifiuto([&] { conti.DisattivaAccount(); }), nonAbilitato);
    conti.Disconnetti();
    // Logging out does not open management either.
    EXPECT_EQ(conti.MostraFinestra(1), QOUserAccounts::EsitoFinestra::NonConsentita);
    // None of the refused calls changed who is administrator; the flags read back as "true" and
    // "false".
    EXPECT_EQ(colonna("SELECT Amministratore FROM Utenti ORDER BY IdUtente"), (QStringList{"true", "false"}));
}

TEST_F(AccountsTest, ManagementKeepsAnAdministratorAndUniqueNames)
{
    accediComeAmministratore();
    const int id = creaUtente("Rossi", "password-1");

    // Names are unique without regard to case.
    EXPECT_EQ(rifiuto([&] { creaUtente("ROSSI", "password-1"); }), "Esiste già un utente con questo nome.");
    EXPECT_EQ(rifiuto([&] { creaUtente("Verdi", ""); }), "La password non può essere vuota.");
    EXPECT_EQ(rifiuto([&] { creaUtente("  ", "password-1"); }), "Indicare il nome dell'utente.");
    // Id 1 is the administrator who is logged in.
    EXPECT_EQ(rifiuto([&] { conti.EliminaUtente(1); }), "Non è possibile eliminare l'utente collegato.");
    // Taking away the only administrator's flag is refused.
    EXPECT_EQ(rifiuto([&] { conti.SalvaUtente({1, "Admin", {}, false, {}, 0, {}}, {}); }),
              "Deve restare almeno un amministratore.");
    EXPECT_FALSE(conti.UtenteCambiato());

    // With Rossi a second administrator, Admin can be renamed and lose the flag, and the session
    // still shows the old name and rights, hence UtenteCambiato.
    conti.SalvaUtente({id, "Rossi", {}, true, {}, 0, {}}, {});  // a second administrator
    conti.SalvaUtente({1, "Capo", {}, false, {}, 0, {}}, {});
    EXPECT_TRUE(conti.UtenteCambiato());  // the logged-in user is no longer what the session shows
    // The logged-in user is no longer an administrator in the database, so management is refused
    // to him.
    EXPECT_EQ(rifiuto([&] { conti.ElencoUtenti(); }),
              "Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !");
    ASSERT_TRUE(conti.Accedi("Rossi", "password-1"));  // an empty new password kept the old one
    // Rossi, now an administrator, may delete id 1, which is no longer the logged-in user.
    conti.EliminaUtente(1);
    EXPECT_EQ(colonna("SELECT NomeUtente FROM Utenti"), QStringList{"Rossi"});
}

TEST_F(AccountsTest, UserChangesHisOwnPassword)
{
    accediComeAmministratore();
    creaUtente("Rossi", "password-1");
    ASSERT_TRUE(conti.Accedi("Rossi", "password-1"));

    // Neither refusal changes the password: the change below still succeeds with "password-1".
    EXPECT_EQ(rifiuto([&] { conti.ModificaPassword("password-x", "nuova-password"); }),
              "La password attuale non è corretta.");
    EXPECT_EQ(rifiuto([&] { conti.ModificaPassword("password-1", "corta"); }),
              "La password deve avere almeno 8 caratteri.");
    conti.ModificaPassword("password-1", "nuova-password");
    EXPECT_FALSE(conti.Accedi("Rossi", "password-1"));
    EXPECT_TRUE(conti.Accedi("Rossi", "nuova-password"));

    conti.Disconnetti();
    // Without a logged-in user the change is refused whatever the passwords.
    EXPECT_EQ(rifiuto([&] { conti.ModificaPassword("nuova-password", "altra-password"); }), "Nessun utente collegato.");
    EXPECT_FALSE(conti.CambiaPassword());  // no dialog without a user
}

TEST_F(AccountsTest, ActivityLogWritesUserTimeAndTextWhileSomeoneIsLoggedIn)
{
    accediComeAmministratore();
    // The log time comes from the real clock, not the fixture's, so it is checked within a second
    // on each side.
    const QDateTime prima = QDateTime::currentDateTime().addSecs(-1);
    conti.RegistraAttivita("Eliminazione protocollo n. 12");
    const QDateTime dopo = QDateTime::currentDateTime().addSecs(1);
    conti.Disconnetti();
    conti.RegistraAttivita("Apertura archivio protocollo DEMO");  // nobody logged in: no line

    auto connessione = db::Connection::open(catalogo(), kChiave);
    auto righe = db::Recordset::open(connessione, "SELECT * FROM UtentiAttivita");
    ASSERT_FALSE(righe.isEOF());
    EXPECT_EQ(righe.value("IdUtente").toInt(), 1);
    EXPECT_EQ(righe.value("NomeUtente").toString(), "Admin");
    EXPECT_EQ(righe.value("Attivita").toString(), "Eliminazione protocollo n. 12");
    EXPECT_EQ(righe.value("Tipo").toInt(), 0);
    const QDateTime quando = righe.value("DataOra").toDateTime();
    EXPECT_TRUE(quando >= prima && quando <= dopo) << quando.toString().toStdString();
    // Only the line written while someone was logged in exists.
    righe.moveNext();
    EXPECT_TRUE(righe.isEOF());
}

TEST_F(AccountsTest, UnreadableDatabaseAllowsNothing)
{
    // A wrong key on the real catalogue, and a file that does not exist.
    const std::pair<QString, QString> casi[] = {{"CatalogoProtocolli.mdb", "sbagliata"}, {"Manca.mdb", kChiave}};
    for (const auto& [nomeFile, chiave] : casi) {
        QOUserAccounts altra;
        configura(altra, nomeFile, chiave);
        // Initialisation fails with this message, yet the component stays with accounts on, a
        // closed session and no rights, so nothing is allowed.
        EXPECT_TRUE(rifiuto([&] { altra.Inizializza(); }).startsWith("Archivio degli utenti non accessibile"));
        EXPECT_TRUE(altra.Abilitato());
        EXPECT_TRUE(altra.SessioneChiusa());
        EXPECT_EQ(altra.Diritti(), QByteArray(254, '\0'));
    }
}

} // namespace
