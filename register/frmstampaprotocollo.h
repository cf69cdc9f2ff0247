#pragma once

#include "framework/qoexplorerbar.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace db {
class Recordset;
}
namespace registro {
struct OpzioniStampa;
}

// The register print window: one input card of options (a range of registration dates or of
// register numbers, a correspondent, a classification, the direction, and the landscape layout
// with classification and notes); its OK ("Stampa") prints the chosen entries of the archive in
// line and the window stays, with its options, for the next print. The window deletes itself once
// a close has been accepted.
class frmStampaProtocollo : public QWidget, public qoExplorerBarEventi
{
    Q_OBJECT
public:
    // A new window, top-level; it loads as soon as the event loop runs.
    static frmStampaProtocollo* Crea();

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QCheckBox *chkData = nullptr, *chkNumero = nullptr, *chkNome = nullptr, *chkcategoria = nullptr,
              *chkTutti = nullptr, *chkEntrata = nullptr, *chkUscita = nullptr, *chkNote = nullptr;
    QLineEdit *txtDataDal = nullptr, *txtDataAl = nullptr, *txtDal = nullptr, *txtAl = nullptr, *txtNome = nullptr,
              *txtCategoria = nullptr;

    // --- Task-panel events ---------------------------------------------------------------------
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaVisualizza(DatiScheda& aDati, std::int32_t& nTipo, std::uint8_t& nScheda) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;

private:
    frmStampaProtocollo();
    void CreaControlli();
    // The options on the card as the print reads them.
    registro::OpzioniStampa Opzioni() const;
    // The option boxes' handlers, run on every change of their box.
    void chkData_Click();
    void chkNumero_Click();
    void chkNome_Click();
    void chkcategoria_Click();
    void chkTutti_Click();
    void chkEntrata_Click();
    void chkUscita_Click();
    // Opens the selection and prints it, or says that nothing matches.
    void StampaSelezione();
    // Whether reserved entries print hidden: only while the archive has a reserved-documents
    // password, the selection holds a reserved entry and the password asked once is wrong.
    bool RiservatiBloccati(db::Recordset& righe);

    QLabel *etcLabel0 = nullptr, *etcLabel4 = nullptr, *etcLabel1 = nullptr, *etcLabel6 = nullptr;
};
