/*
 * Builds the login and password-change dialogs on top of Finestra and passes what the user types
 * to the QOUserAccounts component. Each dialog lays out its fields in a form, followed by the
 * shared message line and the OK/Annulla buttons. OK reaches the dialog's conferma, which runs one
 * component call through tenta, so a refusal lands on the message line and the window stays open.
 * The login closes with the component's answer; the password change closes only when the change
 * succeeds.
 */
#include "platform/accounts/dialogo_accesso.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace utenti {

DialogoAccesso::DialogoAccesso(QOUserAccounts& conti, QWidget* proprietario)
    : Finestra(conti, "Accesso utente", proprietario),
      m_nome(campo("txtNomeUtente", false)),
      m_password(campo("txtPassword", true))
{
    auto* modulo = new QFormLayout(this);
    auto* programma = new QLabel("<b>" + conti.NomeProgramma().toHtmlEscaped() + "</b><br>" +
                                 conti.DescrizioneProgramma().toHtmlEscaped());
    programma->setTextFormat(Qt::RichText);
    modulo->addRow(programma);
    modulo->addRow("Nome utente", m_nome);
    modulo->addRow("Password", m_password);
    modulo->addRow(m_messaggio);
    modulo->addRow(pulsanti("Accedi"));
    m_nome->setMaxLength(kLunghezzaNome);
    m_nome->setText(conti.UltimoNome());
    // Whatever text the component holds for this login is shown at once; mostraMessaggio keeps the
    // line hidden when that text is empty.
    mostraMessaggio(conti.MessaggioAccesso());
    (m_nome->text().isEmpty() ? m_nome : m_password)->setFocus();
}

void DialogoAccesso::conferma()
{
    bool accettato = false;
    setEnabled(false);  // the refusal may wait a while; no second attempt meanwhile
    // If Accedi throws a refusal, tenta returns false and the dialog stays open showing the
    // reason; otherwise Accedi's result decides whether it closes accepted or rejected.
    const bool eseguito = tenta([&] { accettato = m_conti.Accedi(m_nome->text(), m_password->text()); });
    setEnabled(true);
    if (eseguito)
        done(accettato ? Accepted : Rejected);
}

DialogoCambioPassword::DialogoCambioPassword(QOUserAccounts& conti, QWidget* proprietario)
    : Finestra(conti, "Cambio password", proprietario),
      m_attuale(campo("txtPasswordAttuale", true)),
      m_nuova(campo("txtNuovaPassword", true)),
      m_conferma(campo("txtConfermaPassword", true))
{
    auto* modulo = new QFormLayout(this);
    auto* utente = new QLabel(conti.NomeUtente());
    modulo->addRow("Utente", utente);
    modulo->addRow("Password attuale", m_attuale);
    modulo->addRow("Nuova password", m_nuova);
    modulo->addRow("Conferma nuova password", m_conferma);
    modulo->addRow(m_messaggio);
    modulo->addRow(pulsanti("OK"));
}

void DialogoCambioPassword::conferma()
{
    // A mismatch stops here without calling the component; only a ModificaPassword that throws
    // nothing closes the dialog.
    if (m_nuova->text() != m_conferma->text())
        mostraMessaggio("Le due password nuove non coincidono.");
    else if (tenta([&] { m_conti.ModificaPassword(m_attuale->text(), m_nuova->text()); }))
        accept();
}

} // namespace utenti
