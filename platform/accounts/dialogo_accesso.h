#pragma once

#include "platform/accounts/finestra.h"

class QLineEdit;

namespace utenti {

// The login: user name and password, one attempt. An accepted login closes it accepted; a refusal
// closes it rejected (the component's Riprova tells whether to show it again, with the reason).
class DialogoAccesso : public Finestra {
    Q_OBJECT
public:
    DialogoAccesso(QOUserAccounts& conti, QWidget* proprietario);

private:
    void conferma() override;
    QLineEdit* m_nome;
    QLineEdit* m_password;
};

// The logged-in user's new password, typed twice, after the current one.
class DialogoCambioPassword : public Finestra {
    Q_OBJECT
public:
    DialogoCambioPassword(QOUserAccounts& conti, QWidget* proprietario);

private:
    void conferma() override;
    QLineEdit* m_attuale;
    QLineEdit* m_nuova;
    QLineEdit* m_conferma;
};

} // namespace utenti
