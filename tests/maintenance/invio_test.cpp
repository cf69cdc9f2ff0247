// Sending a support request to the loopback server: the request with an archive copy, a test
// message that comes back as its reply, an interrupted upload, and no server at all.
#include "tests/maintenance/prova_assistenza.h"

#include "core/sistema.h"
#include "platform/text/ansi.h"
#include "platform/zip/qozip.h"
#include "shell/dittainlinea.h"
#include "shell/uscita.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

namespace {

// Fixed request code from which the expected package names and history rows are built.
const QString kCodice = QStringLiteral("20261214-3600000");

// The entries of a package, and the text of one of them.
QStringList Voci(const QString& pacchetto)
{
    // Entries are numbered from 1 to NumeroVoci. A package that fails to open yields an empty
    // list, which then fails the comparison.
    QOZip zip;
    zip.Archivio = pacchetto;
    QStringList voci;
    if (zip.Apri())
        for (int i = 1; i <= zip.NumeroVoci(); ++i)
            voci << zip.NomeVoce(i);
    return voci;
}

// Extracts the whole package into a temporary folder that is removed on return, then reads the one
// entry through ansi::decodifica. Any failure to open, extract or read gives an empty string.
QString TestoVoce(const QString& pacchetto, const QString& voce)
{
    QTemporaryDir cartella;
    QOZip zip;
    zip.Archivio = pacchetto;
    zip.CartellaDestinazione = cartella.path();
    if (!zip.Apri() || !zip.Estrai())
        return {};
    QFile file(cartella.filePath(voce));
    return file.open(QIODevice::ReadOnly) ? ansi::decodifica(file.readAll()) : QString();
}

} // namespace

class InvioRichiestaTest : public ProvaAssistenza
{
protected:
    // The archive copy: a package of `byte` random bytes in the destination, as the backup leaves it.
    void CopiaFinta(qint64 byte)
    {
        // Replaces the backup step. Each archive is recorded in m_copie as
        // "title:code:description", and the package file is written into the destination. It
        // returns false when that file cannot be created.
        frmServizioAssistenza::ImpostaCopiaSicurezza(
            [this, byte](const QString& cTitolo, const QString& cDestinazione, const QString&,
                const QList<mBackupRestore::ArchivioDaCopiare>& archivi,
                QWidget*) {
                for (const mBackupRestore::ArchivioDaCopiare& archivio : archivi)
                    m_copie << cTitolo + u':' + archivio.Codice + u':' + archivio.Descrizione;
                QFile file(cDestinazione + QStringLiteral("/Pelvora.QOB"));
                if (!file.open(QIODevice::WriteOnly))
                    return false;
                // The payload is byte / 4 words of 32 bits. For example, 2048 gives 512 words
                // written as 2048 bytes, and a size that is not a multiple of 4 is rounded down.
                QList<quint32> dati(byte / 4);
                QRandomGenerator::global()->fillRange(dati.data(), dati.size());
                file.write(reinterpret_cast<const char*>(dati.constData()), qint64(dati.size()) * 4);
                return true;
            });
    }

    // Archives the fake copy was asked for, in call order.
    QStringList m_copie;
};

// Replying to a case from the history sends the request with an archive copy. It expects three
// messages, one package holding the request text and the copy, one reopening logged with code and
// description, and three history rows.
TEST_F(InvioRichiestaTest, AReplyWithAnArchiveCopyReachesTheServerAndReopensItsCase)
{
    Server();
    // Two earlier rows for the same code, two days and one day back.
    Riga(kCodice, QStringLiteral("I"), QStringLiteral("C"), m_adesso.addDays(-2));
    Riga(kCodice, QStringLiteral("R"), QStringLiteral("C"), m_adesso.addDays(-1));
    // The shell's own archive in line and its real close, which clears the code and the description
    // before the copy is made; only the reopening is recorded.
    mDittaInLinea::Codice = QStringLiteral("ABC");
    mDittaInLinea::Descrizione = QStringLiteral("Ufficio tecnico");
    Catalogo({{QStringLiteral("ABC"), QStringLiteral("Ufficio tecnico")}});
    // Ripristina brings back the shell's own hooks before Installa sets the reopening recorder in
    // the fourth position.
    manutenzione::ArchivioInLinea::Ripristina();
    manutenzione::ArchivioInLinea::Installa(
        {{}, {}, {}, [this](const QString& codice, const QString& descrizione) {
             m_mosse << QStringLiteral("Riapri:") + codice + u':' + descrizione;
         }});
    CopiaFinta(2048);
    frmServizioAssistenza& f = Apri();
    f.qoExplorerBar1->setSchedaInput(0);
    f.grdCronologia->selectRow(1);

    // Answers the message boxes in this order and records each one shown, the first answered with
    // a yes.
    qoSistema::RisposteMessaggio risposte({qoSistema::kSI, qoSistema::kOK, qoSistema::kOK});
    f.cmdButton[1]->click();
    m_adesso = m_adesso.addSecs(60);
    Invia(f, true);
    ASSERT_EQ(risposte.mostrati().size(), 3);
    EXPECT_EQ(risposte.mostrati()[2].testo, "La richiesta al Servizio Assistenza è stata inviata con successo!");

    const QString nome = QStringLiteral("Pelvora-") + kCodice + QStringLiteral(".QOB");
    EXPECT_EQ(FileServer("INVIO"), QStringList{nome});
    const QString pacchetto = m_server->root() + QStringLiteral("ASSISTENZA/INVIO/") + nome;
    EXPECT_EQ(Voci(pacchetto), QStringList({"RICHIESTA.TMP", "Pelvora.QOB"}));
    EXPECT_EQ(TestoVoce(pacchetto, QStringLiteral("RICHIESTA.TMP")),
        QStringLiteral("OGGETTO:\r\nRE: Stampa\r\nDESCRIZIONE:\r\n") + QString(60, u'x'));
    EXPECT_EQ(m_copie, QStringList{"Servizio Assistenza:ABC:Ufficio tecnico"});
    EXPECT_EQ(m_mosse, QStringList({"Riapri:ABC:Ufficio tecnico"}));
    // The shell's close cleared the code and the recorder does not set it back, so an empty code
    // shows that only the recorder ran.
    EXPECT_EQ(mDittaInLinea::Codice, "") << "the recorder reopened nothing";
    EXPECT_EQ(Righe(), QStringList({kCodice + " I A", kCodice + " R A", kCodice + " I A"}));
    // After success the window hides or deletes itself. Attendi polls until either has happened.
    EXPECT_TRUE(Attendi([this] { return !m_finestra || !m_finestra->isVisible(); }));
}

// With ABC in line, a copy requested for XYZ must carry XYZ's description from the catalogue. The
// archive in line is closed and reopened around the copy.
TEST_F(InvioRichiestaTest, TheCopyOfAnotherArchiveGoesWithThatArchivesDescription)
{
    Server();
    m_codiceInLinea = QStringLiteral("ABC");
    Catalogo({{QStringLiteral("ABC"), QStringLiteral("ARCHIVIO DI PROVA")},
        {QStringLiteral("XYZ"), QStringLiteral("Magazzino")}});
    CopiaFinta(2048);
    frmServizioAssistenza& f = Apri();
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    Invia(f, true, QStringLiteral("XYZ"));
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[1].testo, "La richiesta al Servizio Assistenza è stata inviata con successo!");
    EXPECT_EQ(m_copie, QStringList{"Servizio Assistenza:XYZ:Magazzino"});
    EXPECT_EQ(m_mosse, QStringList({"Chiudi", "Riapri:ABC"}));
}

// The project's server and Debian's vsftpd, which lists only with LIST.
class ServerFtpReale : public InvioRichiestaTest, public ::testing::WithParamInterface<FtpTestServer::Kind>
{
};

// Runs each parametrized test once for each server kind, and the name function gives readable test
// suffixes.
INSTANTIATE_TEST_SUITE_P(, ServerFtpReale,
    ::testing::Values(FtpTestServer::Kind::Pyftpdlib, FtpTestServer::Kind::Vsftpd),
    [](const ::testing::TestParamInfo<FtpTestServer::Kind>& server) {
        return server.param == FtpTestServer::Kind::Vsftpd ? "vsftpd" : "pyftpdlib";
    });

TEST_P(ServerFtpReale, ARequestWithAnArchiveCopyArrivesWholeUnderItsFinalName)
{
    Server({.kind = GetParam()});
    m_codiceInLinea = QStringLiteral("ABC");
    // A 300 KiB copy, large enough to need more than a single small transfer.
    CopiaFinta(300 * 1024);
    frmServizioAssistenza& f = Apri();
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    Invia(f, true);
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[1].testo, "La richiesta al Servizio Assistenza è stata inviata con successo!");
    const QString nome = QStringLiteral("Pelvora-") + kCodice + QStringLiteral(".QOB");
    ASSERT_EQ(FileServer("INVIO"), QStringList{nome});
    EXPECT_EQ(Voci(m_server->root() + QStringLiteral("ASSISTENZA/INVIO/") + nome),
        QStringList({"RICHIESTA.TMP", "Pelvora.QOB"}));
    EXPECT_EQ(Righe(), QStringList{kCodice + " I A"});
}

// A test message goes to RICEZIONE instead of INVIO, under the code with "PROVA" appended. A
// second window then finds it as one new message and receives it, which closes both history rows.
TEST_P(ServerFtpReale, ATestMessageComesBackAsItsOwnReply)
{
    Server({.kind = GetParam()});
    frmServizioAssistenza& f = Apri();
    f.etcLabel_Click(2);
    {
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
        Invia(f);
        ASSERT_EQ(risposte.mostrati().size(), 2);
    }
    const QString codice = kCodice + QStringLiteral("PROVA");
    EXPECT_EQ(FileServer("RICEZIONE"), QStringList{QStringLiteral("Pelvora-") + codice + QStringLiteral(".QOB")});
    EXPECT_TRUE(FileServer("INVIO").isEmpty());
    EXPECT_EQ(Righe(), QStringList{codice + " I A"});
    // Waits until the first window is destroyed before Apri builds a new one.
    ASSERT_TRUE(Attendi([this] { return !m_finestra; }));

    frmServizioAssistenza& g = Apri();
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kSI});
    g.CercaRisposte();
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[1].testo, "1 nuovo messaggio dal Servizio Assistenza.\r\nSi desidera riceverlo adesso?");
    EXPECT_TRUE(FileServer("RICEZIONE").isEmpty());
    EXPECT_EQ(Righe(), QStringList({codice + " I C", codice + " R C"}));
    EXPECT_EQ(g.grdCronologia->item(g.grdCronologia->rowCount() - 1, 2)->text(),
        "Il messaggio di test trasmissione è stato ricevuto correttamente dal Servizio Assistenza!");
}

// A throttled server and a 24 MiB copy keep the upload running long enough for the timer to act.
TEST_F(InvioRichiestaTest, AnInterruptedUploadLeavesNothingAndTheExitWaitsForIt)
{
    Server({256 * 1024, false});
    m_codiceInLinea = QStringLiteral("ABC");
    CopiaFinta(24 * 1024 * 1024);
    frmServizioAssistenza& f = Apri();

    bool uscitaRifiutata = false;
    QTimer controllo;
    controllo.setInterval(50);
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        // The timer acts only once the upload message is shown and the progress has passed 2000.
        if (f.etcUserInfo->text() != QLatin1String("Invio archivi al Servizio Assistenza in corso...")
            || f.barProgress->value() <= 2000)
            return;
        controllo.stop();
        // "Esci" and the close box wait while the request is on its way.
        MainModulo::ChiudiProgramma(false);
        // The refusal holds only if lChiusura stayed false, the window is still shown and its own
        // close is rejected.
        uscitaRifiutata = !MainModulo::lChiusura && f.isVisible() && !f.close();
        // The stop button interrupts the upload. The third queued answer, a yes, confirms the
        // interruption.
        f.cmdButton[0]->click();
    });
    controllo.start();
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK, qoSistema::kSI, qoSistema::kOK});
    Invia(f, true);

    EXPECT_TRUE(uscitaRifiutata);
    ASSERT_EQ(risposte.mostrati().size(), 4);
    EXPECT_TRUE(risposte.mostrati()[1].testo.startsWith(QStringLiteral("Il Servizio Assistenza sta comunicando")));
    EXPECT_EQ(risposte.mostrati()[3].testo, "La richiesta al Servizio Assistenza è stata interrotta dall'utente!");
    // After the interruption, nothing is left on the server and no history row is written. The
    // code is cleared and the form is editable again.
    EXPECT_TRUE(FileServer("INVIO").isEmpty());
    EXPECT_TRUE(Righe().isEmpty());
    EXPECT_EQ(m_mosse, QStringList({"Chiudi", "Riapri:ABC"}));
    ASSERT_TRUE(m_finestra);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.cCodiceRichiesta, "");
    EXPECT_TRUE(f.txtProblema->isEnabled());
    EXPECT_TRUE(f.qoExplorerBar1->ButtonOK()->isVisible());
    EXPECT_TRUE(f.qoExplorerBar1->ButtonANNULLA()->isVisible());
    EXPECT_FALSE(f.cmdButton[0]->isVisible());
    EXPECT_FALSE(f.corProgress->isVisible());
}

TEST_F(InvioRichiestaTest, WithoutAServerTheServiceSaysSoBeforeTheRequestIsFilledIn)
{
    // An empty server setting must stop the request before the form is filled in.
    Imposta(QStringLiteral("ServerAssistenza"), QString());
    frmServizioAssistenza& f = Apri();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // From the history by its button, and from the presentation by the panel's command.
    for (const std::uint8_t partenza : {std::uint8_t(0), std::uint8_t(2)}) {
        SCOPED_TRACE(int(partenza));
        // Case 0 starts from the history and presses its button with Return. Case 2 starts from
        // the presentation and switches to tab 1.
        f.qoExplorerBar1->setSchedaInput(partenza);
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
        if (partenza == 0) {
            f.cmdButton[2]->setFocus();
            QTest::keyClick(f.cmdButton[2], Qt::Key_Return);
        } else {
            f.qoExplorerBar1->setSchedaInput(1);
        }
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo, "Il Servizio Assistenza non è configurato: manca l'indirizzo del server.");
        // The panel stays on the tab it started from and shows no send button.
        EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), partenza);
        EXPECT_FALSE(f.qoExplorerBar1->ButtonOK()->isVisible());
    }
    EXPECT_TRUE(Righe().isEmpty());
}

// Three failure causes, each with its own reason. The message must never contain the address, the
// user or the password.
TEST_F(InvioRichiestaTest, AFailedSendSaysWhatFailedAndNeverTheSettings)
{
    const struct
    {
        const char* caso;
        const char* motivo;
    } casi[] = {
        {"password rifiutata", "il server del Servizio Assistenza ha rifiutato l'accesso."},
        {"porta chiusa", "il server del Servizio Assistenza non è raggiungibile."},
        {"server fermo durante l'invio", "il server del Servizio Assistenza ha smesso di rispondere."},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        const QString nome = QString::fromUtf8(caso.caso);
        // A fresh server for each case, released at the end of the loop.
        Server({.throttleBytesPerSecond = 256 * 1024});
        QString indirizzo = m_server->address();
        if (nome.startsWith(u"password"))
            ImpostaCifrato(QStringLiteral("PasswordAssistenza"), QStringLiteral("sbagliata"));
        if (nome.startsWith(u"porta")) {
            // Loopback port 1, used here as a closed port.
            indirizzo = QStringLiteral("127.0.0.1:1");
            ImpostaCifrato(QStringLiteral("ServerAssistenza"), indirizzo);
        }
        Imposta(QStringLiteral("TimeoutAssistenza"), QStringLiteral("2"));
        // Only the case where the server stops needs a copy big enough, 8 MiB, for the pause to
        // fall during the upload.
        CopiaFinta(nome.startsWith(u"server") ? 8 * 1024 * 1024 : 2048);
        m_codiceInLinea = QStringLiteral("ABC");
        frmServizioAssistenza& f = Apri();
        QTimer ferma;
        ferma.setInterval(20);
        QObject::connect(&ferma, &QTimer::timeout, [&] {
            // The pause happens once the progress is 64 KiB past the 2000 mark, so the server
            // stalls in the middle of the upload.
            if (f.barProgress->value() > 2000 + 64 * 1024) {
                ferma.stop();
                m_server->pause();
            }
        });
        if (nome.startsWith(u"server"))
            ferma.start();

        qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
        Invia(f, true);
        // Resumed once Invia has returned, so that the server can be reset cleanly.
        m_server->resume();
        ASSERT_EQ(risposte.mostrati().size(), 2);
        const QString testo = risposte.mostrati()[1].testo;
        EXPECT_EQ(testo, QStringLiteral("Impossibile inviare la richiesta al Servizio Assistenza: ")
                + QString::fromUtf8(caso.motivo));
        for (const QString& impostazione : {indirizzo, m_server->user(), m_server->secret()})
            EXPECT_FALSE(testo.contains(impostazione));
        EXPECT_TRUE(Righe().isEmpty());
        EXPECT_TRUE(FileServer("INVIO").filter(QStringLiteral(".QOB")).isEmpty());
        EXPECT_TRUE(f.qoExplorerBar1->ButtonANNULLA()->isVisible());
        EXPECT_FALSE(f.cmdButton[0]->isVisible());
        // Deleting the window lets the next case's Apri build a new one with the new settings.
        delete m_finestra.data();
        m_server.reset();
    }
}

TEST_F(InvioRichiestaTest, AfterASendWithAnArchiveCopyTheKeyboardIsBackWhereTheUserPressedEnter)
{
    // The archive reopened as the shell reopens it: the active window is disabled while the archive
    // opens and its login runs, and enabled again.
    manutenzione::ArchivioInLinea::Installa({[this] { return m_codiceInLinea; },
        [] { return QStringLiteral("ARCHIVIO DI PROVA"); }, [this] { m_mosse << QStringLiteral("Chiudi"); },
        [this](const QString& codice, const QString&) {
            m_mosse << QStringLiteral("Riapri:") + codice;
            if (QWidget* attiva = QApplication::activeWindow()) {
                // Disabling the window can move keyboard focus away, and enabling it again does
                // not by itself put focus back on the button.
                attiva->setEnabled(false);
                attiva->setEnabled(true);
            }
        }});
    CopiaFinta(2048);
    m_codiceInLinea = QStringLiteral("ABC");
    frmServizioAssistenza& f = Apri();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.qoExplorerBar1->setSchedaInput(1);
    f.txtMittente->setText(QStringLiteral("Studio Rossi"));
    f.txtUtente->setText(QStringLiteral("Mario"));
    f.txtOggetto->setText(QStringLiteral("Stampa bloccata"));
    f.txtProblema->setPlainText(QString(60, u'x'));
    f.chkInviaArchivi->setChecked(true);
    f.txtCodice->setText(QStringLiteral("ABC"));
    QPushButton* invia = f.qoExplorerBar1->ButtonOK();
    invia->setFocus();

    // Nobody answers at the server named: the request stays on its card.
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    QTest::keyClick(invia, Qt::Key_Return);
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(m_mosse, QStringList({"Chiudi", "Riapri:ABC"}));
    ASSERT_TRUE(invia->isVisible());
    // After the reopening, focus must be back on the send button where Return was pressed.
    EXPECT_EQ(QApplication::focusWidget(), invia);
}
