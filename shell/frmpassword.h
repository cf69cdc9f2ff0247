#pragma once

#include "framework/qoexplorerbar.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// The archive login: the password typed decides the user kind (TipoUtente) for as long as the
// archive is in line; a password that matches none closes the archive.
class frmPassword : public QDialog, public qoExplorerBarEventi
{
public:
    explicit frmPassword(QWidget* proprietario = nullptr);
    ~frmPassword() override;

    // Shows the login modal over `proprietario` and returns once it has closed: true.
    static bool Esegui(QWidget* proprietario);

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;

    qoExplorerBar* qoExplorerBar1 = nullptr;

protected:
    void hideEvent(QHideEvent* evento) override;

private:
    void Rifiuta(std::uint8_t nControllo);

    QLineEdit* txtPwd;
    QLabel* lblSigla;
    QLabel* lblNote;
    QString m_accettata;      // the text last accepted, greeted once
    bool m_rifiutata = false; // the archive has been closed: nothing more is checked
};

// The reserved-documents password, asked each time a reserved entry is to be shown.
class frmPasswordDocumenti : public QDialog, public qoExplorerBarEventi
{
public:
    explicit frmPasswordDocumenti(QWidget* proprietario = nullptr);
    ~frmPasswordDocumenti() override;

    // Shows the dialog modal over `proprietario`; the reserved-documents state DocRiservati it
    // leaves in the session store: 4 only after the exact password and OK, else 3.
    static int Esegui(QWidget* proprietario);

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;

    qoExplorerBar* qoExplorerBar1 = nullptr;

protected:
    void hideEvent(QHideEvent* evento) override;

private:
    QLineEdit* txtPwd;
};
