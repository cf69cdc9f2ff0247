#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace db {
class Recordset;
}

// The passwords of the archive in line. The current password typed first decides what the card
// accepts: the administrator's opens all the new passwords and the deletion of the
// reserved-documents password, the operator's the operator's and the guest's, the guest's only the
// guest's; it is typed once per opening, and a wrong one closes the window. The print card
// "Memorandum Password" prints the stored administrator and reserved-documents passwords after the
// administrator password is typed again.
class frmGestionePassword : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmGestionePassword(QWidget* parent = nullptr);

    // Prints the memorandum from the "rsConfigurazione" row, on its first row.
    void StampaMemorandumPassword(db::Recordset& rsConfigurazione);

    // Card fields by index: the current password, the three new ones, their confirmations, the
    // reserved-documents password and its confirmation, the delete box, the print card's password.
    enum Campo : std::uint8_t {
        kPwdUtente, kPwdGestore, kPwdOperatore, kPwdOspite, kPwdGestore1, kPwdOperatore1, kPwdOspite1,
        kPwdRiservati, kPwdRiservati1, kEliminaPassword, kPwd, kTotaleCampi
    };

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QLineEdit* txtPwdUtente = nullptr;
    QLineEdit* txtPwdGestore = nullptr;
    QLineEdit* txtPwdOperatore = nullptr;
    QLineEdit* txtPwdOspite = nullptr;
    QLineEdit* txtPwdGestore1 = nullptr;
    QLineEdit* txtPwdOperatore1 = nullptr;
    QLineEdit* txtPwdOspite1 = nullptr;
    QLineEdit* TxtPwdRiservati = nullptr;
    QLineEdit* TxtPwdRiservati1 = nullptr;
    QCheckBox* chkEliminaPassword = nullptr;
    QLineEdit* txtPwd = nullptr;

    // qoExplorerBarEventi
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaCarica(DatiScheda& aDati, std::int32_t& IDRecord, QString& cIntestazione, std::uint8_t& nScheda) override;
    void SchedaVisualizza(DatiScheda& aDati, std::int32_t& nTipo, std::uint8_t& nScheda) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;
    void Stampa(std::uint8_t& nScheda) override;
    void PrimaDellaChiusura(bool daUtente) override;

private:
    // Who the accepted current password is: none yet, administrator, operator, guest.
    enum class Livello { Nessuno, Gestore, Operatore, Ospite };

    // A new password with its confirmation and the labels over both.
    struct Coppia
    {
        QLineEdit* nuova;
        QLineEdit* conferma;
        std::array<QLabel*, 2> etichette;
    };

    void VerificaPasswordAttuale();
    bool VerificaLunghezza(std::uint8_t nCampo);
    bool VerificaConferme();
    void AbilitaCoppia(const Coppia& coppia, bool abilita);

    Livello m_livello = Livello::Nessuno;
    std::array<Coppia, 4> m_coppie{}; // administrator, reserved documents, operator, guest
};
