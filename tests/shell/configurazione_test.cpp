// The archive's configuration: who may save, what a save writes to the archive and the catalogue,
// how the logo is staged and stored, and a failed save that changes nothing.
#include "tests/shell/prova_archivio.h"

#include "core/datiglobali.h"
#include "core/sistema.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/filedialogs.h"
#include "shell/frmconfigurazione.h"
#include "shell/mainmodulo.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

// A picture of one colour, as a BMP file's bytes.
QByteArray Immagine(Qt::GlobalColor colore)
{
    // Eight by eight pixels of one colour, so each colour gives its own fixed byte array that can
    // be compared with what lands in the archive's LOGO.IMG.
    QImage immagine(8, 8, QImage::Format_RGB32);
    immagine.fill(colore);
    QByteArray dati;
    // The buffer writes straight into dati, so the encoded picture is had without a file on disk.
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    immagine.save(&buffer, "BMP");
    return dati;
}

// Creates or overwrites the file with the given bytes; the ASSERT_TRUE ends only this helper on
// failure, not the calling test.
void Scrivi(const QString& file, const QByteArray& dati)
{
    QFile uscita(file);
    ASSERT_TRUE(uscita.open(QIODevice::WriteOnly));
    uscita.write(dati);
}

QByteArray Leggi(const QString& file)
{
    QFile ingresso(file);
    // A missing or unreadable file gives an empty array, so a comparison with an expected picture
    // fails instead of crashing.
    return ingresso.open(QIODevice::ReadOnly) ? ingresso.readAll() : QByteArray();
}

// Each test gets a program folder, an archive folder named ABC and a catalogue holding one row for
// ABC, with the user type reset to 0.
class ConfigurazioneArchivio : public ProvaArchivio
{
protected:
    void SetUp() override
    {
        ProvaArchivio::SetUp();
        // Both paths end in a slash, so plain concatenation such as m_archivio + "LOGO.IMG" lands
        // inside the folder.
        m_programma = m_cartella.filePath(QStringLiteral("programma/"));
        m_archivio = m_cartella.filePath(QStringLiteral("ABC/"));
        QDir().mkpath(m_programma);
        QDir().mkpath(m_archivio);
        MainModulo::ImpostaCartellaProgramma(m_programma);
        qoSistema::Percorso(5, m_archivio);
        // A LOGO.TMP left in the temp folder by an earlier test could otherwise reach this test's
        // save.
        QFile::remove(qoVersioni::CartellaTemp() + QStringLiteral("LOGO.TMP"));
        {
            // The catalogue is created in its own scope so this connection is released before
            // ApriDatabase opens the same file under the name dbCatalogoProtocolli.
            auto catalogo = db::Connection::open(m_cartella.filePath(QStringLiteral("CatalogoProtocolli.mdb")),
                qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
            catalogo.execute(QStringLiteral("CREATE TABLE ElencoProtocolli (ID COUNTER PRIMARY KEY, Codice TEXT(10),"
                                            " Descrizione TEXT(50), Chiave TEXT(50))"));
            // The key UFFICIOTECNICO is the description in upper case with the spaces taken out;
            // the save test expects the same rule for a new description.
            catalogo.execute(QStringLiteral("INSERT INTO ElencoProtocolli (Codice, Descrizione, Chiave) VALUES"
                                            " ('ABC', 'Ufficio tecnico', 'UFFICIOTECNICO')"));
        }
        ASSERT_TRUE(qoGestioneTabelle::ApriDatabase(0, QStringLiteral("CatalogoProtocolli"),
            QStringLiteral("dbCatalogoProtocolli"), m_cartella.path() + QStringLiteral("/")));
        Utente(0);
    }
    void TearDown() override
    {
        // The window is closed first, while the catalogue connection and program folder it was
        // opened with are still in place.
        Chiudi(m_finestra);
        qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbCatalogoProtocolli"));
        MainModulo::ImpostaCartellaProgramma({});
        ProvaArchivio::TearDown();
    }

    static void Utente(int tipo)
    {
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), tipo);
        // StampaLogo starts false in every test, so StampaLogo() after a save shows what that save
        // set.
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("StampaLogo"), false);
    }
    void Apri()
    {
        // m_finestra is a QPointer, so it turns null if the window deletes itself on closing; the
        // Attendi checks rely on that.
        m_finestra = new frmConfigurazione;
        ProvaArchivio::Apri(*m_finestra);
    }
    // Reads only the first record and joins its fields with '|'; empty fields leave nothing
    // between the bars, so "Ufficio tecnico|Cassaforte||P2||S2|false" has empty Prefisso1 and
    // Suffisso1.
    static QString Riga(const QString& connessione, const QString& sql)
    {
        auto rs = db::Recordset::open(qoGestioneTabelle::colDatabase(connessione), sql);
        QStringList valori;
        for (int i = 0; i < rs.fieldCount(); ++i)
            valori << rs.value(i).toString();
        return valori.join(u'|');
    }
    static QString Archivio()
    {
        // Logo is the last column, which is why the logo test only checks the ending "|true" or
        // "|false".
        return Riga(QStringLiteral("dbProtocollo"),
            QStringLiteral("SELECT Descrizione, [Note], Prefisso1, Prefisso2, Suffisso1, Suffisso2, Logo FROM Configurazione"));
    }
    static QString Catalogo()
    {
        return Riga(QStringLiteral("dbCatalogoProtocolli"), QStringLiteral("SELECT Descrizione, Chiave FROM ElencoProtocolli"));
    }
    static bool StampaLogo() { return mDittaInLinea::colDatiGlobali().Item(QStringLiteral("StampaLogo")).toBool(); }
    QString FileLogo() const { return m_archivio + QStringLiteral("LOGO.IMG"); }

    QString m_programma;
    QString m_archivio;
    QPointer<frmConfigurazione> m_finestra;
};

// One user type with the banner it should see, whether OK is enabled, and whether Cancel after an
// edit asks to save.
struct PerUtente
{
    int tipo;
    const char* banner;
    bool ok;
    bool chiede;
};

class ConfigurazionePerUtente : public ConfigurazioneArchivio, public ::testing::WithParamInterface<PerUtente>
{};

TEST_P(ConfigurazionePerUtente, BannerSaveAndClose)
{
    Utente(GetParam().tipo);
    Apri();
    EXPECT_EQ(m_finestra->lblVisualizza->text(), QString::fromUtf8(GetParam().banner));
    EXPECT_EQ(m_finestra->qoExplorerBar1->ButtonOK()->isEnabled(), GetParam().ok);
    EXPECT_EQ(m_finestra->txtDescrizione->text(), "Ufficio tecnico");

    // The close box first lets the task panel close the window, as OK is what it looks at.
    m_finestra->PrimaDellaChiusura(true);
    EXPECT_TRUE(m_finestra->qoExplorerBar1->ButtonOK()->isEnabled());
    m_finestra->txtDescrizione->setText(QStringLiteral("Altro"));
    // Any prompt is answered No and recorded; with No the edited description must not reach the
    // archive (checked below).
    qoSistema::RisposteMessaggio risposte({qoSistema::kNO});
    m_finestra->qoExplorerBar1->ButtonANNULLA()->click();
    // Only type 0 is asked, since types 1 and 2 cannot save anyway.
    EXPECT_EQ(risposte.mostrati().size(), GetParam().chiede ? 1 : 0);
    EXPECT_TRUE(Attendi([&] { return !m_finestra || !m_finestra->isVisible(); }));
    EXPECT_EQ(Archivio(), "Ufficio tecnico|Cassaforte||P2||S2|false");
}

// Type 0 gets no banner; types 1 and 2 get a two-line banner split by "\r\n".
INSTANTIATE_TEST_SUITE_P(ConfigurazioneArchivio, ConfigurazionePerUtente,
    ::testing::Values(PerUtente{0, "", true, true},
        PerUtente{1, "UTENTE: OPERATORE\r\n**** DATI NON MODIFICABILI ****", false, false},
        PerUtente{2, "UTENTE: OSPITE\r\n**** DATI NON MODIFICABILI ****", false, false}));

TEST_F(ConfigurazioneArchivio, EscAsksToSaveOnlyWhenAFieldOrTheLogoChanged)
{
    const QString immagine = m_cartella.filePath(QStringLiteral("scelta.bmp"));
    Scrivi(immagine, Immagine(Qt::blue));
    // Each case makes one kind of change before Esc and says whether Esc should then ask to save.
    const struct
    {
        const char* nome;
        std::function<void(frmConfigurazione&)> cambia;
        bool chiede;
    } casi[] = {
        {"niente", [](frmConfigurazione&) {}, false},
        {"descrizione", [](frmConfigurazione& f) { QTest::keyClicks(f.txtDescrizione, QStringLiteral("x")); }, true},
        {"note", [](frmConfigurazione& f) { QTest::keyClicks(f.txtNote, QStringLiteral("x")); }, true},
        {"prefisso", [](frmConfigurazione& f) { QTest::keyClicks(f.txtPrefisso1, QStringLiteral("x")); }, true},
        {"casella del logo", [](frmConfigurazione& f) { QTest::keyClick(f.chkLogo, Qt::Key_Space); }, true},
        {"immagine del logo",
            [&](frmConfigurazione& f) {
                f.chkLogo->setChecked(true);
                // The box is ticked and its changed flag cleared first, so only the picture choice
                // counts as the change.
                f.qoExplorerBar1->aDati(frmConfigurazione::kLogo)->Modificato = false;
                // The next file dialog is answered with the blue picture's path.
                dialoghi::RisposteProgrammate scelta({immagine});
                f.cmdLogo_Click();
            },
            true},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Apri();
        // Esc is sent to QApplication::focusWidget(), so the window must be active for the focus
        // to be inside it.
        m_finestra->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_finestra));
        caso.cambia(*m_finestra);
        qoSistema::RisposteMessaggio risposte({qoSistema::kNO});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Answering No must leave the archive's row as it was (checked below).
        EXPECT_EQ(risposte.mostrati().size(), caso.chiede ? 1 : 0);
        EXPECT_TRUE(Attendi([&] { return !m_finestra || !m_finestra->isVisible(); }));
        EXPECT_EQ(Archivio(), "Ufficio tecnico|Cassaforte||P2||S2|false");
        // The window is closed before the next case opens a fresh one in m_finestra.
        Chiudi(m_finestra);
    }
}

TEST_F(ConfigurazioneArchivio, OperatorsForcedConfirmWritesNothing)
{
    Utente(1);
    Apri();
    m_finestra->txtDescrizione->setText(QStringLiteral("Altro"));
    std::int32_t id = 0;
    // Calling SchedaConferma directly gets past the disabled OK; for a type 1 user neither the
    // archive nor the catalogue may change.
    m_finestra->SchedaConferma(m_finestra->qoExplorerBar1->aDatis(), id);
    EXPECT_EQ(Archivio(), "Ufficio tecnico|Cassaforte||P2||S2|false");
    EXPECT_EQ(Catalogo(), "Ufficio tecnico|UFFICIOTECNICO");
}

TEST_F(ConfigurazioneArchivio, AdministratorSaveWritesArchiveCatalogueAndSession)
{
    Apri();
    m_finestra->txtDescrizione->setText(QStringLiteral("Ufficio tecnico, sede 2"));
    m_finestra->txtNote->setPlainText(QStringLiteral("Nuove note"));
    m_finestra->txtPrefisso1->setText(QStringLiteral("UT/"));
    m_finestra->txtSuffisso1->setText(QStringLiteral("/S"));
    m_finestra->chkLogo->setChecked(true);
    qoSistema::RisposteMessaggio risposte;
    // A type 0 save must show no message and update the archive, the catalogue and the session
    // data together.
    m_finestra->qoExplorerBar1->Conferma();

    EXPECT_TRUE(risposte.mostrati().isEmpty());
    // Only the edited columns change; Prefisso2 and Suffisso2 keep P2 and S2.
    EXPECT_EQ(Archivio(), "Ufficio tecnico, sede 2|Nuove note|UT/|P2|/S|S2|true");
    // "Ufficio tecnico, sede 2" gives the key UFFICIOTECNICOSEDE2: upper case, with the spaces and
    // the comma removed.
    EXPECT_EQ(Catalogo(), "Ufficio tecnico, sede 2|UFFICIOTECNICOSEDE2");
    EXPECT_TRUE(StampaLogo());
    EXPECT_EQ(mDittaInLinea::Descrizione, "Ufficio tecnico, sede 2");
}

struct CasoLogo
{
    const char* nome;
    bool predefinito;   // the program folder holds LOGO.IMG (red)
    bool proprio;       // the archive holds LOGO.IMG (green)
    const char* scelta; // "" no choice, "annulla", "immagine" (blue), "testo"
    bool spunta;
    const char* atteso; // the archive's LOGO.IMG after the save: "", "rosso", "verde", "blu"
};

// Gives each parameter set its nome in gtest's output instead of a byte dump.
void PrintTo(const CasoLogo& caso, std::ostream* out)
{
    *out << caso.nome;
}

class LogoArchivio : public ConfigurazioneArchivio, public ::testing::WithParamInterface<CasoLogo>
{};

TEST_P(LogoArchivio, StagedPictureIsStoredBySave)
{
    const CasoLogo& caso = GetParam();
    const QHash<QString, QByteArray> colori{{"rosso", Immagine(Qt::red)}, {"verde", Immagine(Qt::green)},
        {"blu", Immagine(Qt::blue)}};
    if (caso.predefinito)
        Scrivi(m_programma + QStringLiteral("LOGO.IMG"), colori["rosso"]);
    if (caso.proprio)
        Scrivi(FileLogo(), colori["verde"]);
    const QString immagine = m_cartella.filePath(QStringLiteral("scelta.bmp"));
    const QString testo = m_cartella.filePath(QStringLiteral("scelta.jpg"));
    Scrivi(immagine, colori["blu"]);
    // A .jpg name with text inside; the "testo scelto" case expects such a choice to leave no logo
    // in the archive.
    Scrivi(testo, "non una immagine");
    Apri();
    // The box is ticked before the logo button is used, and set to the case's final state only
    // afterwards.
    m_finestra->chkLogo->setChecked(true);
    const QString scelta = QString::fromUtf8(caso.scelta);
    if (!scelta.isEmpty()) {
        // Any other choice, here "annulla", is answered with an empty path; the "annullato" case
        // expects the archive's green picture to stay.
        dialoghi::RisposteProgrammate risposte(
            {scelta == "immagine" ? immagine : scelta == "testo" ? testo : QString()});
        m_finestra->cmdLogo_Click();
        // Exactly one file dialog must be opened, starting in the home folder with the picture
        // filter.
        ASSERT_EQ(risposte.richieste().size(), 1);
        EXPECT_EQ(risposte.richieste().front().cartellaIniziale, QDir::homePath());
        EXPECT_EQ(risposte.richieste().front().filtro, "Immagini (*.bmp *.jpg *.gif)");
    }
    m_finestra->chkLogo->setChecked(caso.spunta);
    qoSistema::RisposteMessaggio messaggi;
    m_finestra->qoExplorerBar1->Conferma();

    EXPECT_TRUE(messaggi.mostrati().isEmpty());
    const QString atteso = QString::fromUtf8(caso.atteso);
    // The archive holds LOGO.IMG exactly when a colour is expected, e.g. red copied from the
    // program folder in "predefinito", none in "nessuno".
    EXPECT_EQ(QFile::exists(FileLogo()), !atteso.isEmpty());
    if (!atteso.isEmpty()) {
        EXPECT_EQ(Leggi(FileLogo()), colori[atteso]);
    }
    // A staged ".nuovo" copy must never be left beside LOGO.IMG after a save.
    EXPECT_FALSE(QFile::exists(FileLogo() + QStringLiteral(".nuovo")));
    // In "casella tolta" the blue picture is stored all the same, while StampaLogo and the Logo
    // column follow the unticked box.
    EXPECT_EQ(StampaLogo(), caso.spunta);
    EXPECT_TRUE(Archivio().endsWith(caso.spunta ? QStringLiteral("|true") : QStringLiteral("|false")));
}

INSTANTIATE_TEST_SUITE_P(ConfigurazioneArchivio, LogoArchivio,
    ::testing::Values(CasoLogo{"predefinito", true, false, "", true, "rosso"},
        CasoLogo{"proprio sul predefinito", true, true, "", true, "verde"},
        CasoLogo{"nessuno", false, false, "", true, ""},
        CasoLogo{"scelto", false, true, "immagine", true, "blu"},
        CasoLogo{"testo scelto", false, false, "testo", true, ""},
        CasoLogo{"annullato", false, true, "annulla", true, "verde"},
        CasoLogo{"casella tolta", false, false, "immagine", false, "blu"}));

TEST_F(ConfigurazioneArchivio, FailedSaveChangesNothingAndKeepsTheCard)
{
    Scrivi(FileLogo(), Immagine(Qt::green));
    const QString immagine = m_cartella.filePath(QStringLiteral("scelta.bmp"));
    Scrivi(immagine, Immagine(Qt::blue));
    // Emptying the catalogue is what makes this save fail: nothing in the archive, session or logo
    // may change.
    qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli")).execute(QStringLiteral("DELETE FROM ElencoProtocolli"));
    Apri();
    {
        // The scope ends the programmed dialog answer before the save.
        dialoghi::RisposteProgrammate risposte({immagine});
        m_finestra->chkLogo->setChecked(true);
        m_finestra->cmdLogo_Click();
    }
    m_finestra->txtDescrizione->setText(QStringLiteral("Altro"));
    qoSistema::RisposteMessaggio messaggi;
    m_finestra->qoExplorerBar1->Conferma();

    ASSERT_EQ(messaggi.mostrati().size(), 1);
    EXPECT_TRUE(messaggi.mostrati().front().testo.startsWith(QStringLiteral("Configurazione NON salvata: ")));
    // The failure message is shown with code 16.
    EXPECT_EQ(messaggi.mostrati().front().codice, 16);
    EXPECT_EQ(Archivio(), "Ufficio tecnico|Cassaforte||P2||S2|false");
    EXPECT_FALSE(StampaLogo());
    EXPECT_EQ(mDittaInLinea::Descrizione, "Ufficio tecnico");
    // The green picture stays even though blue was staged before the failed save.
    EXPECT_EQ(Leggi(FileLogo()), Immagine(Qt::green));
    EXPECT_FALSE(QFile::exists(FileLogo() + QStringLiteral(".nuovo")));
    // Pending events run before checking, so a deferred close would already have hidden the
    // window.
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_finestra && m_finestra->isVisible());
    // The window keeps the user's edit, so the save can be tried again.
    EXPECT_EQ(m_finestra->txtDescrizione->text(), "Altro");
}

} // namespace
