/*
 * Drives the account dialogs the way a user would, on top of the AccountsTest fixture: the login
 * dialog, the management dialog and the change-password dialog. Controls are found by object name
 * and filled by setting their text or by simulated keys. The outcome is read back through the
 * QOUserAccounts component the dialogs work on. Tests of focus, layout and keyboard movement show
 * the window and wait for it, since these need a real window; the rest work on widgets never
 * shown.
 */
#include "accounts_fixture.h"

#include "platform/accounts/dialogo_accesso.h"
#include "platform/accounts/dialogo_gestione.h"
#include "platform/desktop/schermo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace {

// Finds a control by object name among all descendants; a missing one fails the test but null is
// still returned to the caller.
template <typename Widget>
Widget* controllo(QWidget& finestra, const char* nome)
{
    auto* trovato = finestra.findChild<Widget*>(nome);
    EXPECT_NE(trovato, nullptr) << nome;
    return trovato;
}

// Sets the text directly, with no key events, so no keyboard handling is exercised.
void scrivi(QWidget& finestra, const char* nome, const QString& testo)
{
    controllo<QLineEdit>(finestra, nome)->setText(testo);
}

// click() emits the button's clicked signal as a mouse click would.
void premi(QWidget& finestra, const char* nome)
{
    controllo<QPushButton>(finestra, nome)->click();
}

TEST_F(AccountsTest, LoginDialogClosesRejectedOnARefusalAndShowsWhyNextTime)
{
    conti.AttivaAccount("Admin", kPasswordAdmin);

    utenti::DialogoAccesso primo(conti, nullptr);
    scrivi(primo, "txtNomeUtente", "Admin");
    scrivi(primo, "txtPassword", "sbagliata");
    // A refused login closes the dialog as Rejected; whether to offer it again is up to Riprova.
    premi(primo, "cmdOK");
    EXPECT_EQ(primo.result(), QDialog::Rejected);
    EXPECT_TRUE(conti.Riprova());

    // A new dialog takes the last name typed and the refusal message from the component.
    utenti::DialogoAccesso secondo(conti, nullptr);
    EXPECT_EQ(controllo<QLineEdit>(secondo, "txtNomeUtente")->text(), "Admin");
    EXPECT_EQ(controllo<QLabel>(secondo, "lblMessaggio")->text(), "Nome utente o password non validi.");
    scrivi(secondo, "txtPassword", kPasswordAdmin);
    premi(secondo, "cmdOK");
    EXPECT_EQ(secondo.result(), QDialog::Accepted);
    EXPECT_TRUE(conti.Confermato());
    EXPECT_EQ(conti.NomeUtente(), "Admin");
}

TEST_F(AccountsTest, ManagementDialogOpensWithTheKeyboardInItsFirstBox)
{
    {
        utenti::DialogoGestione spenti(conti, nullptr);
        spenti.show();
        // Focus settles only once the window is active, so without this wait the keys below would
        // go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&spenti));
        // The administrator's name typed at once goes where it belongs, and Tab goes on to the password.
        QTest::keyClicks(QApplication::focusWidget(), "Admin");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), kPasswordAdmin);
        EXPECT_EQ(controllo<QLineEdit>(spenti, "txtAmministratore")->text(), "Admin");
        EXPECT_EQ(controllo<QLineEdit>(spenti, "txtPasswordAmministratore")->text(), kPasswordAdmin);
    }
    accediComeAmministratore();
    utenti::DialogoGestione accesi(conti, nullptr);
    accesi.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&accesi));
    // With accounts on the dialog opens on the user list instead.
    EXPECT_EQ(QApplication::focusWidget(), accesi.findChild<QWidget*>("lstUtenti"));
}

TEST_F(AccountsTest, ManagementDialogOpensWithinTheScreenWithAsManyCommandsAsFit)
{
    QList<utenti::VoceMenu> menu;
    // Forty commands, more than fit on screen at once, with codes 11110001 to 11110040 and keys up
    // to "VerificaSequenza40".
    for (int i = 1; i <= 40; ++i)
        menu.append({QStringLiteral("&Comando %1").arg(i), QStringLiteral("VerificaSequenza%1").arg(i), 11110000 + i});
    conti.ImpostaMenu(menu);
    accediComeAmministratore();

    // The test screen is 800 x 800.
    utenti::DialogoGestione gestione(conti, nullptr);
    gestione.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gestione));
    // The screen's free area less the window frame given by schermo::Cornice is the most the
    // dialog may take.
    const QSize spazio = gestione.screen()->availableGeometry().size() - schermo::Cornice(gestione);
    EXPECT_LE(gestione.width(), spazio.width());
    EXPECT_LE(gestione.height(), spazio.height());
    auto* diritti = controllo<QTableWidget>(gestione, "grdDiritti");
    ASSERT_EQ(diritti->rowCount(), 40);
    // rowAt on the lowest pixel of the viewport gives the lowest row in sight; 9 or more means
    // rows 0 to 9 all show.
    EXPECT_GE(diritti->rowAt(diritti->viewport()->height() - 1), 9); // ten rows in sight at least
    // Every right in sight, and the command's name beside them with room for its longer words.
    EXPECT_EQ(diritti->horizontalScrollBar()->maximum(), 0);
    const int ultima = diritti->columnCount() - 1;
    // The right edge of the last column lies inside the viewport.
    EXPECT_LE(diritti->columnViewportPosition(ultima) + diritti->columnWidth(ultima), diritti->viewport()->width());
    EXPECT_GE(diritti->columnWidth(0), diritti->fontMetrics().horizontalAdvance(QStringLiteral("Classificazioni")));
    // The keys show whole.
    EXPECT_GE(diritti->columnWidth(1), diritti->fontMetrics().horizontalAdvance(QStringLiteral("VerificaSequenza40")));
}

TEST_F(AccountsTest, ManagementDialogSwitchesAccountsOnAndSetsRightsPerMenuItem)
{
    {
        utenti::DialogoGestione spenti(conti, nullptr);
        scrivi(spenti, "txtAmministratore", "Admin");
        scrivi(spenti, "txtPasswordAmministratore", kPasswordAdmin);
        // A confirmation that differs keeps accounts off and shows why in the dialog.
        scrivi(spenti, "txtConfermaAmministratore", "diversa-password");
        premi(spenti, "cmdAttiva");
        EXPECT_EQ(controllo<QLabel>(spenti, "lblMessaggio")->text(), "Le due password non coincidono.");
        EXPECT_FALSE(conti.Abilitato());
        scrivi(spenti, "txtConfermaAmministratore", kPasswordAdmin);
        // Return in the confirmation box acts as cmdAttiva and closes the dialog as Accepted.
        QTest::keyClick(controllo<QLineEdit>(spenti, "txtConfermaAmministratore"), Qt::Key_Return);
        EXPECT_EQ(spenti.result(), QDialog::Accepted);
        EXPECT_TRUE(conti.Abilitato());
    }
    ASSERT_TRUE(conti.Accedi("Admin", kPasswordAdmin));

    utenti::DialogoGestione gestione(conti, nullptr);
    auto* diritti = controllo<QTableWidget>(gestione, "grdDiritti");
    // One row per position: "Apri", "Indirizzi", and "Protocollo" for both items of position 8.
    ASSERT_EQ(diritti->rowCount(), 3);
    // Column 0 holds the item's text without the '&', and column 2 its number.
    EXPECT_EQ(diritti->item(1, 0)->text(), "Rubrica Indirizzi");
    EXPECT_EQ(diritti->item(1, 2)->text(), "11110007");
    EXPECT_FALSE(diritti->item(1, 7)->flags() & Qt::ItemIsUserCheckable);  // no "Avanzato" for this item
    EXPECT_FALSE(diritti->item(0, 4)->flags() & Qt::ItemIsUserCheckable);  // "Apri" offers access only

    // On an 800 x 600 screen every right is seen beside the command's name, with no scrolling.
    gestione.resize(780, 540);
    gestione.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gestione));
    EXPECT_EQ(diritti->horizontalScrollBar()->maximum(), 0);
    const int ultima = diritti->columnCount() - 1;
    EXPECT_LE(diritti->columnViewportPosition(ultima) + diritti->columnWidth(ultima), diritti->viewport()->width());
    EXPECT_GE(diritti->columnWidth(0), diritti->fontMetrics().horizontalAdvance(QStringLiteral("Rubrica")));

    // Starts a new user, whose name and password the boxes below fill.
    premi(gestione, "cmdNuovo");
    scrivi(gestione, "txtNome", "Rossi");
    scrivi(gestione, "txtPassword", "password-1");
    scrivi(gestione, "txtConfermaPassword", "password-1");
    diritti->item(1, 4)->setCheckState(Qt::Unchecked);  // Indirizzi: no "Aggiungi"
    diritti->item(0, 3)->setCheckState(Qt::Unchecked);  // Apri: no access
    QTest::keyClick(controllo<QLineEdit>(gestione, "txtConfermaPassword"), Qt::Key_Return); // as Salva
    // A hidden message label means the save raised no error.
    EXPECT_FALSE(controllo<QLabel>(gestione, "lblMessaggio")->isVisibleTo(&gestione));

    ASSERT_TRUE(conti.Accedi("Rossi", "password-1"));
    // Seven explicit bytes and 247 of 0xff make the full 254; bytes 1 and 6, the only ones other
    // than 0xff, come from the two boxes cleared above.
    const QByteArray atteso = QByteArray("\xff\x7f\xff\xff\xff\xff\xbf", 7) + QByteArray(247, '\xff');
    EXPECT_EQ(conti.Diritti(), atteso);
}

TEST_F(AccountsTest, TheRightsGridIsWorkedByTheArrowsAndSpaceAndTabLeavesItForSalvaWhichEnterPresses)
{
    accediComeAmministratore();
    utenti::DialogoGestione gestione(conti, nullptr);
    gestione.show();
    gestione.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gestione));
    premi(gestione, "cmdNuovo");
    scrivi(gestione, "txtNome", "Rossi");
    scrivi(gestione, "txtPassword", "password-1");
    scrivi(gestione, "txtConfermaPassword", "password-1");

    auto* diritti = controllo<QTableWidget>(gestione, "grdDiritti");
    // The keys below reach the grid only while it has focus.
    diritti->setFocus();
    diritti->setCurrentCell(1, 3); // Indirizzi, "Accesso"
    // Right moves the current cell to column 4, the box the next Space toggles.
    QTest::keyClick(diritti, Qt::Key_Right);
    QTest::keyClick(diritti, Qt::Key_Space); // Indirizzi: no "Aggiungi"
    EXPECT_EQ(diritti->item(1, 4)->checkState(), Qt::Unchecked);
    // Tab leaves the grid instead of moving to the next cell, and the grid keeps its current cell.
    QTest::keyClick(diritti, Qt::Key_Tab);
    auto* salva = controllo<QPushButton>(gestione, "cmdSalva");
    ASSERT_EQ(QApplication::focusWidget(), salva);
    EXPECT_EQ(diritti->currentRow(), 1);
    EXPECT_EQ(diritti->currentColumn(), 4);
    // Return on the focused Salva button saves the new user.
    QTest::keyClick(salva, Qt::Key_Return);
    EXPECT_FALSE(controllo<QLabel>(gestione, "lblMessaggio")->isVisibleTo(&gestione));
    ASSERT_TRUE(conti.Accedi("Rossi", "password-1"));
    // Byte 6 is the same 0xbf the earlier test got by clearing the box directly.
    EXPECT_EQ(static_cast<unsigned char>(conti.Diritti().at(6)), 0xbf);

    // Shift+Tab leaves the grid the other way.
    diritti->setFocus();
    QTest::keyClick(diritti, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), controllo<QCheckBox>(gestione, "chkAmministratore"));
}

TEST_F(AccountsTest, ChangePasswordDialogWantsTheNewPasswordTwice)
{
    accediComeAmministratore();
    utenti::DialogoCambioPassword dialogo(conti, nullptr);
    scrivi(dialogo, "txtPasswordAttuale", kPasswordAdmin);
    scrivi(dialogo, "txtNuovaPassword", "nuova-password");
    scrivi(dialogo, "txtConfermaPassword", "nuova-passwore");
    // Mismatched new passwords keep the dialog open with its message, and the password is not
    // changed.
    premi(dialogo, "cmdOK");
    EXPECT_EQ(controllo<QLabel>(dialogo, "lblMessaggio")->text(), "Le due password nuove non coincidono.");
    scrivi(dialogo, "txtConfermaPassword", "nuova-password");
    premi(dialogo, "cmdOK");
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    // The change reached the database, so the new password is the one that logs in.
    EXPECT_TRUE(conti.Accedi("Admin", "nuova-password"));
}

} // namespace
