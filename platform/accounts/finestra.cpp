/*
 * Provides the base of the account dialogs: the caption, a hidden red message line, text fields
 * and the OK/Annulla buttons. OK never closes a dialog by itself; it calls the virtual conferma,
 * which each subclass overrides and which decides whether to close.
 */
#include "platform/accounts/finestra.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace utenti {

Finestra::Finestra(QOUserAccounts& conti, const QString& titolo, QWidget* proprietario)
    : QDialog(proprietario), m_conti(conti), m_messaggio(new QLabel(this))
{
    const QString programma = conti.NomeProgramma();
    // E.g. program "Prova" and title "Accesso utente" give "Prova - Accesso utente".
    setWindowTitle(programma.isEmpty() ? titolo : programma + " - " + titolo);
    // Wide enough for the window manager to show the whole title beside its icon and buttons.
    constexpr int kIconaEPulsantiTitolo = 120;
    QFont grassetto = font();
    grassetto.setBold(true);
    // The bold font approximates the title bar's; a title 300 pixels wide asks for at least 420.
    setMinimumWidth(QFontMetrics(grassetto).horizontalAdvance(windowTitle()) + kIconaEPulsantiTitolo);
    m_messaggio->setObjectName("lblMessaggio");
    m_messaggio->setWordWrap(true);
    m_messaggio->setStyleSheet("color: #b00000;");
    // Hidden until mostraMessaggio receives text, so an empty line takes no room.
    m_messaggio->setVisible(false);
}

QLineEdit* Finestra::campo(const QString& nome, bool segreto)
{
    auto* campo = new QLineEdit;
    campo->setObjectName(nome);
    if (segreto)
        campo->setEchoMode(QLineEdit::Password);
    return campo;
}

QDialogButtonBox* Finestra::pulsanti(const QString& testoOK)
{
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = pulsanti->button(QDialogButtonBox::Ok);
    ok->setObjectName("cmdOK");
    ok->setText(testoOK);
    QPushButton* annulla = pulsanti->button(QDialogButtonBox::Cancel);
    annulla->setObjectName("cmdAnnulla");
    annulla->setText("Annulla");
    // Going through a lambda lets the call reach the subclass's override.
    connect(pulsanti, &QDialogButtonBox::accepted, this, [this] { conferma(); });
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return pulsanti;
}

void Finestra::mostraMessaggio(const QString& testo)
{
    m_messaggio->setText(testo);
    m_messaggio->setVisible(!testo.isEmpty());
}

} // namespace utenti
