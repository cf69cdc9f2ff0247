#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

class QCheckBox;
class QTextEdit;

// Remote assistance ("TeleAssistenza"): the statement of guarantees and the consent box; with the
// box ticked, OK "&Connetti" starts the remote-assistance program (MainModulo::AvviaTeleAssistenza,
// a running "ProcessoTeleAssistenza" ended first once the user agrees). Ctrl+F12 turns OK into
// "&Collega", which opens the download address (setting "IndirizzoTeleAssistenza") instead. The
// page command "TeleAssistenza" starts the program directly, the box ticked, ending nothing.
class frmTeleAssistenza : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmTeleAssistenza(QWidget* parent = nullptr);

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QTextEdit* rtfInfo = nullptr;
    QCheckBox* chkAccetto = nullptr;

    // qoExplorerBarEventi
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void MenuComando(std::int32_t& nTipo, QString& cComando, std::uint8_t& nScheda, bool& AnnullaComando) override;
    void SchedaVisualizza(DatiScheda& aDati, std::int32_t& nTipo, std::uint8_t& nScheda) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;
    void PrimaDellaChiusura(bool daUtente) override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool Collega() const;
};
