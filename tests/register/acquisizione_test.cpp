// Collecting a pending document: a file chosen on disk for the main document or an attachment, or
// a page read by the scanner (SANE's test back-end) and written as a one-page PDF.
#include "prova_documenti.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the card's three ways of collecting a pending document: the file import for the main
// document, the file import for an attachment, and the scan. After each action the tests read what
// the card holds through ProvaProtocollo::Documento and Allegato, each a tuple of path, extension
// and a flag that is true for a scan. SetUp gives SANE a temporary configuration folder whose
// dll.conf lists only its test back-end, and stores the device test:0 in the registry. A test can
// call Dispositivo again to name a device that does not exist. File dialogs and message boxes are
// answered by scoped recorders that also keep every request.
class ProtocolloAcquisizione : public ProtocolloConDocumenti
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the fixture's archive and window support exist before SANE
        // is configured.
        ProtocolloConDocumenti::SetUp();
        // A dll.conf listing only "test" keeps SANE to its test back-end, so no real device on the
        // machine is probed.
        QFile config(m_sane.filePath("dll.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("test\n");
        config.close();
        // SANE reads this variable, so it must be set before the first scan; encodeName gives the
        // folder in the local 8-bit form the environment expects.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_sane.path()));
        Dispositivo(QStringLiteral("test:0"));
    }
    void TearDown() override
    {
        // m_sane is removed with the fixture, so the variable is cleared rather than left pointing
        // at a deleted folder for later tests.
        qunsetenv("SANE_CONFIG_DIR");
        ProtocolloConDocumenti::TearDown();
    }
    static void Dispositivo(const QString& nome)
    {
        // Writes the device name that the card's scan uses; the failing-scan test writes
        // "nessuno:0" here, which the test back-end does not provide.
        QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora")).ScriviValore(QStringLiteral("DispositivoScanner"), nome);
    }
    // The window of either layout, shown and active, with a new entry's card.
    frmProtocollo& NuovaVoceAttiva(bool l800)
    {
        // The focus and keyboard tests need a real focus widget, which only a shown and active
        // window gives.
        frmProtocollo& f = Apri(l800);
        f.show();
        f.activateWindow();
        // EXPECT and not ASSERT, because an ASSERT cannot return from a helper that yields a
        // reference; the card is still added if activation fails.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        f.qoExplorerBar1->AggiungiScheda();
        return f;
    }
    static QString Ricordata()
    {
        // The first test finds this value holding the folder of the last accepted import.
        return QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora")).Valore(QStringLiteral("Scanner"));
    }
    // SANE's configuration folder, deleted when the fixture is destroyed.
    QTemporaryDir m_sane;
};

} // namespace

TEST_F(ProtocolloAcquisizione, AnImportTakesAFileWithAUsableExtensionAndRemembersItsFolder)
{
    // A folder with a dot in its name, so that a file without an extension inside it still has a
    // dot in its path but none in its name.
    QDir().mkpath(Sorgenti() + "a.b");
    const QString lettera = Scrivi(Sorgenti() + "lettera.pdf", "x");
    frmProtocollo& f = Apri();
    f.qoExplorerBar1->AggiungiScheda();
    using Pendente = std::tuple<QString, QString, bool>;
    // Both refused choices must show this exact text.
    const QString estensioneMsg = "Il file scelto non ha un'estensione valida (un punto seguito da 1 a 4 lettere o cifre): "
                                  "impossibile archiviarlo.";
    struct Caso
    {
        const char* nome;
        QString scelta;        // empty: cancelled
        QString cartella;      // where the dialog opens
        Pendente pendente;     // afterwards
        const char* messaggio; // nullptr: none
    };
    // The cases run in order on one card, and each expects the state the previous ones left. Case
    // 2 opens in Sorgenti() because case 1's file was there. Cases 3 and 4 are refused ("lettera"
    // has no extension, and "jpeg2" has five characters), so the pending document stays
    // a.b/nota.TXT. The dialog keeps opening in a.b/, which shows that only accepted files move
    // the remembered folder.
    const Caso casi[] = {
        {"first import opens in the home folder", lettera, QDir::homePath() + "/", {lettera, ".pdf", false}, nullptr},
        {"the next opens where the last file was", Scrivi(Sorgenti() + "a.b/nota.TXT", "x"), Sorgenti(),
         {Sorgenti() + "a.b/nota.TXT", ".TXT", false}, nullptr},
        {"a dotted folder gives no extension", Scrivi(Sorgenti() + "a.b/lettera", "x"), Sorgenti() + "a.b/",
         {Sorgenti() + "a.b/nota.TXT", ".TXT", false}, "x"},
        {"an extension longer than four", Scrivi(Sorgenti() + "foto.jpeg2", "x"), Sorgenti() + "a.b/",
         {Sorgenti() + "a.b/nota.TXT", ".TXT", false}, "x"},
        {"a cancel keeps the file chosen before", {}, Sorgenti() + "a.b/", {Sorgenti() + "a.b/nota.TXT", ".TXT", false},
         nullptr},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Declared inside the loop, so each case sees only the messages its own click produced.
        qoSistema::RisposteMessaggio mostrati;
        // Answers the single file dialog with the case's path; an empty string answers as a
        // cancel.
        dialoghi::RisposteProgrammate scelta({caso.scelta});
        f.lblDocumento_Click();
        // One click must ask for exactly one file, whatever the answer.
        ASSERT_EQ(scelta.richieste().size(), 1);
        EXPECT_EQ(scelta.richieste().at(0).cartellaIniziale, caso.cartella);
        EXPECT_EQ(scelta.richieste().at(0).titolo, "Sfoglia");
        EXPECT_EQ(ProvaProtocollo::Documento(f), caso.pendente);
        ASSERT_EQ(mostrati.mostrati().size(), caso.messaggio ? 1 : 0);
        if (caso.messaggio) {
            EXPECT_EQ(mostrati.mostrati().at(0).testo, estensioneMsg);
            EXPECT_EQ(mostrati.mostrati().at(0).codice, 48);
        }
    }
    // After a cancel and two refusals, the value still holds the folder of the last file that was
    // accepted.
    EXPECT_EQ(Ricordata(), Sorgenti() + "a.b/");
}

// Unlike the main document, a refused or cancelled attachment choice empties the pending path. The
// extension keeps the value from the previous choice: ".pdf" after invito.pdf, and ".odt" after
// the long name. The proposed description is the file's base name, cut to 80 characters, so a
// 90-character name loses its last 10.
TEST_F(ProtocolloAcquisizione, AnAttachmentImportProposesItsNameAndACancelLeavesNothingPending)
{
    frmProtocollo& f = Apri();
    f.qoExplorerBar1->AggiungiScheda();
    QPlainTextEdit* descrizione = f.Controllo<QPlainTextEdit>("txtNomeFile");
    const QString lungo = QString(90, QLatin1Char('n'));
    struct Caso
    {
        const char* nome;
        QString scelta;
        std::tuple<QString, QString, bool> pendente;
        QString descrizione;
    };
    const Caso casi[] = {
        {"a file", Scrivi(Sorgenti() + "invito.pdf", "x"), {Sorgenti() + "invito.pdf", ".pdf", false}, "invito"},
        {"a refused choice leaves nothing pending", Scrivi(Sorgenti() + "senza-estensione", "x"), {QString(), ".pdf", false},
         ""},
        {"a long name is cut", Scrivi(Sorgenti() + lungo + ".odt", "x"), {Sorgenti() + lungo + ".odt", ".odt", false},
         QString(80, QLatin1Char('n'))},
        {"a cancel", {}, {QString(), ".odt", false}, ""},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Scoped to one case, so each SfogliaFileAllegato call gets the answer of its own row.
        dialoghi::RisposteProgrammate scelta({caso.scelta});
        f.SfogliaFileAllegato();
        EXPECT_EQ(ProvaProtocollo::Allegato(f), caso.pendente);
        EXPECT_EQ(descrizione->toPlainText(), caso.descrizione);
    }
    // The fixture's recorder spans the whole test; only the extensionless file raised a message,
    // and a cancel raises none.
    EXPECT_EQ(risposte.mostrati().size(), 1); // the refused extension
}

TEST_F(ProtocolloAcquisizione, AScanBecomesAnA4PdfWithOnePictureAndAFailingScanKeepsWhatWasPending)
{
    frmProtocollo& f = Apri();
    f.qoExplorerBar1->AggiungiScheda();
    f.lblAcquisisci_Click();
    // A scan of the main document always lands at this fixed name in the temporary folder, which
    // is why the failing scan below can be checked against the same path.
    const QString pdf = qoVersioni::CartellaTemp() + "Scansione";
    EXPECT_EQ(ProvaProtocollo::Documento(f), std::make_tuple(pdf, QStringLiteral(".pdf"), true));
    QProcess qpdf;
    // qpdf's structural check exits with 0 only for a well-formed PDF; its output is printed when
    // the check fails.
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    // A timeout of -1 waits for as long as qpdf takes.
    ASSERT_TRUE(qpdf.waitForFinished(-1));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAll().toStdString();
    const QByteArray contenuto = Leggi(pdf);
    EXPECT_EQ(contenuto.count("/Subtype /Image"), 1);
    // A4 is 595.28 by 841.89 points, so the pattern accepts a width of 595 and a height of 841 or
    // 842, with or without decimals, as writers round differently.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 595(\\.\\d+)? 84[12](\\.\\d+)?\\]"))
                    .match(QString::fromLatin1(contenuto))
                    .hasMatch());

    Dispositivo(QStringLiteral("nessuno:0"));
    qoSistema::RisposteMessaggio mostrati;
    f.lblAcquisisci_Click();
    ASSERT_EQ(mostrati.mostrati().size(), 1);
    EXPECT_EQ(mostrati.mostrati().at(0).testo,
              "Si è verificato un errore durante l'acquisizione: verificare che lo scanner sia connesso e acceso !");
    EXPECT_EQ(mostrati.mostrati().at(0).codice, 16);
    // A failed scan must neither clear the pending document nor rewrite its file: the bytes read
    // before the failure are compared below.
    EXPECT_EQ(ProvaProtocollo::Documento(f), std::make_tuple(pdf, QStringLiteral(".pdf"), true));
    EXPECT_EQ(Leggi(pdf), contenuto);
}

// Runs in both layouts. In each, focus is set on a field, a scan is made, and typing afterwards
// must land in that same field rather than elsewhere in the window.
TEST_F(ProtocolloAcquisizione, AfterAScanTheKeysGoOnIntoTheFieldThatHadTheFocus)
{
    for (const bool l800 : {false, true}) {
        SCOPED_TRACE(l800 ? "small layout" : "large layout");
        frmProtocollo& f = NuovaVoceAttiva(l800);
        struct Caso
        {
            const char* nome;
            const char* campo;
            std::function<void()> scheda;
            void (frmProtocollo::*scansione)();
        };
        const Caso casi[] = {
            {"main document", "txtOggetto", [] {}, &frmProtocollo::lblAcquisisci_Click},
            {"attachment", "txtNomeFile",
             [&] {
                 // Input card 3 with its grid's first button brings up the attachment fields,
                 // where txtNomeFile and the second scan link live.
                 f.qoExplorerBar1->setSchedaInput(3);
                 f.qoExplorerBar1->cmdGrid_Click(0);
             },
             &frmProtocollo::lblAcquisisci2_Click},
        };
        for (const Caso& caso : casi) {
            SCOPED_TRACE(caso.nome);
            caso.scheda();
            auto* campo = f.Controllo<QPlainTextEdit>(caso.campo);
            campo->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), campo);
            (f.*caso.scansione)();
            // Focus may return only after queued events run, so the test waits for a focus widget
            // before typing.
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pagina"));
            EXPECT_EQ(campo->toPlainText(), "pagina");
        }
        // Both scans stay pending, each flagged as scanned.
        EXPECT_TRUE(std::get<2>(ProvaProtocollo::Documento(f)));
        EXPECT_TRUE(std::get<2>(ProvaProtocollo::Allegato(f)));
        // The window is destroyed so that the next layout's Apri builds a fresh one.
        m_finestra->close();
        delete m_finestra;
    }
}

TEST_F(ProtocolloAcquisizione, EachScannedAttachmentKeepsItsOwnFileUntilTheWindowCloses)
{
    frmProtocollo& f = Apri();
    f.qoExplorerBar1->AggiungiScheda();
    f.lblAcquisisci2_Click();
    // Each attachment scan gets its own file whose name begins with "ScansioneAllegato-", unlike
    // the fixed name used for the main document.
    const auto [primo, estensione, scansito] = ProvaProtocollo::Allegato(f);
    EXPECT_EQ(estensione, ".pdf");
    EXPECT_TRUE(scansito);
    EXPECT_TRUE(QFileInfo(primo).fileName().startsWith("ScansioneAllegato-"));
    const QByteArray contenuto = Leggi(primo);
    EXPECT_TRUE(contenuto.startsWith("%PDF"));

    // A second scan must take a new file and leave the first one's bytes untouched.
    f.lblAcquisisci2_Click();
    const QString secondo = std::get<0>(ProvaProtocollo::Allegato(f));
    EXPECT_NE(secondo, primo);
    EXPECT_EQ(Leggi(primo), contenuto);

    m_finestra->close();
    delete m_finestra;
    // Closing and deleting the window removes every scan file it made.
    EXPECT_FALSE(QFile::exists(primo));
    EXPECT_FALSE(QFile::exists(secondo));
}

TEST_F(ProtocolloAcquisizione, TwoScannedAttachmentsAreStoredEachAsItWasScanned)
{
    frmProtocollo& f = Apri();
    NuovaScheda(f, 5);
    QList<QByteArray> scansioni;
    // Each pass opens an attachment row, scans, names it "Pagina n" through field 13, and confirms
    // the row with OK.
    for (int n = 1; n <= 2; ++n) {
        f.qoExplorerBar1->setSchedaInput(3);
        f.qoExplorerBar1->cmdGrid_Click(0);
        f.lblAcquisisci2_Click();
        // The bytes are read while the file is still pending, so the stored copies can be compared
        // with them after saving.
        scansioni << Leggi(std::get<0>(ProvaProtocollo::Allegato(f)));
        f.qoExplorerBar1->aDati(13)->setValore(QStringLiteral("Pagina %1").arg(n));
        f.qoExplorerBar1->ButtonOK()->click();
    }
    ASSERT_TRUE(scansioni.at(0).startsWith("%PDF"));
    qoSistema::RisposteMessaggio mostrati;
    Conferma(f);
    // The stored attachments are named after the entry number and their sequence, "5-1" and "5-2",
    // and each holds exactly the bytes of its own scan.
    EXPECT_EQ(FileAllegati(), (QStringList{"5-1", "5-2"}));
    EXPECT_EQ(Leggi(Allegati() + "5-1"), scansioni.at(0));
    EXPECT_EQ(Leggi(Allegati() + "5-2"), scansioni.at(1));
    EXPECT_EQ(Conta(QStringLiteral("ProtocolloDettagli WHERE Estensione='.pdf'")), 2);
}

TEST_F(ProtocolloAcquisizione, TheKeyboardReachesTheDocumentLinksAfterTheNotesAndRunsThemWithEnterOrSpace)
{
    const QString lettera = Scrivi(Sorgenti() + "lettera.pdf", "x");
    const QString allegato = Scrivi(Sorgenti() + "allegato.txt", "y");
    for (const bool l800 : {false, true}) {
        SCOPED_TRACE(l800 ? "small layout" : "large layout");
        frmProtocollo& f = NuovaVoceAttiva(l800);
        // Tab from the last field of a card goes to the card's links, in reading order.
        const auto tab = [](const char* nome) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget* fuoco = QApplication::focusWidget();
            EXPECT_EQ(fuoco ? fuoco->objectName() : QString(), QLatin1String(nome));
        };
        const auto premi = [](Qt::Key tasto) {
            QTest::keyClick(QApplication::focusWidget(), tasto);
            // The links act on queued events, so these are processed before the state is checked.
            QCoreApplication::processEvents();
        };

        // TabFocusReason makes the start look like keyboard navigation, so the following Tab
        // continues from txtNotes in the card's order.
        f.Controllo<QPlainTextEdit>("txtNote")->setFocus(Qt::TabFocusReason);
        tab("lblAcquisisci");
        // Space on the scan link runs the scan, as a click would.
        premi(Qt::Key_Space);
        EXPECT_EQ(ProvaProtocollo::Documento(f), std::make_tuple(qoVersioni::CartellaTemp() + "Scansione",
                                                                 QStringLiteral(".pdf"), true));
        tab("lblDocumento");
        {
            // The inner block ends the programmed answer before the next step, so a later dialog
            // cannot consume it.
            dialoghi::RisposteProgrammate scelta({lettera});
            premi(Qt::Key_Return);
            EXPECT_EQ(scelta.richieste().size(), 1);
        }
        EXPECT_EQ(std::get<0>(ProvaProtocollo::Documento(f)), lettera);

        f.qoExplorerBar1->setSchedaInput(3);
        f.qoExplorerBar1->cmdGrid_Click(0);
        f.Controllo<QPlainTextEdit>("txtNomeFile")->setFocus(Qt::TabFocusReason);
        tab("lblAcquisisci2");
        tab("lblImporta2");
        {
            dialoghi::RisposteProgrammate scelta({allegato});
            // Key_Enter is the keypad key, which must work like Return.
            premi(Qt::Key_Enter);
            EXPECT_EQ(scelta.richieste().size(), 1);
        }
        EXPECT_EQ(ProvaProtocollo::Allegato(f), std::make_tuple(allegato, QStringLiteral(".txt"), false));
        m_finestra->close();
        delete m_finestra;
    }
}
