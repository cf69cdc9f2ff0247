/*
 * Drives the backup wizard frmWizardBackup on top of ProvaBackup, which supplies the archives, a
 * temporary root, the archive in line and a record of actions. The wizard opens one step before
 * the archive list (step 1), followed by the destination (2), the comment (3) and the summary.
 * cmdNav(1) is Annulla, 2 goes back, 3 is Avanti and 4 finishes. Folder pickers and message boxes
 * are replaced by scripted answers that also record each request, so tests check both what was
 * asked and what the wizard did. Keyboard and drawing tests show the window and wait for it before
 * sending keys or grabbing pixels.
 */
#include "tests/maintenance/prova_backup.h"

#include "maintenance/frmwizardbackup.h"
#include "platform/dialogs/filedialogs.h"
#include "platform/settings/registry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// The texts of the buttons drawn as the default.
QStringList Predefiniti(const QWidget& finestra)
{
    QStringList predefiniti;
    // Every push button of the window is looked at, so a test can tell that exactly one is the
    // default.
    for (const QPushButton* pulsante : finestra.findChildren<QPushButton*>())
        if (pulsante->isDefault())
            predefiniti << pulsante->text();
    return predefiniti;
}

// The picture of a row of the archive list, the column of the ticks left out.
QImage RigaSenzaSpunta(const QTreeWidget& elenco, int riga)
{
    QRect area = elenco.visualItemRect(elenco.topLevelItem(riga));
    // Starting at column 1 keeps the tick column out, so ticked and unticked rows can be compared.
    area.setLeft(elenco.columnViewportPosition(1));
    // Grabbed from the viewport because item rectangles are in viewport coordinates.
    return elenco.viewport()->grab(area).toImage();
}

// The codes of the ticked rows.
QStringList Spuntati(const QTreeWidget& elenco)
{
    QStringList codici;
    // Column 0 carries the tick and column 1 the archive code.
    for (int i = 0; i < elenco.topLevelItemCount(); ++i)
        if (elenco.topLevelItem(i)->checkState(0) == Qt::Checked)
            codici << elenco.topLevelItem(i)->text(1);
    return codici;
}

// Names the focused control in failure messages: its object name and "index" property, or
// "nessuno" when nothing has focus.
std::string NomeControllo(const QWidget* controllo)
{
    return controllo ? controllo->objectName().toStdString() + ' ' + controllo->property("index").toString().toStdString()
                     : std::string("nessuno");
}

class WizardBackupTest : public ProvaBackup
{
protected:
    void SetUp() override
    {
        ProvaBackup::SetUp();
        // Archives are created out of code order, and one description holds "&", so the list's
        // ordering by code and the literal ampersand are checked.
        CreaArchivio(QStringLiteral("C"), QStringLiteral("Gamma"), {});
        CreaArchivio(QStringLiteral("A"), QStringLiteral("Alfa & figli"), {});
        CreaArchivio(QStringLiteral("B"), QStringLiteral("Beta"), {});
        // B becomes the archive in line, the row the list ticks at first.
        m_codice = QStringLiteral("B");
        m_descrizione = QStringLiteral("Beta");
    }

    // The destination remembered in the program settings.
    static QString Backup() { return QORegistry(QStringLiteral("Software/Tavolent/Pelvora")).Valore(QStringLiteral("Backup")); }

    // Clicking Avanti runs the current step's check before moving on.
    void Avanti(frmWizardBackup& wizard) { wizard.cmdNav(3)->click(); }
    // Shows the wizard active, on the step of the archive list, which has the focus.
    void AllElenco(frmWizardBackup& wizard)
    {
        wizard.show();
        wizard.activateWindow();
        // The keyboard tests need the window active, or the focus would not be the wizard's;
        // callers wrap this helper in ASSERT_NO_FATAL_FAILURE because its fatal assertions only
        // leave the helper.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        Avanti(wizard);
        // On entering the list step, the list takes the focus.
        ASSERT_EQ(QApplication::focusWidget(), wizard.lswElenco());
    }
    void Spunta(frmWizardBackup& wizard, int riga, bool spuntata)
    {
        wizard.lswElenco()->topLevelItem(riga)->setCheckState(0, spuntata ? Qt::Checked : Qt::Unchecked);
    }
    // From step 1 to step 3 with the destination `destinazione` (an existing folder).
    void AlCommento(frmWizardBackup& wizard, const QString& destinazione)
    {
        // Leaves the list step, whose check needs at least one tick.
        Avanti(wizard);
        ASSERT_EQ(wizard.Passaggio(), 2);
        // Typed straight into the field, so no folder picker opens.
        wizard.txtTarget()->setText(destinazione);
        Avanti(wizard);
        ASSERT_EQ(wizard.Passaggio(), 3);
    }
};

TEST_F(WizardBackupTest, TheArchiveListShowsTheCatalogueInCodeOrderWithTheArchiveInLineTicked)
{
    frmWizardBackup wizard;
    Avanti(wizard);
    QStringList righe;
    for (int i = 0; i < wizard.lswElenco()->topLevelItemCount(); ++i) {
        const auto* riga = wizard.lswElenco()->topLevelItem(i);
        // Each row reads as code, description and an x when ticked.
        righe << riga->text(1) + u' ' + riga->text(2) + (riga->checkState(0) == Qt::Checked ? " x" : "");
    }
    EXPECT_EQ(righe, (QStringList{"A Alfa & figli", "B Beta x", "C Gamma"}));
    EXPECT_EQ(wizard.lswElenco()->headerItem()->text(1), QStringLiteral("Sigla"));
    EXPECT_EQ(wizard.lswElenco()->headerItem()->text(2), QStringLiteral("Denominazione"));
}

// Each case stops at the step whose check fails and records the messages and the folder-picker
// requests.
TEST_F(WizardBackupTest, EachStepCheckStopsOnItsFaultAndSaysSo)
{
    const QString mancante = m_radice.filePath(QStringLiteral("nuova/copie"));
    struct Caso {
        const char* nome;
        QString destinazione;
        QList<std::uint8_t> risposte;
        int passaggio;
        QStringList messaggi;
        int sceltePicker;
    };
    const QList<Caso> casi = {
        {"no tick", {}, {}, 1, {"E' obbligatorio selezionare almeno un Archivio !"}, 0},
        {"empty destination", QStringLiteral("   "), {}, 2, {"Occorre inserire un percorso destinazione valido!"}, 1},
        {"missing folder, NO", mancante, {qoSistema::kNO}, 2,
         {"La cartella destinazione specificata '" + mancante + "' non esiste! Si desidera crearla ?",
          "Occorre inserire un percorso destinazione valido!"}, 1},
        {"missing folder, SI", mancante, {qoSistema::kSI}, 3,
         {"La cartella destinazione specificata '" + mancante + "' non esiste! Si desidera crearla ?"}, 0},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // With no archive in line, no row is ticked, which is the fault the first case wants.
        m_codice = caso.passaggio == 1 ? QString() : QStringLiteral("B");
        frmWizardBackup wizard;
        Avanti(wizard);
        // The picker answers with an empty string, as if cancelled. The empty destination and the
        // refused folder each open it once after their message, while the created folder does not.
        dialoghi::RisposteProgrammate picker({QString()});
        // kSI creates the missing folder and goes on; kNO stays on the step and adds the
        // invalid-destination message.
        qoSistema::RisposteMessaggio risposte(caso.risposte);
        Avanti(wizard);
        if (caso.passaggio > 1) {
            wizard.txtTarget()->setText(caso.destinazione);
            Avanti(wizard);
        }
        EXPECT_EQ(wizard.Passaggio(), caso.passaggio);
        QStringList messaggi;
        for (const auto& m : risposte.mostrati())
            messaggi << m.testo;
        EXPECT_EQ(messaggi, caso.messaggi);
        ASSERT_EQ(picker.richieste().size(), caso.sceltePicker);
        if (caso.sceltePicker) {
            EXPECT_EQ(picker.richieste().at(0).titolo, QStringLiteral("Selezionare la cartella destinazione"));
        }
    }
    // The SI case created the folder, which remains after the loop.
    EXPECT_TRUE(QFileInfo(mancante).isDir());
}

TEST_F(WizardBackupTest, TheCommentIsComposedFromTheTicksKeptWhileTheyStayAndCutAt256)
{
    frmWizardBackup wizard;
    Avanti(wizard);
    Spunta(wizard, 0, true);
    // A and B are ticked, so the comment has one line per ticked archive in code order, each
    // ending in CR LF.
    AlCommento(wizard, m_radice.path());
    EXPECT_EQ(wizard.Commento(), QStringLiteral("Archivio A Alfa & figli\r\nArchivio B Beta\r\n"));

    wizard.txtNote()->setPlainText(QStringLiteral("scritto a mano"));
    // Going back to step 2 and forward again with the same ticks keeps the typed text.
    wizard.cmdNav(2)->click();
    Avanti(wizard);
    EXPECT_EQ(wizard.Commento(), QStringLiteral("scritto a mano"));
    // 242 is 256 minus the 14 characters typed.
    EXPECT_EQ(wizard.etcCaratteri()->text(), QStringLiteral("(caratteri disponibili: 242)"));

    wizard.cmdNav(2)->click();
    // The second back reaches the list.
    wizard.cmdNav(2)->click();
    // Changing the ticks drops the typed text and composes the comment anew.
    Spunta(wizard, 0, false);
    Avanti(wizard);
    Avanti(wizard);
    EXPECT_EQ(wizard.Commento(), QStringLiteral("Archivio B Beta\r\n"));

    wizard.txtNote()->setPlainText(QString(300, u'x'));
    // The editor keeps only the first 256 of the 300 characters.
    EXPECT_EQ(wizard.txtNote()->toPlainText(), QString(256, u'x'));
    EXPECT_EQ(wizard.etcCaratteri()->text(), QStringLiteral("(caratteri disponibili: 0)"));
}

TEST_F(WizardBackupTest, TheSummaryShowsTheWholeCommentAsTheCopyGetsIt)
{
    frmWizardBackup wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    Avanti(wizard);
    Spunta(wizard, 0, true);
    AlCommento(wizard, m_radice.path());
    // The composed lines with their "&", a word wider than the summary, and text up to the limit.
    QString commento = wizard.txtNote()->toPlainText() + QString(90, u'W') + u' ';
    // Filler containing "&" up to the comment limit, then cut exactly to it.
    while (commento.size() < frmWizardBackup::kCaratteriCommento)
        commento += QStringLiteral("Rossi & C. ");
    commento.truncate(frmWizardBackup::kCaratteriCommento);
    wizard.txtNote()->setPlainText(commento);
    Avanti(wizard);

    EXPECT_EQ(wizard.etcInfo(0)->text(), QStringLiteral("Backup Archivio Protocollo"));
    EXPECT_EQ(wizard.etcInfo(1)->text(), QStringLiteral("Disco fisso, disco rimovibile o altro tipo di supporto"));
    EXPECT_EQ(wizard.etcInfo(2)->text(), m_radice.path());
    QPlainTextEdit* riepilogo = wizard.etcInfoCommento();
    EXPECT_EQ(riepilogo->toPlainText(), commento);
    EXPECT_TRUE(riepilogo->isReadOnly());
    // Nothing lies beyond its right edge; what its height leaves out scrolls into view.
    EXPECT_EQ(riepilogo->horizontalScrollBar()->maximum(), 0);
    riepilogo->moveCursor(QTextCursor::End);
    const QRect ultimaRiga = riepilogo->cursorRect();
    EXPECT_TRUE(riepilogo->viewport()->rect().contains(ultimaRiga)) << ultimaRiga.y() << ' ' << riepilogo->height();
    // The summary shows \n where the copy receives CR LF.
    EXPECT_EQ(wizard.Commento(), QString(commento).replace(u'\n', QStringLiteral("\r\n")));
    // On the summary, Fine is enabled and Avanti is not.
    EXPECT_TRUE(wizard.cmdNav(4)->isEnabled());
    EXPECT_FALSE(wizard.cmdNav(3)->isEnabled());
}

TEST_F(WizardBackupTest, FineSavesTheDestinationClosesTheArchiveCopiesAndReopensIt)
{
    const QString destinazione = m_radice.filePath(QStringLiteral("copie"));
    QDir().mkpath(destinazione);
    QORegistry(QStringLiteral("Software/Tavolent/Pelvora")).ScriviValore(QStringLiteral("Backup"), destinazione);
    // Hooks for the archive in line: code, description, close and reopen, each recording into
    // m_azioni what the wizard has done by then.
    manutenzione::ArchivioInLinea::Installa({
        [this] { return m_codice; },
        [this] { return m_descrizione; },
        [this] {
            // Records the remembered destination at closing time, which shows it is saved before
            // the archive closes; clearing the code marks the archive as closed.
            m_azioni << QStringLiteral("chiudi, registro ") + Backup();
            m_codice.clear();
        },
        [this, destinazione](const QString& codice, const QString&) {
            // Lists the entries of the package in the destination at reopening time, which shows
            // the copy is complete before the archive opens again.
            m_azioni << QStringLiteral("riapri ") + codice + QStringLiteral(", pacchetto ")
                            + Voci(destinazione + QStringLiteral("/Pelvora.QOB")).join(u' ');
        },
    });
    frmWizardBackup wizard;
    Avanti(wizard);
    Avanti(wizard);
    // The destination step starts from the remembered folder.
    EXPECT_EQ(wizard.txtTarget()->text(), destinazione);
    Avanti(wizard);
    Avanti(wizard);
    qoSistema::RisposteMessaggio risposte;
    // Fine.
    wizard.cmdNav(4)->click();

    // B is closed, copied into the .QOB package as its database and description entries, and
    // reopened under the same code, with no message shown.
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(m_azioni, (QStringList{"chiudi, registro " + destinazione,
                                     "riapri B, pacchetto {ARCHIVIO}{B}Protocollo.mdb {ARCHIVIO}{B}{DESCRIZIONE}"}));
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(WizardBackupTest, EnterPressesTheButtonDrawnAsDefaultAndAfterTheFolderPickerGoesOn)
{
    const QString cartella = m_radice.path();
    // One pass with a folder chosen in the picker, and one with the picker cancelled.
    for (const QString& risposta : {cartella, QString()}) {
        SCOPED_TRACE(risposta.isEmpty() ? "picker cancelled" : "folder chosen");
        frmWizardBackup wizard;
        ASSERT_NO_FATAL_FAILURE(AllElenco(wizard));
        Avanti(wizard);
        ASSERT_EQ(wizard.Passaggio(), 2);
        wizard.txtTarget()->setText(cartella);
        auto* sfoglia = wizard.findChild<QPushButton*>(QStringLiteral("cmdSfoglia"));
        ASSERT_TRUE(sfoglia);

        // Round the step by Tab: the button reached is the one drawn as the default.
        sfoglia->setFocus(Qt::TabFocusReason);
        // Each Tab moves the default to the button reached, so Enter presses the focused button.
        for (QPushButton* atteso : {wizard.cmdNav(1), wizard.cmdNav(2), wizard.cmdNav(3), sfoglia}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), atteso);
            EXPECT_EQ(Predefiniti(wizard), QStringList{atteso->text()});
        }

        dialoghi::RisposteProgrammate picker({risposta});
        // Enter on Sfoglia opens the picker; a chosen folder comes back with a trailing '/', while
        // a cancel leaves the typed text.
        QTest::keyClick(sfoglia, Qt::Key_Return);
        ASSERT_EQ(picker.richieste().size(), 1);
        EXPECT_EQ(wizard.txtTarget()->text(), risposta.isEmpty() ? cartella : cartella + u'/');
        // After the picker, the focus and the default move to Avanti, so the next Enter reaches
        // step 3 without reopening the picker.
        EXPECT_EQ(QApplication::focusWidget(), wizard.cmdNav(3));
        EXPECT_EQ(Predefiniti(wizard), QStringList{"&Avanti >"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(wizard.Passaggio(), 3);
        EXPECT_EQ(picker.richieste().size(), 1);
    }
}

TEST_F(WizardBackupTest, TheArchiveListIsATabStopAndTheMissingTickMessageGivesItTheFocusBack)
{
    // Nothing is ticked, so Avanti meets the missing-tick fault.
    m_codice.clear();
    frmWizardBackup wizard;
    ASSERT_NO_FATAL_FAILURE(AllElenco(wizard));
    QTreeWidget* elenco = wizard.lswElenco();

    // Round the step both ways: the list comes back.
    for (const auto& [tasto, attesi] :
         {std::pair{Qt::Key_Tab, QList<QWidget*>{wizard.cmdNav(1), wizard.cmdNav(2), wizard.cmdNav(3), elenco}},
          std::pair{Qt::Key_Backtab, QList<QWidget*>{wizard.cmdNav(3), wizard.cmdNav(2), wizard.cmdNav(1), elenco}}})
        for (QWidget* atteso : attesi) {
            // Backtab is sent with Shift held, as a keyboard produces it.
            QTest::keyClick(QApplication::focusWidget(), tasto, tasto == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            ASSERT_EQ(QApplication::focusWidget(), atteso) << NomeControllo(QApplication::focusWidget());
        }

    // Avanti by Tab and Enter with nothing ticked: the message, and the list to tick in.
    for (int tasti = 0; tasti < 3; ++tasti)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Three Tabs from the list reach Avanti.
    ASSERT_EQ(QApplication::focusWidget(), wizard.cmdNav(3));
    qoSistema::RisposteMessaggio risposte;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, QStringLiteral("E' obbligatorio selezionare almeno un Archivio !"));
    EXPECT_EQ(wizard.Passaggio(), 1);
    // The message hands the focus back to the list, ready for Space.
    ASSERT_EQ(QApplication::focusWidget(), elenco);

    // Space ticks the current row, A, since nothing was ticked; Down twice reaches C.
    QTest::keyClick(elenco, Qt::Key_Space);
    QTest::keyClick(elenco, Qt::Key_Down);
    QTest::keyClick(elenco, Qt::Key_Down);
    QTest::keyClick(elenco, Qt::Key_Space);
    EXPECT_EQ(Spuntati(*elenco), (QStringList{"A", "C"}));
    // Return on the list presses the default, Avanti.
    QTest::keyClick(elenco, Qt::Key_Return);
    EXPECT_EQ(wizard.Passaggio(), 2);
}

TEST_F(WizardBackupTest, OnlyTheRowSpaceTicksIsDrawnApartTheTickedOnesShowJustTheirTick)
{
    // The rows as drawn while nothing is ticked and the first row is the current one.
    QList<QImage> sciolte;
    {
        // Nothing is ticked, so the first row is the current one in these reference pictures.
        m_codice.clear();
        frmWizardBackup wizard;
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        Avanti(wizard);
        for (int riga = 0; riga < 3; ++riga)
            sciolte << RigaSenzaSpunta(*wizard.lswElenco(), riga);
    }
    m_codice = QStringLiteral("B");
    frmWizardBackup wizard;
    ASSERT_NO_FATAL_FAILURE(AllElenco(wizard));
    QTreeWidget* elenco = wizard.lswElenco();
    EXPECT_EQ(elenco->currentItem(), elenco->topLevelItem(1)) << "the archive in line is where Space acts first";

    // End makes C current and leaves B ticked but no longer current.
    QTest::keyClick(elenco, Qt::Key_End);
    // Outside the tick column, B's row matches its reference, taken unticked and not current; C,
    // now current, differs from its reference.
    EXPECT_TRUE(RigaSenzaSpunta(*elenco, 1) == sciolte.at(1)) << "a ticked row is drawn as if it were the current one";
    EXPECT_FALSE(RigaSenzaSpunta(*elenco, 2) == sciolte.at(2)) << "the current row is drawn as any other";
    QTest::keyClick(elenco, Qt::Key_Space);
    EXPECT_EQ(Spuntati(*elenco), (QStringList{"B", "C"}));

    // A click on a row's description makes the row current: Space ticks it.
    const QRect descrizione = elenco->visualItemRect(elenco->topLevelItem(0)).adjusted(elenco->columnViewportPosition(2), 0, 0, 0);
    // Clicking A's description makes A current without ticking it; Space then ticks it, and C, no
    // longer current, matches its reference again.
    QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {}, descrizione.center());
    QTest::keyClick(elenco, Qt::Key_Space);
    EXPECT_EQ(Spuntati(*elenco), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(RigaSenzaSpunta(*elenco, 2) == sciolte.at(2)) << "a row no longer current is drawn as before";
}

// With a remembered folder, step 2 opens with the focus on Avanti. Without one it opens on
// Sfoglia, whose picker answers m_radice and then hands the focus to Avanti.
TEST_F(WizardBackupTest, TheDestinationStepOpensOnAvantiWithAFolderAndOnSfogliaWithout)
{
    for (const QString& ricordata : {m_radice.path(), QString()}) {
        SCOPED_TRACE(ricordata.isEmpty() ? "no folder remembered" : "folder remembered");
        QORegistry(QStringLiteral("Software/Tavolent/Pelvora")).ScriviValore(QStringLiteral("Backup"), ricordata);
        frmWizardBackup wizard;
        ASSERT_NO_FATAL_FAILURE(AllElenco(wizard));
        // Return on the list goes to step 2, as Avanti does.
        QTest::keyClick(wizard.lswElenco(), Qt::Key_Return);
        ASSERT_EQ(wizard.Passaggio(), 2);
        dialoghi::RisposteProgrammate picker({m_radice.path()});
        if (ricordata.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), wizard.findChild<QPushButton*>(QStringLiteral("cmdSfoglia")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(picker.richieste().size(), 1);
            EXPECT_EQ(QApplication::focusWidget(), wizard.cmdNav(3));
        } else {
            EXPECT_EQ(QApplication::focusWidget(), wizard.cmdNav(3));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(wizard.Passaggio(), 3);
        EXPECT_EQ(picker.richieste().size(), ricordata.isEmpty() ? 1 : 0);
    }
}

// Annulla on step 2 with a destination typed: the dialog is rejected, nothing is remembered and no
// archive hook runs.
TEST_F(WizardBackupTest, AnnullaClosesWithoutWritingOrTouchingTheArchiveInLine)
{
    frmWizardBackup wizard;
    Avanti(wizard);
    Avanti(wizard);
    wizard.txtTarget()->setText(m_radice.path());
    wizard.cmdNav(1)->click();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_EQ(Backup(), QString());
    EXPECT_TRUE(m_azioni.isEmpty());
}

} // namespace
