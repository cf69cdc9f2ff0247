#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

// "Nuovo Archivio": creates an archive (its folder, its database with the administrator password,
// its catalogue row) without opening it.
class frmNuovo : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmNuovo(QWidget* parent = nullptr);

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;

    qoExplorerBar* qoExplorerBar1 = nullptr;

protected:
    void hideEvent(QHideEvent* evento) override;

private:
    // The archive already exists: its folder holds "Protocollo.mdb" (reported).
    bool Esistente(const QString& cSigla);
    bool Crea(const QString& cSigla);

    QLineEdit* txtSigla;
    QLineEdit* txtDenominazione;
    QPlainTextEdit* txtNote;
    QLineEdit* txtPwd1;
    QLineEdit* txtPwd2;
};
