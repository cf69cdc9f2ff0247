#pragma once

#include "lookups/finestratabella.h"

class QPlainTextEdit;

// Four of the look-up table windows of the archive in line; the search-key window has its own
// header (lookups/frmchiavidiricerca.h). Each is made hidden and runs its task panel's set-up from
// the event loop.

// The address book of correspondents (table Indirizzi).
class frmIndirizzi : public lookups::FinestraTabella
{
public:
    frmIndirizzi();
};

// The document classifications (table Classificazioni), with the list print.
class frmClassificazioni : public lookups::FinestraTabella
{
public:
    frmClassificazioni();
};

// The internal recipients with their folders (table Nominativi), with the list print.
class frmDestinatariInterni : public lookups::FinestraTabella
{
public:
    frmDestinatariInterni();

    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    // The click on the link label: the folder picker.
    void lblDocumento_Click();

private:
    QPlainTextEdit* m_percorso = nullptr;
};

// The frequent subject texts (table DescrizioniFrequenti), with the list print.
class frmDescrizioniFrequenti : public lookups::FinestraTabella
{
public:
    frmDescrizioniFrequenti();
};
