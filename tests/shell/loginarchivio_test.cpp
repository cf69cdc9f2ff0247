/*
 * Tests opening an archive through the login dialog. Each test builds an archive with the
 * fixture's CreaArchivio and queues an answer for the password dialog with RispondiDialogo. It
 * then calls mDittaInLinea to open the archive and checks the user kind, the global data, the main
 * window's panel, label and menus, and the recent list. Apri is the shared path: it puts ABC in
 * line under a placeholder description, so a test can see that description replaced by the
 * archive's own. The last test drives frmPasswordDocumenti directly rather than through an archive
 * opening.
 */
#include "archivi_fixture.h"

#include "shell/frmpassword.h"

namespace {

class LoginArchivio : public ArchiviTest
{
protected:
    // Opens ABC from the catalogue's description, answering the login with `password`.
    void Apri(const std::optional<QString>& password)
    {
        mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("ABC"));
        mDittaInLinea::Descrizione = QStringLiteral("Dal catalogo");
        // The answer has to be queued before ApriArchivio, because the dialog opens during that
        // call; with std::nullopt the test expects the login to end with no archive in line and no
        // message shown.
        RispondiDialogo<frmPassword>(QStringLiteral("frmPassword"), password);
        mDittaInLinea::ApriArchivio(true, false, false);
    }
};

TEST_F(LoginArchivio, PasswordDecidesTheUserKind)
{
    struct Caso
    {
        const char* nome;
        PasswordArchivio archivio;
        QString digitata;
        // Expected TipoUtente(): 0, 1 and 2 for the administrator, operator and guest cases; a
        // refused login is checked against 255.
        int tipo; // -1: refused
    };
    // The fourth value is the reserved-documents password, which an accepted login copies into the
    // global PasswordRiservati.
    const PasswordArchivio tre{QStringLiteral("Gestore1"), QStringLiteral("Operat1"), QStringLiteral("Ospite1"),
                               QStringLiteral("Riserv1")};
    // Matching is exact: changing only the case is refused. When the operator and guest passwords
    // are equal, the operator kind wins. Passwords left unset match nothing, so only the
    // administrator's password opens an archive that sets no other.
    const Caso casi[] = {
        {"administrator", tre, QStringLiteral("Gestore1"), 0},
        {"operator", tre, QStringLiteral("Operat1"), 1},
        {"guest", tre, QStringLiteral("Ospite1"), 2},
        {"changed case", tre, QStringLiteral("gestore1"), -1},
        {"unknown", tre, QStringLiteral("Nessuna9"), -1},
        {"operator equal to guest", {QStringLiteral("Gestore1"), QStringLiteral("Uguale1"), QStringLiteral("Uguale1"), {}},
         QStringLiteral("Uguale1"), 1},
        {"only the administrator's is set", {QStringLiteral("Gestore1"), {}, {}, {}}, QStringLiteral("Operat1"), -1},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from an empty ABC folder and an empty catalogue table, so CreaArchivio
        // never meets the archive of the previous case.
        QDir(archivi() + "ABC").removeRecursively();
        qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli")).execute(QStringLiteral("DELETE * FROM ElencoProtocolli"));
        CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"), caso.archivio, QStringLiteral("Nota"));
        // One OK is queued for message boxes; every case except the administrator expects exactly
        // one message.
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
        Apri(caso.digitata);
        const auto& dati = mDittaInLinea::colDatiGlobali();
        // A refusal shows the message with code 16, leaves no code in line, keeps the connection
        // closed and leaves the menus off with the "no archive" panel and label.
        if (caso.tipo < 0) {
            ASSERT_EQ(risposte.mostrati().size(), 1);
            EXPECT_EQ(risposte.mostrati()[0].testo, "Password non corretta. Accesso negato! ");
            EXPECT_EQ(risposte.mostrati()[0].codice, 16);
            EXPECT_EQ(TipoUtente(), 255);
            EXPECT_EQ(mDittaInLinea::Codice, "");
            EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione));
            EXPECT_FALSE(m_main.menuAttivi);
            EXPECT_EQ(m_main.pannello, "** NESSUN ARCHIVIO IN LINEA **");
            EXPECT_EQ(m_main.etichetta, "** CLICCA per Aprire un Archivio **");
            continue;
        }
        // The administrator gets no message; the operator and guest get "Benvenuto!".
        ASSERT_EQ(risposte.mostrati().size(), caso.tipo == 0 ? 0 : 1);
        if (caso.tipo > 0) {
            EXPECT_EQ(risposte.mostrati()[0].testo, "Benvenuto!");
        }
        EXPECT_EQ(TipoUtente(), caso.tipo);
        // 3 is also the value the reserved-documents test gets whenever the exact reserved
        // password is not given.
        EXPECT_EQ(dati.Item("DocRiservati").toInt(), 3);
        EXPECT_EQ(dati.Item("PasswordRiservati").toString(), caso.archivio.riservati.value_or(QString()));
        EXPECT_TRUE(dati.Item("StampaLogo").toBool());
        EXPECT_EQ(mDittaInLinea::Codice, "ABC");
        EXPECT_EQ(mDittaInLinea::Descrizione, "Archivio Uno");
        EXPECT_TRUE(qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione));
        EXPECT_TRUE(m_main.menuAttivi);
        EXPECT_EQ(m_main.pannello, "Archivio: ABC - Archivio Uno");
        EXPECT_EQ(m_main.suggerimento, "CLICCA per Chiudere l'Archivio in Linea");
        // Closed so that the next case starts with no archive in line.
        mDittaInLinea::ChiudiArchivio(true, true);
    }
}

TEST_F(LoginArchivio, AmpersandsInTheRecentListStatusBarAndLabel)
{
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Uffici & Servizi Generali del Comune"),
                 {QStringLiteral("Gestore1"), {}, {}, {}});
    Apri(QStringLiteral("Gestore1"));
    ASSERT_EQ(m_main.mru.NumeroVoci(), 1);
    // The recent-list entry doubles the & and is 30 characters long counted after the doubling:
    // "ABC - Uffici && Servizi Genera".
    EXPECT_EQ(m_main.mru.Voce(1), "ABC - Uffici && Servizi Genera");
    EXPECT_TRUE(m_main.segnoMRU);
    // The status panel keeps the single &, while the label doubles it like the menu entry.
    EXPECT_EQ(m_main.pannello, "Archivio: ABC - Uffici & Servizi Generali del Comune");
    EXPECT_EQ(m_main.etichetta, "ABC - Uffici && Servizi Generali del Comune");

    RispondiDialogo<frmPassword>(QStringLiteral("frmPassword"), QStringLiteral("Gestore1"));
    // Opening from the shortened, escaped entry must still find ABC and bring back the full
    // description; the list stays at one entry, so the reopening adds no duplicate.
    mDittaInLinea::ApriArchivioDaMRU(m_main.mru.Voce(1));
    EXPECT_EQ(mDittaInLinea::Codice, "ABC");
    EXPECT_EQ(mDittaInLinea::Descrizione, "Uffici & Servizi Generali del Comune");
    EXPECT_EQ(m_main.mru.NumeroVoci(), 1);
}

TEST_F(LoginArchivio, ClosingWithoutAPasswordLeavesNoArchive)
{
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"), {QStringLiteral("Gestore1"), {}, {}, {}});
    qoSistema::RisposteMessaggio risposte;
    Apri(std::nullopt);
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    EXPECT_EQ(TipoUtente(), 255);
    EXPECT_EQ(mDittaInLinea::Codice, "");
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione));
    EXPECT_EQ(m_main.pannello, "** NESSUN ARCHIVIO IN LINEA **");
    EXPECT_EQ(m_main.mru.NumeroVoci(), 0);
}

TEST_F(LoginArchivio, ReservedDocumentsOpenOnlyForTheExactPassword)
{
    // Each case resets DocRiservati to 4 and then checks the value Esegui returns.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QStringLiteral("Riserv1"));
    struct Caso
    {
        std::optional<QString> digitata;
        int atteso;
    };
    for (const Caso& caso : {Caso{QStringLiteral("Riserv1"), 4}, Caso{QStringLiteral("riserv1"), 3},
                             Caso{QStringLiteral(" Riserv1"), 3}, Caso{std::nullopt, 3}}) {
        SCOPED_TRACE(caso.digitata.value_or("<closed>").toStdString());
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), 4);
        int allApertura = 0;
        // The callback runs once the dialog is showing. Reading 3 there in every case shows that
        // DocRiservati is already lowered before the password is asked.
        RispondiDialogo<frmPasswordDocumenti>(QStringLiteral("frmPasswordDocumenti"), caso.digitata, [&] {
            allApertura = mDittaInLinea::colDatiGlobali().Item(QStringLiteral("DocRiservati")).toInt();
        });
        // Only the exact "Riserv1" gives 4; a change of case, a leading space or closing the
        // dialog give 3.
        EXPECT_EQ(frmPasswordDocumenti::Esegui(&m_main.finestra), caso.atteso);
        EXPECT_EQ(allApertura, 3);
    }
}

} // namespace
