#pragma once

#include "platform/accounts/qouseraccounts.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace utenti {

// What the component's dialogs share: the caption with the program's name, the line where refusals
// are shown, and the OK/Annulla buttons. Controls carry object names, so tests find them.
class Finestra : public QDialog {
    Q_OBJECT
public:
    Finestra(QOUserAccounts& conti, const QString& titolo, QWidget* proprietario);

protected:
    // A text field; `segreto` hides what is typed.
    static QLineEdit* campo(const QString& nome, bool segreto);
    // OK ("cmdOK", with `testoOK`) runs `conferma`; Annulla ("cmdAnnulla") closes.
    QDialogButtonBox* pulsanti(const QString& testoOK);
    virtual void conferma() {}

    void mostraMessaggio(const QString& testo);
    // Runs one step of the accounts; a refusal is shown on the message line and gives false.
    template <typename Passo>
    bool tenta(Passo passo)
    {
        try {
            passo();
            return true;
        } catch (const ErroreAccount& errore) {
            mostraMessaggio(QString::fromStdString(errore.what()));
            return false;
        }
    }

    QOUserAccounts& m_conti;
    QLabel* m_messaggio;
};

} // namespace utenti
