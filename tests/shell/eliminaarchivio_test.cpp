/*
 * Tests deleting the archive in line through frmElimina: a wrong password or a switched archive
 * changes nothing, a deletion turns the folder into ABC.BAK and drops its catalogue row, and each
 * failure puts folder, backup and catalogue back. The fixture makes ABC with password Gestore1 and
 * VUOTA with none. Each test puts one archive in line with InLinea, then Elimina opens the window,
 * types the password and presses OK. RisposteMessaggio records every message shown, and Cartelle
 * and Catalogo show what is left on disk and in the catalogue.
 */
#include "archivi_fixture.h"

#include "platform/files/bloccouso.h"
#include "shell/frmelimina.h"

#include <QFile>

namespace {

class EliminaArchivio : public ArchiviTest
{
protected:
    void SetUp() override
    {
        ArchiviTest::SetUp();
        CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"), {QStringLiteral("Gestore1"), {}, {}, {}});
        // VUOTA has no password, so no password can delete it.
        CreaArchivio(QStringLiteral("VUOTA"), QStringLiteral("Senza password"), {QString(), {}, {}, {}});
    }

    void TearDown() override
    {
        // Puts the real rename back in case a test left its stub installed.
        frmElimina::ImpostaRinomina({});
        if (m_elimina) {
            m_elimina->close();
            delete m_elimina.data();
        }
        ArchiviTest::TearDown();
    }

    // Puts the archive in line (its login is not the business of these tests).
    static void InLinea(const QString& codice)
    {
        mDittaInLinea::ImpostaDittaInLinea(codice);
        // The messages quote this text, e.g. "Archivio ABC - Descrizione in linea eliminato con
        // successo!".
        mDittaInLinea::Descrizione = QStringLiteral("Descrizione in linea");
        ASSERT_TRUE(qoGestioneTabelle::ApriDatabase(5, QStringLiteral("Protocollo"), mDittaInLinea::kConnessione));
    }

    // Opens the window on the archive in line, types the password and presses OK.
    void Elimina(const QString& password)
    {
        m_elimina = new frmElimina();
        m_elimina->show();
        ASSERT_NE(FinestraPronta<frmElimina>(QStringLiteral("frmElimina")), nullptr);
        // frmElimina takes the password in its txtDescrizione box.
        m_elimina->findChild<QLineEdit*>(QStringLiteral("txtDescrizione"))->setText(password);
        m_elimina->qoExplorerBar1->ButtonOK()->click();
    }

    // Creates an empty file; only its existence is checked later.
    static void Scrivi(const QString& percorso)
    {
        QFile file(percorso);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString Cartelle() const
    {
        // Hidden folders are listed too, sorted by name and joined with commas, e.g.
        // "ABC,ABC.BAK,VUOTA".
        return QDir(archivi()).entryList(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name).join(',');
    }

    QPointer<frmElimina> m_elimina;
};

TEST_F(EliminaArchivio, WrongOrMissingPasswordChangesNothing)
{
    struct Caso
    {
        const char* codice;
        const char* password;
    };
    // "gestore1" differs from Gestore1 only in case and is refused; VUOTA is refused with an empty
    // password and with a single space.
    for (const Caso& caso : {Caso{"ABC", "gestore1"}, Caso{"ABC", ""}, Caso{"VUOTA", ""}, Caso{"VUOTA", " "}}) {
        SCOPED_TRACE(std::string(caso.codice) + "/" + caso.password);
        InLinea(QString::fromLatin1(caso.codice));
        qoSistema::RisposteMessaggio risposte;
        Elimina(QString::fromLatin1(caso.password));
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo,
                  "Eliminazione archivio NON effettuata: la password inserita non è corretta!");
        EXPECT_TRUE(m_elimina->isVisible());
        EXPECT_EQ(mDittaInLinea::Codice, caso.codice);
        EXPECT_EQ(Cartelle(), "ABC,VUOTA");
        EXPECT_EQ(Catalogo(), (QStringList{"ABC", "VUOTA"}));
        m_elimina->close();
        delete m_elimina.data();
        // Takes the archive off line before the next case puts one in line again.
        mDittaInLinea::ChiudiArchivio(true, true);
    }
}

TEST_F(EliminaArchivio, AnotherArchiveInLineAtOkIsRefused)
{
    InLinea(QStringLiteral("ABC"));
    m_elimina = new frmElimina();
    m_elimina->show();
    ASSERT_NE(FinestraPronta<frmElimina>(QStringLiteral("frmElimina")), nullptr);
    // The archive in line changes after the window opened; OK with ABC's password must then show
    // one message and delete nothing.
    mDittaInLinea::ChiudiArchivio(false, true);
    InLinea(QStringLiteral("VUOTA"));
    qoSistema::RisposteMessaggio risposte;
    m_elimina->findChild<QLineEdit*>(QStringLiteral("txtDescrizione"))->setText(QStringLiteral("Gestore1"));
    m_elimina->qoExplorerBar1->ButtonOK()->click();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(Cartelle(), "ABC,VUOTA");
}

TEST_F(EliminaArchivio, DeletionMovesTheFolderAsideAndDropsTheCatalogueRow)
{
    // An older ABC.BAK, with a link to a folder outside that must survive its removal.
    QDir().mkpath(archivi() + "ABC.BAK");
    Scrivi(archivi() + "ABC.BAK/vecchio.txt");
    QDir().mkpath(dati() + "fuori");
    Scrivi(dati() + "fuori/tenere.txt");
    // After the deletion the link's target must still hold tenere.txt, so removing the old backup
    // must not reach through the link.
    ASSERT_TRUE(QFile::link(dati() + "fuori", archivi() + "ABC.BAK/collegamento"));
    InLinea(QStringLiteral("ABC"));
    qoSistema::RisposteMessaggio risposte;
    // Spaces around the password are ignored; the same rule turned VUOTA's single space into an
    // empty password.
    Elimina(QStringLiteral("  Gestore1 "));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, "Archivio ABC - Descrizione in linea eliminato con successo!");
    // ABC became ABC.BAK in place of the old backup: Protocollo.mdb is in it and vecchio.txt is
    // gone.
    EXPECT_EQ(Cartelle(), "ABC.BAK,VUOTA");
    EXPECT_TRUE(QFileInfo::exists(archivi() + "ABC.BAK/Protocollo.mdb"));
    EXPECT_FALSE(QFileInfo::exists(archivi() + "ABC.BAK/vecchio.txt"));
    EXPECT_TRUE(QFileInfo::exists(dati() + "fuori/tenere.txt"));
    EXPECT_EQ(Catalogo(), QStringList{"VUOTA"});
    // A deletion also takes the archive off line, updates the main panel and closes its
    // connection.
    EXPECT_EQ(mDittaInLinea::Codice, "");
    EXPECT_EQ(m_main.pannello, "** NESSUN ARCHIVIO IN LINEA **");
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione));
}

TEST_F(EliminaArchivio, FailuresPutEverythingBack)
{
    struct Caso
    {
        const char* nome;
        std::function<void()> prepara;
        QString causa;
        int tentativi; // of the archive folder's rename
    };
    // Holds a shared lock on ABC as another workstation would.
    std::unique_ptr<BloccoUso> altraPostazione;
    int tentativi = 0;
    // Only the rename of the ABC folder is refused and counted; other renames go through to
    // QFile::rename.
    const auto rinominaRifiutata = [&](const QString& da, const QString& a, QString& errore) {
        if (!da.endsWith(QStringLiteral("/ABC")))
            return QFile::rename(da, a);
        ++tentativi;
        errore = QStringLiteral("16 Device or resource busy");
        return false;
    };
    const Caso casi[] = {
        {"in use elsewhere",
         [&] {
             altraPostazione = std::make_unique<BloccoUso>();
             ASSERT_TRUE(altraPostazione->Prendi(archivi() + "ABC/", BloccoUso::Modo::Condiviso));
         },
         QStringLiteral("(Archivio in uso su un'altra postazione)"), 0},
        {"rename refused", [&] { frmElimina::ImpostaRinomina(rinominaRifiutata); },
         QStringLiteral("(16 Device or resource busy)"), 10},
        {"catalogue delete failing", [&] { m_shell.ChiudiCatalogo(); }, QString(), 0},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The old backup is rebuilt for each case, so every case can check it comes back.
        QDir().mkpath(archivi() + "ABC.BAK");
        Scrivi(archivi() + "ABC.BAK/vecchio.txt");
        tentativi = 0;
        InLinea(QStringLiteral("ABC"));
        caso.prepara();
        qoSistema::RisposteMessaggio risposte;
        Elimina(QStringLiteral("Gestore1"));
        // The lock, stub and closed catalogue are undone before the checks, so Catalogo() can read
        // and the next case starts clean.
        altraPostazione.reset();
        frmElimina::ImpostaRinomina({});
        m_shell.ApriCatalogo();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        const QString testo = risposte.mostrati()[0].testo;
        // Every failure gives one message with code 16, the archive's name and description, and
        // the cause in brackets.
        EXPECT_TRUE(testo.startsWith("Errore durante l'eliminazione dell'archivio \nABC - Descrizione in linea\n("))
            << testo.toStdString();
        EXPECT_TRUE(testo.endsWith("): l'operazione è stata annullata!")) << testo.toStdString();
        if (!caso.causa.isEmpty()) {
            EXPECT_NE(testo.indexOf(caso.causa), -1) << testo.toStdString();
        }
        EXPECT_EQ(risposte.mostrati()[0].codice, 16);
        EXPECT_EQ(tentativi, caso.tentativi);
        // Folder, backup and catalogue row are all back, yet the archive is left off line.
        EXPECT_EQ(Cartelle(), "ABC,ABC.BAK,VUOTA");
        EXPECT_TRUE(QFileInfo::exists(archivi() + "ABC/Protocollo.mdb"));
        EXPECT_TRUE(QFileInfo::exists(archivi() + "ABC.BAK/vecchio.txt"));
        EXPECT_EQ(Catalogo(), (QStringList{"ABC", "VUOTA"}));
        EXPECT_EQ(mDittaInLinea::Codice, "");
        // The wait's result is not checked; it only lets the window close before it is deleted.
        Attendi([&] { return !m_elimina || !m_elimina->isVisible(); });
        delete m_elimina.data();
    }
}

} // namespace
