#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

// The program's properties ("Proprieta"): version and date of the executable, program folder, data
// folder and archive in line, and the one setting kept here, the days after which the reminder of
// the complete copy comes at close (column Giorni of the support table CopiaArchiviQO; 30 while the
// table has no row, 0 for no reminder). The support database stays open as "dbSupporto" while the
// window lives; a window that cannot open it says so and closes.
class frmProprieta : public QWidget, public qoExplorerBarEventi
{
public:
    explicit frmProprieta(QWidget* parent = nullptr);

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QLineEdit* txtNumGiorni = nullptr;
    // The value labels: 9 version, 11 program folder, 12 data folder, 13 archive in line.
    QLabel* etcLabel(int indice) const;

    // qoExplorerBarEventi
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void Salva(int giorni);

    std::array<QLabel*, 4> m_valori{}; // version, program folder, data folder, archive
    bool m_supportoAperto = false;     // this window opened "dbSupporto" and closes it
};
