/*
 * Tests the copy of the ARCHIVI.QO data folder into a dated folder under a chosen destination. It
 * covers the path helpers, the reminder that offers a copy once the period has passed, and the
 * copy dialog: validation, copying, cancelling, placing the progress window, and refusing or
 * forcing an exit. Each test runs with a fixed clock, a data folder under the test root, and a
 * support database whose CopiaArchiviQO table holds the period and the last copy's start and end.
 * Message boxes and folder pickers are answered by scripted responders that also record what was
 * shown. Results are read back through Riga, Registro and Comandi.
 */
#include "tests/maintenance/prova_backup.h"

#include "maintenance/copiaarchivi.h"
#include "maintenance/frmcopiaarchiviqo.h"
#include "maintenance/manutenzione.h"
#include "platform/db/recordset.h"
#include "platform/dialogs/filedialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <optional>

namespace {

// The fixed "now" returned by the clock set in SetUp. Every dated folder name ("2025-03-05 1742"),
// stored time and day count in these tests derives from it; for example, 30 days before it is
// 2025-02-03.
const QDateTime kAdesso(QDate(2025, 3, 5), QTime(17, 42, 31));

// Builds ARCHIVI.QO under the test root and keeps its path in m_qo. It also keeps an empty
// destination folder in m_destinazione, which ends with a slash so names can be appended directly.
class CopiaArchiviTest : public ProvaBackup
{
protected:
    void SetUp() override
    {
        ProvaBackup::SetUp();
        m_qo = m_radice.filePath(QStringLiteral("ARCHIVI.QO"));
        // Both paths are set before the support structure is built; Supporto later opens the
        // database through the same index 9.
        qoSistema::Percorso(2, m_qo + QStringLiteral("/Pelvora/"));
        qoSistema::Percorso(9, m_qo + QStringLiteral("/Supporto/"));
        // The support folder must exist before StrutturaSupporto builds its structure in it.
        QDir().mkpath(qoSistema::Percorso(9));
        ASSERT_TRUE(mStruttureMDB::StrutturaSupporto(QStringLiteral("Supporto")));
        // Every read of the clock returns kAdesso, so copy folder names and stored times are
        // predictable; TearDown clears this with an empty function.
        manutenzione::ImpostaOrologio([] { return kAdesso; });
        m_destinazione = m_radice.filePath(QStringLiteral("copie/"));
        QDir().mkpath(m_destinazione);
    }

    void TearDown() override
    {
        manutenzione::ImpostaOrologio({});
        // Closes the connection Supporto opened, so the next test opens the database again from a
        // new folder.
        if (qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbProva")))
            qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProva"));
        ProvaBackup::TearDown();
    }

    static db::Connection& Supporto()
    {
        // Opens the database under the name dbProva on first use only; later calls return the same
        // connection.
        if (!qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbProva")))
            qoGestioneTabelle::ApriDatabase(9, QStringLiteral("Supporto"), QStringLiteral("dbProva"));
        return qoGestioneTabelle::colDatabase(QStringLiteral("dbProva"));
    }

    // The row as "giorni inizio fine" (times "yyyy-MM-dd hh:mm"); "nessuna" when missing.
    static QString Riga()
    {
        auto rs = db::Recordset::open(Supporto(), QStringLiteral("SELECT Giorni, DataOraInizio, DataOraFine FROM CopiaArchiviQO"));
        // Only the first row is read. A null time formats as an empty string, so a row with period
        // 30 and no times reads "30  ", with two spaces.
        if (rs.isEOF())
            return QStringLiteral("nessuna");
        const auto tempo = [&](int i) { return rs.value(i).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")); };
        return rs.value(0).toString() + u' ' + tempo(1) + u' ' + tempo(2);
    }

    QStringList Comandi() const
    {
        // Keeps only the command keys, in the order the shell recorded them.
        QStringList chiavi;
        for (const auto& comando : m_shell.comandi)
            chiavi << comando.first;
        return chiavi;
    }

    // The destination remembered for the next copy, read from the same registry key the dialog
    // writes.
    static QString Registro() { return QORegistry(QStringLiteral("Software/Tavolent")).Valore(QStringLiteral("CopiaArchiviQO")); }

    // The tests check files, messages and the table as soon as this click returns.
    static void Ok(frmCopiaArchiviQo& finestra) { finestra.QOButton1()->button(QDialogButtonBox::Ok)->click(); }

    QString m_qo;
    QString m_destinazione;
};

TEST_F(CopiaArchiviTest, TheFoldersOfACopyComeFromTheDataFolderAndTheClock)
{
    // The origin is the parent of the data path, with the trailing part and slash dropped.
    EXPECT_EQ(copiaArchivi::CartellaOrigine(QStringLiteral("/home/u/ARCHIVI.QO/Pelvora/")), QStringLiteral("/home/u/ARCHIVI.QO"));
    // The copy folder is the destination plus "Archivi.QO", the date and hhmm, ending with a
    // slash.
    EXPECT_EQ(copiaArchivi::CartellaCopia(QStringLiteral("/media/Copie/"), QDateTime(QDate(2025, 3, 5), QTime(17, 42))),
              QStringLiteral("/media/Copie/Archivi.QO 2025-03-05 1742/"));
    // Whole minutes from start to end: 10:05 to 10:47 gives 42.
    EXPECT_EQ(copiaArchivi::Minuti(QDateTime(QDate(2025, 3, 5), QTime(10, 5)), QDateTime(QDate(2025, 3, 5), QTime(10, 47))), 42);
}

TEST_F(CopiaArchiviTest, TheReminderAsksOnlyWhenThePeriodHasPassed)
{
    struct Caso {
        const char* nome;
        std::optional<int> giorni;  // nullopt: no row
        QDateTime inizio, fine;
        QString domanda;            // empty: not asked
    };
    // Every question ends with this tail, which is separated by a blank line.
    const QString coda = QStringLiteral("\r\n\r\nPer modificare le impostazioni di Copia, esegui la voce di menù File -> Proprietà.");
    const QDate oggi = kAdesso.date();
    // Period 0 never asks, and copies within the period never ask. At 30 days the question shows
    // the date as dd/MM/yyyy and a 42-minute estimate from 10:05–10:47. Without a row, both the
    // date and the estimate are unavailable. A start without an end gives the date but no
    // estimate.
    const QList<Caso> casi = {
        {"period 0", 0, QDateTime(oggi.addDays(-100), QTime(10, 5)), {}, {}},
        {"today", 30, QDateTime(oggi, QTime(8, 0)), {}, {}},
        {"29 days", 30, QDateTime(oggi.addDays(-29), QTime(23, 59)), {}, {}},
        {"30 days", 30, QDateTime(oggi.addDays(-30), QTime(10, 5)), QDateTime(oggi.addDays(-30), QTime(10, 47)),
         QStringLiteral("Ultima copia eseguita in data 03/02/2025.\r\nSono trascorsi 30 o più giorni.\r\n"
                        "Vuoi eseguire la copia adesso? (Tempo stimato circa 42 min.)") + coda},
        {"no row", std::nullopt, {}, {}, QStringLiteral("Ultima copia eseguita in data non disponibile.\r\n"
                                                        "Vuoi eseguire la copia adesso? (Tempo stimato non disponibile)") + coda},
        {"start without end", 7, QDateTime(oggi.addDays(-8), QTime(9, 0)), {},
         QStringLiteral("Ultima copia eseguita in data 25/02/2025.\r\nSono trascorsi 7 o più giorni.\r\n"
                        "Vuoi eseguire la copia adesso? (Tempo stimato non disponibile)") + coda},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The table is emptied for each case so that rows from earlier cases do not count.
        Supporto().execute(QStringLiteral("DELETE FROM CopiaArchiviQO"));
        // Invalid times are inserted as NULL, which gives the missing start or end.
        if (caso.giorni)
            Supporto().execute(QStringLiteral("INSERT INTO CopiaArchiviQO (Giorni, DataOraInizio, DataOraFine) VALUES (?,?,?)"),
                               {*caso.giorni, caso.inizio.isValid() ? QVariant(caso.inizio) : QVariant(),
                                caso.fine.isValid() ? QVariant(caso.fine) : QVariant()});
        // Every box is answered No, so the reminder returns false and queues nothing.
        qoSistema::RisposteMessaggio risposte({qoSistema::kNO});
        EXPECT_FALSE(qoGestioneStringheProgrammi::PromemoriaCopiaArchivi());
        if (caso.domanda.isEmpty()) {
            EXPECT_TRUE(risposte.mostrati().isEmpty());
            continue;
        }
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo, caso.domanda);
        // Each question is shown with the same code and title.
        EXPECT_EQ(risposte.mostrati().at(0).codice, 292);
        EXPECT_EQ(risposte.mostrati().at(0).titolo, QStringLiteral("Copia Archivi.QO"));
    }
    EXPECT_TRUE(Comandi().isEmpty());

    // This reuses the last case's row (period 7, start eight days ago). A Yes answer makes the
    // reminder return true and queue exactly one command.
    qoSistema::RisposteMessaggio si({qoSistema::kSI});
    EXPECT_TRUE(qoGestioneStringheProgrammi::PromemoriaCopiaArchivi());
    EXPECT_EQ(Comandi(), QStringList{QStringLiteral("CopiaArchiviQo")});
}

TEST_F(CopiaArchiviTest, TheWaitingTextStandsInForTheHelpPageUntilItHasLoaded)
{
    const QString programma = m_radice.filePath(QStringLiteral("programma/"));
    // The help page is loaded from the program folder's help subfolder.
    Scrivi(programma + QStringLiteral("help/CopiaArchiviQO.htm"), "<p>Come si copia</p>");
    MainModulo::ImpostaCartellaProgramma(programma);
    QORegistry(QStringLiteral("Software/Tavolent")).ScriviValore(QStringLiteral("CopiaArchiviQO"), m_destinazione);
    frmCopiaArchiviQo finestra;
    finestra.show();
    // Right after show, label 2 holds the waiting text and the browser is hidden.
    EXPECT_TRUE(finestra.etcLabel(2)->isVisible());
    EXPECT_EQ(finestra.etcLabel(2)->text(), QStringLiteral("Attendere prego, caricamento in corso..."));
    EXPECT_FALSE(finestra.html()->isVisible());

    // Processing events lets the deferred load run, after which the browser replaces the label;
    // the program folder is cleared again for later tests.
    QCoreApplication::processEvents();
    MainModulo::ImpostaCartellaProgramma({});
    EXPECT_TRUE(finestra.html()->isVisible());
    EXPECT_FALSE(finestra.etcLabel(2)->isVisible());
    EXPECT_EQ(finestra.html()->toPlainText(), QStringLiteral("Come si copia"));
    // Dato ties txtTarget to the remembered destination and fills it from the registry.
    EXPECT_EQ(finestra.Dato().Controllo(), finestra.txtTarget());
    EXPECT_EQ(finestra.Dato().Descrizione, QStringLiteral("Percorso destinazione"));
    EXPECT_EQ(finestra.Dato().Valore().toString(), m_destinazione);
}

TEST_F(CopiaArchiviTest, TheCopyTakesEveryFileWithItsTimeLeavesOutEmptyFoldersAndLinksAndRecordsTheTimes)
{
    // A file that is not a real database is still copied byte for byte. Altro, outside Pelvora,
    // shows that the whole data folder is copied, not only the program's own folder.
    Scrivi(m_qo + QStringLiteral("/Pelvora/DIT/A/Protocollo.mdb"), "non un database");
    Scrivi(m_qo + QStringLiteral("/Altro/dati.txt"), "altro programma");
    // An empty folder and a symbolic link, neither of which should reach the copy.
    QDir().mkpath(m_qo + QStringLiteral("/Vuota"));
    QFile::link(m_qo + QStringLiteral("/Altro"), m_qo + QStringLiteral("/collegamento"));
    const QDateTime modificato(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        QFile file(m_qo + QStringLiteral("/Altro/dati.txt"));
        // The file closes at the end of this block, before the copy runs.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(modificato, QFileDevice::FileModificationTime));
    }
    frmCopiaArchiviQo finestra;
    finestra.txtTarget()->setText(m_destinazione);
    // No scripted answers: the completion message is only recorded.
    qoSistema::RisposteMessaggio risposte;
    Ok(finestra);

    const QString copia = m_destinazione + QStringLiteral("Archivi.QO 2025-03-05 1742/");
    EXPECT_EQ(Leggi(copia + QStringLiteral("Pelvora/DIT/A/Protocollo.mdb")), "non un database");
    EXPECT_EQ(Leggi(copia + QStringLiteral("Altro/dati.txt")), "altro programma");
    EXPECT_EQ(QFileInfo(copia + QStringLiteral("Altro/dati.txt")).lastModified(), modificato);
    EXPECT_FALSE(QFileInfo::exists(copia + QStringLiteral("Vuota")));
    EXPECT_FALSE(QFileInfo::exists(copia + QStringLiteral("collegamento")));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    // Links left out are listed by name after the completion text.
    EXPECT_EQ(risposte.mostrati().at(0).testo, QStringLiteral("COPIA COMPLETATA!\r\n\r\nCollegamenti non copiati:\r\ncollegamento"));
    EXPECT_EQ(Registro(), m_destinazione);
    // The period is stored as 30, and start and end both read 17:42 because the clock does not
    // move.
    EXPECT_EQ(Riga(), QStringLiteral("30 2025-03-05 17:42 2025-03-05 17:42"));
    EXPECT_EQ(finestra.result(), QDialog::Accepted);
}

TEST_F(CopiaArchiviTest, ADestinationThatCannotTakeTheCopyIsRefusedAndNothingIsWritten)
{
    QDir().mkpath(m_qo + QStringLiteral("/Pelvora"));
    const QString mancante = m_radice.filePath(QStringLiteral("mancante"));
    const QString dentro = m_qo + QStringLiteral("/Pelvora");
    // The cases are: no path, a folder that does not exist, the data folder itself, and a folder
    // inside it; the last two give the same message.
    const QList<std::pair<QString, QString>> casi = {
        {QString(), QStringLiteral("È obbligatorio indicare il percorso dove si desidera copiare la cartella Archivi.qo!")},
        {mancante, QStringLiteral("La cartella destinazione specificata '") + mancante + QStringLiteral("' non esiste!")},
        {m_qo, QStringLiteral("La cartella destinazione non può trovarsi all'interno della cartella ") + m_qo + u'!'},
        {dentro, QStringLiteral("La cartella destinazione non può trovarsi all'interno della cartella ") + m_qo + u'!'},
    };
    for (const auto& [destinazione, messaggio] : casi) {
        frmCopiaArchiviQo finestra;
        finestra.txtTarget()->setText(destinazione);
        qoSistema::RisposteMessaggio risposte;
        Ok(finestra);
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().at(0).testo, messaggio);
        EXPECT_EQ(risposte.mostrati().at(0).titolo, QStringLiteral("Attenzione"));
        EXPECT_EQ(finestra.result(), 0);
    }
    // Cancel with a valid path writes nothing: the registry, the table and the destination all
    // stay empty.
    frmCopiaArchiviQo annullata;
    annullata.txtTarget()->setText(m_destinazione);
    annullata.QOButton1()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(annullata.result(), QDialog::Rejected);
    EXPECT_EQ(Registro(), QString());
    EXPECT_EQ(Riga(), QStringLiteral("nessuna"));
    EXPECT_TRUE(QDir(m_destinazione).isEmpty());
}

TEST_F(CopiaArchiviTest, AfterTheFolderPickerEnterGoesOnToTheCopyInsteadOfThePicker)
{
    Scrivi(m_qo + QStringLiteral("/Pelvora/uno.txt"), "1");
    QORegistry(QStringLiteral("Software/Tavolent")).ScriviValore(QStringLiteral("CopiaArchiviQO"), m_destinazione);
    // The loop runs once with a chosen folder and once with a cancelled picker. When the picker is
    // cancelled, the text keeps the registry value, so both runs copy to the same place.
    for (const QString& risposta : {m_destinazione, QString()}) {
        SCOPED_TRACE(risposta.isEmpty() ? "picker cancelled" : "folder chosen");
        QDir(m_destinazione).removeRecursively();
        QDir().mkpath(m_destinazione);
        frmCopiaArchiviQo finestra;
        finestra.show();
        finestra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
        // Tabs at most ten times to bring focus to the browse button, so a wrong tab order fails
        // the assert below instead of looping forever.
        for (int tasti = 0; tasti < 10 && QApplication::focusWidget() != finestra.cmdSfoglia(); ++tasti)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), finestra.cmdSfoglia());

        dialoghi::RisposteProgrammate picker({risposta});
        qoSistema::RisposteMessaggio risposte;
        QTest::keyClick(finestra.cmdSfoglia(), Qt::Key_Return);
        ASSERT_EQ(picker.richieste().size(), 1);
        EXPECT_EQ(finestra.txtTarget()->text(), m_destinazione);
        // After the picker, focus moves to Ok, so the next Return starts the copy. The request
        // count stays at 1 below, which shows the picker was not reopened.
        EXPECT_EQ(QApplication::focusWidget(), finestra.QOButton1()->button(QDialogButtonBox::Ok));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(picker.richieste().size(), 1);
        EXPECT_EQ(finestra.result(), QDialog::Accepted);
        EXPECT_TRUE(QFileInfo::exists(m_destinazione + QStringLiteral("Archivi.QO 2025-03-05 1742/Pelvora/uno.txt")));
    }
}

TEST_F(CopiaArchiviTest, AnnullaDuringTheCopyRemovesTheDatedFolderAndStoresNoTimes)
{
    Scrivi(m_qo + QStringLiteral("/Pelvora/uno.txt"), "1");
    Scrivi(m_qo + QStringLiteral("/Pelvora/due.txt"), "2");
    frmCopiaArchiviQo finestra;
    finestra.txtTarget()->setText(m_destinazione);
    int file = 0;
    // Avanzamento reports the running file count. Cancelling at the second file stops the copy
    // before it completes.
    QObject::connect(&finestra.Copia(), &copiaArchivi::CopiaAlbero::Avanzamento, &finestra, [&](int n, const QString&) {
        file = n;
        if (n == 2)
            finestra.Copia().Annulla();
    });
    qoSistema::RisposteMessaggio risposte;
    Ok(finestra);

    EXPECT_EQ(file, 2);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, QStringLiteral("Copia non completata: operazione annullata dall'utente"));
    EXPECT_EQ(risposte.mostrati().at(0).codice, 48);
    // The partly written dated folder is removed, leaving the destination empty.
    EXPECT_TRUE(QDir(m_destinazione).isEmpty());
    // The destination is remembered even though the copy was cancelled.
    EXPECT_EQ(Registro(), m_destinazione);
    // The row is written with period 30 but with null start and end.
    EXPECT_EQ(Riga(), QStringLiteral("30  "));
}

TEST_F(CopiaArchiviTest, TheProgressWindowStandsOverTheCopyWindowWhateverPathItShows)
{
    Scrivi(m_qo + QStringLiteral("/Pelvora/a.txt"), "1");
    // Three 60-character folder names make the progress text very wide, which tests that the
    // progress window stays centred even so.
    const QString lunga = QStringLiteral("/Pelvora/") + QString(60, u'c') + u'/' + QString(60, u'd') + u'/' + QString(60, u'e');
    Scrivi(m_qo + lunga + QStringLiteral("/b.txt"), "2");
    Scrivi(m_qo + QStringLiteral("/Pelvora/z.txt"), "3");
    frmCopiaArchiviQo finestra;
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    // Away from the middle of the screen, so that over the window is not over the screen's centre.
    finestra.move(finestra.screen()->availableGeometry().topLeft() + QPoint(10, 10));
    finestra.txtTarget()->setText(m_destinazione);
    int scarto = 0;
    int file = 0;
    QObject::connect(&finestra.Copia(), &copiaArchivi::CopiaAlbero::Avanzamento, &finestra, [&](int n, const QString&) {
        // Events are processed so the progress dialog is shown and laid out before its position is
        // measured.
        QCoreApplication::processEvents();
        if (const auto* avanzamento = finestra.findChild<QProgressDialog*>(); avanzamento && avanzamento->isVisible()) {
            // Keeps the largest Manhattan distance between the centres of the two windows seen
            // during the copy.
            scarto = std::max(scarto, (avanzamento->frameGeometry().center() - finestra.frameGeometry().center()).manhattanLength());
            file = n;
        }
    });
    qoSistema::RisposteMessaggio risposte;
    Ok(finestra);
    EXPECT_GE(file, 3) << "the progress window was seen for every file";
    EXPECT_LE(scarto, 4);
}

TEST_F(CopiaArchiviTest, AUsersExitWaitsForTheCopyAndAForcedOneStopsItLeavingNoCopy)
{
    Scrivi(m_qo + QStringLiteral("/Pelvora/uno.txt"), "1");
    Scrivi(m_qo + QStringLiteral("/Pelvora/due.txt"), "2");
    frmCopiaArchiviQo finestra;
    finestra.txtTarget()->setText(m_destinazione);
    finestra.show();
    bool uscitaRifiutata = false;
    QObject::connect(&finestra.Copia(), &copiaArchivi::CopiaAlbero::Avanzamento, &finestra, [&](int n, const QString&) {
        if (n == 1) {
            // An ordinary exit during the copy only shows a message, while lChiusura stays false
            // and the window stays open. The forced exit at the second file cancels the copy.
            MainModulo::ChiudiProgramma(false);
            uscitaRifiutata = !MainModulo::lChiusura && finestra.isVisible();
        } else if (n == 2) {
            MainModulo::ChiudiProgramma(true);
        }
    });
    qoSistema::RisposteMessaggio risposte;
    Ok(finestra);

    EXPECT_TRUE(uscitaRifiutata);
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati().at(0).testo,
              QStringLiteral("Copia di Archivi.QO in corso: attendere la fine della copia o annullarla."));
    EXPECT_EQ(risposte.mostrati().at(1).testo, QStringLiteral("Copia non completata: operazione annullata dall'utente"));
    // As with Annulla, the dated folder is removed and no times are stored.
    EXPECT_TRUE(QDir(m_destinazione).isEmpty());
    EXPECT_EQ(Riga(), QStringLiteral("30  "));
    // lChiusura is a global flag, so it is reset here so that later tests do not start in a
    // closing state.
    MainModulo::lChiusura = false;
}

} // namespace
