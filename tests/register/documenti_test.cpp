// The stored files of an entry on the card: viewing them through private copies, the F12 deletion
// of the main document, an attachment whose file is gone, the work on one entry in a folder of
// many files.
#include "prova_documenti.h"

#include "core/diritti.h"
#include "platform/desktop/opener.h"
#include "platform/files/filesystem.h"
#include "register/salvataggio.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <climits>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Tests the stored files of an entry on the card: views through private temporary copies, F12
// deletion of the main document, files that are missing or were set aside by a killed deletion,
// and the work on one entry in a crowded attachments folder. SetUp replaces the desktop opener
// with a lambda that records each opened local path in aperti and reports success, so no program
// is launched; TearDown installs an empty opener before the base teardown. LettureCartella counts
// how often the attachments folder itself is opened, through Linux inotify. Some tests call the
// salvataggioProtocollo functions directly on the fixture's database alongside the window's
// actions.
class ProtocolloDocumenti : public ProtocolloConDocumenti
{
protected:
    void SetUp() override
    {
        ProtocolloConDocumenti::SetUp();
        // Returning true tells the card that a program opened the file; one test replaces this
        // with a launcher that returns false.
        apertura::ImpostaLanciatore([this](const QUrl& url) {
            aperti << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        apertura::ImpostaLanciatore({});
        ProtocolloConDocumenti::TearDown();
    }
    // The window, closed and gone.
    void Termina()
    {
        // Deleting the window runs its cleanup of the copies it made, which the tests then check
        // for on disk.
        m_finestra->close();
        delete m_finestra;
    }
    // Every local path passed to the opener, in call order.
    QStringList aperti;
};

// Counts the readings of a folder from its creation on: every reading opens the folder itself.
class LettureCartella
{
public:
    // The non-blocking descriptor lets Letture's read loop end when the queue is empty instead of
    // waiting; IN_ONLYDIR makes the watch fail unless the path is a folder.
    explicit LettureCartella(const QString& cartella)
        : m_avvisi(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        EXPECT_GE(::inotify_add_watch(m_avvisi, QFile::encodeName(cartella).constData(), IN_OPEN | IN_ONLYDIR), 0);
    }
    ~LettureCartella() { ::close(m_avvisi); }
    // Copying is deleted so that the descriptor is never closed twice.
    LettureCartella(const LettureCartella&) = delete;
    LettureCartella& operator=(const LettureCartella&) = delete;

    // Drains every queued event and adds the openings of the folder itself to a running total, so
    // repeated calls keep counting.
    int Letture()
    {
        // Room for 64 events with the longest names; alignas allows the bytes to be read in place
        // as inotify_event.
        alignas(inotify_event) char avvisi[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (ssize_t letti = 0; (letti = ::read(m_avvisi, avvisi, sizeof avvisi)) > 0;)
            for (ssize_t i = 0; i < letti;) {
                const auto* avviso = reinterpret_cast<const inotify_event*>(avvisi + i);
                if (avviso->len == 0) // the folder itself, not a file in it
                    ++m_letture;
                // Each record is the fixed header followed by len name bytes, padding included.
                i += static_cast<ssize_t>(sizeof(inotify_event) + avviso->len);
            }
        return m_letture;
    }

private:
    int m_avvisi;
    int m_letture = 0;
};

} // namespace

// Once the register is open, nothing done on one entry reads the attachments folder, whatever it
// holds: not the card's load, the views of its files, the saves and stores that name new files,
// the deletions that set files aside, the look-up of a missing file. Files from an archive copied
// from Windows, whose names differ from their entries' in case, are found all the same, and a new
// file takes no name that differs from another's in case only.
TEST_F(ProtocolloDocumenti, NoWorkOnOneEntryReadsTheAttachmentsFolder)
{
    // Entry 5A records a .pdf main document and one .txt attachment, but the files below are named
    // "5a" and "5a-1", in lower case, as in an archive copied from Windows.
    const int nCopiata = Inserisci({5, QStringLiteral("A"), true, false, QStringLiteral(".pdf")});
    db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) VALUES (?, 1, '.txt')"),
                 {nCopiata});
    // Entry 4 records a .pdf whose file "4" is never written.
    const int nMancante = Inserisci({4, QString(), true, false, QStringLiteral(".pdf")});
    frmProtocollo& f = Apri();
    // 300 unrelated files, named 100 to 399, make listing the folder costly.
    for (int n = 100; n < 400; ++n)
        Scrivi(Allegati() + QString::number(n), "altro");
    Scrivi(Allegati() + "5a", "documento copiato");
    Scrivi(Allegati() + "5a-1", "allegato copiato");
    Scrivi(Allegati() + "6b-1", "rimasto da un salvataggio interrotto");
    const QString sorgente = Scrivi(Sorgenti() + "sorgente.txt", "nuovo");
    // The cleanup runs before the watch starts, so its own reading of the folder is not counted.
    // The final listing shows "6b-1" gone, which lets the new entry 6B take "6B-1" without a
    // case-only clash.
    salvataggioProtocollo::PulisciCartella(db(), Allegati()); // as the register opens on this folder

    LettureCartella cartella(Allegati());
    qoSistema::RisposteMessaggio mostrati;
    ASSERT_TRUE(ApriScheda(f, nCopiata));
    EXPECT_TRUE(ProvaProtocollo::DocumentoPresente(f));
    f.lblDocumento_Click();
    f.Controllo<GrigliaCelle>("grdInput", 3)->setSelectedRow(1);
    f.VisualizzaAllegato();
    ASSERT_EQ(aperti.size(), 2);
    EXPECT_EQ(Leggi(aperti.at(0)), "documento copiato");
    EXPECT_EQ(Leggi(aperti.at(1)), "allegato copiato");

    salvataggioProtocollo::Voce voce;
    voce.numero = 6;
    voce.duplicato = QStringLiteral("B");
    voce.data = QDate::currentDate();
    // Three attachments with sequences 1 to 3, all copied from the same source file.
    for (int n = 1; n <= 3; ++n)
        voce.allegati.push_back({n, QString(), QStringLiteral(".txt"), sorgente});
    // An empty causa means success.
    ASSERT_EQ(salvataggioProtocollo::Salva(db(), voce, Allegati()).causa, "");
    EXPECT_EQ(salvataggioProtocollo::ArchiviaDocumento(db(), voce.id, sorgente, ".txt", Allegati()), "");
    const salvataggioProtocollo::AllegatoArchiviato allegato =
        salvataggioProtocollo::ArchiviaAllegato(db(), voce.id, sorgente, ".txt", "Nota", Allegati());
    EXPECT_EQ(allegato.causa, "");
    EXPECT_EQ(salvataggioProtocollo::EliminaAllegato(db(), allegato.id, Allegati()).causa, "");
    EXPECT_TRUE(salvataggioProtocollo::AzzeraDocumentoMancante(db(), nMancante, Allegati()));
    // The deletion passes the identity of the file "5a" as found on disk, along with the recorded
    // extension.
    EXPECT_EQ(salvataggioProtocollo::EliminaDocumento(db(), nCopiata,
                                                      {".pdf", QOFileSystem::IdentitaFile(Allegati() + "5a")}, Allegati())
                  .causa,
              "");
    EXPECT_EQ(salvataggioProtocollo::Elimina(db(), nCopiata, Allegati()).causa, "");
    // None of the loads, views, saves, stores, deletions or look-ups above opened the folder
    // itself.
    EXPECT_EQ(cartella.Letture(), 0);

    // The pattern drops the numbered filler files 100 to 399, leaving only the new entry's main
    // document and its three attachments.
    EXPECT_EQ(FileAllegati().filter(QRegularExpression(QStringLiteral("^[^1-3]"))),
              (QStringList{"6B", "6B-1", "6B-2", "6B-3"}));
    EXPECT_EQ(Leggi(Allegati() + "6B-1"), "nuovo");
}

TEST_F(ProtocolloDocumenti, AViewOpensAPrivateCopyAndTheNextViewAndTheCloseRemoveOnlyTheWindowsCopies)
{
    const int nId = Inserisci({5, QString(), true, false, QStringLiteral(".pdf")});
    frmProtocollo& f = Apri();
    Scrivi(Allegati() + "5", "%PDF documento");
    const QString temp = qoVersioni::CartellaTemp();
    // Files whose names look like the copies but were not made by the window; they must survive
    // the close.
    const QString estranei[] = {Scrivi(temp + "Protocollo.pdf", "x"), Scrivi(temp + "ProtocolloA1.pdf", "x")};
    ASSERT_TRUE(ApriScheda(f, nId));

    f.lblDocumento_Click();
    ASSERT_EQ(aperti.size(), 1);
    const QString prima = aperti.at(0);
    // A copy is named "Protocollo", then digits, then the entry's extension, inside the temporary
    // folder.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1Protocollo\\d+\\.pdf$").arg(QRegularExpression::escape(temp)))
                    .match(prima)
                    .hasMatch())
        << prima.toStdString();
    EXPECT_EQ(Leggi(prima), "%PDF documento");
    // The mask keeps the owner, group and other bits and skips Qt's user bits, which repeat the
    // owner's for the current user: only owner read and write may remain.
    EXPECT_EQ(QFileInfo(prima).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QTest::qWait(20);
    f.lblDocumento_Click();
    ASSERT_EQ(aperti.size(), 2);
    // The second view makes a new copy and removes the first.
    EXPECT_NE(aperti.at(1), prima);
    EXPECT_FALSE(QFile::exists(prima));
    EXPECT_TRUE(QFile::exists(aperti.at(1)));

    Termina();
    EXPECT_FALSE(QFile::exists(aperti.at(1)));
    for (const QString& estraneo : estranei)
        EXPECT_TRUE(QFile::exists(estraneo));
}

TEST_F(ProtocolloDocumenti, AMissingFileIsToldAndAMissingAttachmentLosesOnlyItsOwnExtension)
{
    const int nId = Inserisci({6, QString(), true, false, QStringLiteral(".pdf")});
    db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) "
                                "VALUES (?, 1, '.txt'), (?, 2, '.odt')"),
                 {nId, nId});
    frmProtocollo& f = Apri();
    Scrivi(Allegati() + "6", "documento");
    Scrivi(Allegati() + "6-2", "secondo");
    ASSERT_TRUE(ApriScheda(f, nId));
    // The main document is removed after loading, so the card believes it is present until a view
    // looks for it.
    QFile::remove(Allegati() + "6");
    auto* griglia = f.Controllo<GrigliaCelle>("grdInput", 3);

    struct Caso
    {
        const char* nome;
        std::function<void()> azione;
        bool aperto;
    };
    // Attachment 1 has no file "6-1", while "6-2" exists. Each case shows the same message with
    // code 16 when nothing opens.
    const Caso casi[] = {
        {"main document gone", [&] { f.lblDocumento_Click(); }, false},
        {"attachment gone", [&] { griglia->setSelectedRow(1); f.VisualizzaAllegato(); }, false},
        {"attachment present", [&] { griglia->setSelectedRow(2); f.VisualizzaAllegato(); }, true},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        aperti.clear();
        qoSistema::RisposteMessaggio mostrati;
        caso.azione();
        EXPECT_EQ(aperti.size(), caso.aperto ? 1 : 0);
        ASSERT_EQ(mostrati.mostrati().size(), caso.aperto ? 0 : 1);
        if (!caso.aperto) {
            EXPECT_EQ(mostrati.mostrati().at(0).testo, "Il documento non esiste o è stato eliminato");
            EXPECT_EQ(mostrati.mostrati().at(0).codice, 16);
        }
    }
    // aperti is cleared for each case, so it now holds only the last case's copy: a QOTemp name
    // with the attachment's own extension.
    EXPECT_TRUE(QFileInfo(aperti.value(0)).fileName().startsWith("QOTemp"));
    EXPECT_TRUE(aperti.value(0).endsWith(".odt"));
    // Only the attachment whose file was missing loses its recorded extension, both in the table
    // and in the grid.
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM ProtocolloDettagli WHERE Sequenza=1")), "");
    EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM ProtocolloDettagli WHERE Sequenza=2")), ".odt");
    EXPECT_EQ(griglia->CellText(1, 3), "");
}

TEST_F(ProtocolloDocumenti, F12DeletesTheStoredMainDocumentOnlyOnASavedEntrysCardWithTheDeleteRight)
{
    struct Caso
    {
        const char* nome;
        bool nuova;          // a new entry's card, right after the stored one was shown
        bool documento;      // the stored entry has a main document
        const char* diritti; // the command's rights
        std::uint8_t risposta;
        bool eliminato;
    };
    // The fourth character of the rights string grants deletion. A new entry's card, an entry
    // without a document, a missing right or a No answer each leaves both the file and the record
    // untouched.
    const Caso casi[] = {
        {"saved entry with document, Yes", false, true, "11110000", qoSistema::kSI, true},
        {"saved entry with document, No", false, true, "11110000", qoSistema::kNO, false},
        {"without the delete right", false, true, "11100000", qoSistema::kSI, false},
        {"saved entry without document", false, false, "11110000", qoSistema::kSI, false},
        {"a new entry's card", true, true, "11110000", qoSistema::kSI, false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        const int nId = Inserisci({9, QString(), true, false, caso.documento ? QStringLiteral(".pdf") : QString()});
        // The rights are set before Apri, which reads them.
        qoGestioneAccessoMenu::cDirittiOpzione = QString::fromLatin1(caso.diritti);
        frmProtocollo& f = Apri();
        Scrivi(Allegati() + "9", "documento");
        ASSERT_TRUE(ApriScheda(f, nId));
        if (caso.nuova) {
            Chiudi(f);
            f.qoExplorerBar1->AggiungiScheda();
        }
        // The recorder answers the confirmation with the case's Yes or No.
        qoSistema::RisposteMessaggio mostrati({caso.risposta});
        // Key code 123 is F12.
        f.Form_KeyDown(123);
        EXPECT_EQ(!QFile::exists(Allegati() + "9"), caso.eliminato);
        // The recorded extension is empty after a deletion, or when the entry never had a
        // document.
        EXPECT_EQ(Valore(QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}),
                  caso.eliminato || !caso.documento ? "" : ".pdf");
        if (caso.eliminato) {
            EXPECT_EQ(mostrati.mostrati().at(0).testo,
                      "Verrà eliminato il file .pdf associato.\r\nIl protocollo non verrà eliminato.\r\nConfermi "
                      "l'eliminazione?");
            // After the deletion the card is closed and the list, view 3, is shown.
            EXPECT_EQ(f.qoExplorerBar1->Visualizza(), 3);
        }
        Termina();
    }
}

// Another workstation deleting a document or an attachment is killed in its commit, which waits
// behind a third one's read: the file stands only under the name it was set aside under, while the
// entry, rolled back, still records it. This workstation, showing the entry or viewing the
// attachment, finds it there again and forgets nothing; the cleanup keeps it.
TEST_F(ProtocolloDocumenti, AFileThatAKilledDeletionSetAsideIsNotMissingAndStaysRecorded)
{
    struct Caso
    {
        const char* nome;
        const char* file;
        const char* estensione;  // SQL of the recorded extension
        std::function<void(frmProtocollo&)> guarda;
    };
    const Caso casi[] = {
        {"the main document", "7", "SELECT Estensione FROM Protocollo",
         [](frmProtocollo& f) { EXPECT_TRUE(ProvaProtocollo::DocumentoPresente(f)); }},
        {"an attachment", "7-1", "SELECT Estensione FROM ProtocolloDettagli",
         [this](frmProtocollo& f) {
             f.Controllo<GrigliaCelle>("grdInput", 3)->setSelectedRow(1);
             f.VisualizzaAllegato();
             ASSERT_EQ(aperti.size(), 1);
             EXPECT_EQ(Leggi(aperti.at(0)), "contenuto");
         }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        aperti.clear();
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        // An attachment's file name carries its sequence after a dash, as in "7-1".
        const bool lAllegato = QByteArray(caso.file).contains('-');
        const int nId = Inserisci({7, QString(), true, false, lAllegato ? QString() : QStringLiteral(".pdf")});
        if (lAllegato)
            db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) "
                                        "VALUES (?, 1, '.txt')"),
                         {nId});
        // The window is opened before the kill, so its opening cleanup cannot be what restores the
        // file.
        frmProtocollo& f = Apri(); // its cleanup has run: the register was open before the kill
        Scrivi(Allegati() + caso.file, "contenuto");
        ASSERT_NO_FATAL_FAILURE(EliminazioneUccisaNelCommit(Allegati(), QString::fromLatin1(caso.file)));
        // The rollback leaves the entry still recording the file.
        ASSERT_EQ(Valore(QString::fromUtf8(caso.estensione)), lAllegato ? ".txt" : ".pdf");

        qoSistema::RisposteMessaggio mostrati;
        ASSERT_TRUE(ApriScheda(f, nId));
        caso.guarda(f);
        // Finding the file at its set-aside name counts as present: no message is shown and
        // nothing is forgotten.
        EXPECT_TRUE(mostrati.mostrati().isEmpty());
        EXPECT_EQ(Valore(QString::fromUtf8(caso.estensione)), lAllegato ? ".txt" : ".pdf");
        // The file is back under its own name with its content unchanged.
        EXPECT_EQ(Leggi(Allegati() + caso.file), "contenuto");
        salvataggioProtocollo::PulisciCartella(db(), Allegati());
        // The cleanup keeps the file, since the entry records it.
        EXPECT_EQ(FileAllegati(), QStringList{QString::fromLatin1(caso.file)});
        // The file is removed so that the next case starts from an empty folder.
        QFile::remove(Allegati() + caso.file);
        Termina();
    }
}

TEST_F(ProtocolloDocumenti, AViewThatNoProgramOpensSaysWhereTheCopyIs)
{
    const int nId = Inserisci({8, QString(), true, false, QStringLiteral(".pdf")});
    db().execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione) VALUES (?, 1, '.txt')"),
                 {nId});
    frmProtocollo& f = Apri();
    Scrivi(Allegati() + "8", "%PDF documento");
    Scrivi(Allegati() + "8-1", "allegato");
    ASSERT_TRUE(ApriScheda(f, nId));
    // Installed after the load, so only the views below get a launcher that reports failure.
    apertura::ImpostaLanciatore([this](const QUrl& url) {
        aperti << url.toLocalFile();
        return false;
    });
    auto* griglia = f.Controllo<GrigliaCelle>("grdInput", 3);
    const std::pair<const char*, std::function<void()>> casi[] = {
        {"documento", [&] { f.lblDocumento_Click(); }},
        {"allegato", [&] { griglia->setSelectedRow(1); f.VisualizzaAllegato(); }},
    };
    for (const auto& [nome, azione] : casi) {
        SCOPED_TRACE(nome);
        aperti.clear();
        qoSistema::RisposteMessaggio mostrati;
        azione();
        ASSERT_EQ(aperti.size(), 1);
        ASSERT_EQ(mostrati.mostrati().size(), 1);
        const QString testo = mostrati.mostrati().at(0).testo;
        EXPECT_TRUE(testo.startsWith("Il documento non può essere aperto")) << testo.toStdString();
        // The message ends with the copy's path in the platform's separators, so the user can find
        // the file.
        EXPECT_TRUE(testo.endsWith(QDir::toNativeSeparators(aperti.at(0)))) << testo.toStdString();
        // The copy is kept when no program could open it.
        EXPECT_TRUE(QFile::exists(aperti.at(0)));
    }
}

TEST_F(ProtocolloDocumenti, AViewOnACardWhoseEntryAnotherWorkstationDeletedSaysSo)
{
    const int nId = Inserisci({9, QString(), true, false, QStringLiteral(".pdf")});
    frmProtocollo& f = Apri();
    Scrivi(Allegati() + "9", "%PDF documento");
    ASSERT_TRUE(ApriScheda(f, nId));
    // The row is deleted after the card was loaded, so the card still shows it.
    db().execute(QStringLiteral("DELETE FROM Protocollo WHERE ID=?"), {nId});
    qoSistema::RisposteMessaggio mostrati;
    f.lblDocumento_Click();
    // The view checks that the entry still exists before making a copy, so nothing is opened.
    EXPECT_TRUE(aperti.isEmpty());
    ASSERT_EQ(mostrati.mostrati().size(), 1);
    EXPECT_EQ(mostrati.mostrati().at(0).testo, "Il protocollo non esiste più: è stato eliminato da un'altra postazione.");
}
