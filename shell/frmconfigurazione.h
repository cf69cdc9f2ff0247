#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The settings of the archive in line: its description (with the catalogue's row), notes, number
// prefix and suffix, and the logo of its documents. Only the administrator (TipoUtente 0) saves;
// the operator and the guest see the card with a banner and cannot save it.
//
// The logo is staged as "LOGO.TMP" in the program's temporary folder: the load stages the
// archive's "LOGO.IMG" (or the program folder's default one), a chosen picture replaces the
// staging copy, and a save stores it as the archive's "LOGO.IMG" once both commits have succeeded.
class frmConfigurazione : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmConfigurazione(QWidget* parent = nullptr);

    // Card fields by index.
    enum Campo : std::uint8_t {
        kDescrizione, kPrefisso1, kPrefisso2, kSuffisso1, kSuffisso2, kLogo, kNote, kTotaleCampi
    };

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QLabel* lblVisualizza = nullptr;
    QLabel* lblSigla = nullptr;
    QLineEdit* txtDescrizione = nullptr;
    QTextEdit* txtNote = nullptr;
    QLineEdit* txtPrefisso1 = nullptr;
    QLineEdit* txtPrefisso2 = nullptr;
    QLineEdit* txtSuffisso1 = nullptr;
    QLineEdit* txtSuffisso2 = nullptr;
    QCheckBox* chkLogo = nullptr;
    QLabel* imgLogo = nullptr;
    QPushButton* cmdLogo = nullptr;

    // Lets the user choose a new logo: a file that loads as a picture becomes the staging copy.
    void cmdLogo_Click();

    // qoExplorerBarEventi
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaCarica(DatiScheda& aDati, std::int32_t& IDRecord, QString& cIntestazione, std::uint8_t& nScheda) override;
    void SchedaVisualizza(DatiScheda& aDati, std::int32_t& nTipo, std::uint8_t& nScheda) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;
    void PrimaDellaChiusura(bool daUtente) override;

private:
    void MostraLogo();
    void Salva();

    bool m_logoCambiato = false; // a new picture was chosen since the card was loaded
};
