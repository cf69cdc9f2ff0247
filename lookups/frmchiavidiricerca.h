#pragma once

#include "lookups/finestratabella.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// The search keys (table Chiavi): one word each. Its print card 0 prints the list of keys, its
// print card 1 ("Stampa Elenco Documenti") the register entries by correspondent.
class frmChiaviDiRicerca : public lookups::FinestraTabella
{
public:
    frmChiaviDiRicerca();

    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void Stampa(std::uint8_t& nScheda) override;

    // The print card's check boxes.
    void chkSeleziona_Click();
    void chkMittente_Click();

private:
    void StampaDocumentiScheda();

    QCheckBox* m_seleziona = nullptr;
    QLineEdit* m_dallaData = nullptr;
    QLineEdit* m_allaData = nullptr;
    QCheckBox* m_mittente = nullptr;
    QLineEdit* m_codiceMittente = nullptr;
    QLabel* m_nomeMittente = nullptr;
};
