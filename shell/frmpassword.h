#pragma once

#include "framework/qoexplorerbar.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;

// What the two password dialogs share: a fixed tool dialog on the archive in line with one input
// card "Richiesta Password" holding the password box txtPwd, emptied whenever the dialog hides.
class DialogoPassword : public QDialog, public qoExplorerBarEventi
{
public:
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;

    qoExplorerBar* qoExplorerBar1 = nullptr;

protected:
    DialogoPassword(QWidget* proprietario, const QString& nome, const QString& titolo, const QSize& dimensione);
    // Stacks `controlli` in the card, top to bottom, as wide as the card the task panel gives.
    void Disponi(const QList<QWidget*>& controlli);
    // Loads the task panel; the derived constructor calls it once its own controls exist.
    void Carica();
    void hideEvent(QHideEvent* evento) override;

    QGroupBox* corInput;
    QLineEdit* txtPwd;
};

// The archive login: the password typed decides the user kind (TipoUtente) for as long as the
// archive is in line; a password that matches none closes the archive.
class frmPassword : public DialogoPassword
{
public:
    explicit frmPassword(QWidget* proprietario = nullptr);

    // Shows the login modal over `proprietario` and returns once it has closed: true.
    static bool Esegui(QWidget* proprietario);

    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;

private:
    void Rifiuta(std::uint8_t nControllo);

    QLabel* lblSigla;
    QLabel* lblNote;
    QString m_accettata;      // the text last accepted, greeted once
    bool m_rifiutata = false; // the archive has been closed: nothing more is checked
};

// The reserved-documents password, asked each time a reserved entry is to be shown.
class frmPasswordDocumenti : public DialogoPassword
{
public:
    explicit frmPasswordDocumenti(QWidget* proprietario = nullptr);

    // Shows the dialog modal over `proprietario`; the reserved-documents state DocRiservati it
    // leaves in the session store: 4 only after the exact password and OK, else 3.
    static int Esegui(QWidget* proprietario);

    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
};
