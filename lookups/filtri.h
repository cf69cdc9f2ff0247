#pragma once

#include "framework/datoscheda.h"
#include "lookups/dialogof4.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QOButton;

// The register's filter dialogs. Each leaves its choice in the session-data store and closes;
// closed without a choice it leaves the store as it was:
// - Filtro: a condition on the register's entries (table Protocollo), put in place of the
//   register list's [Filtro];
// - FiltroDettaglio: what names the filter, a query on the chosen rows for the first three, the
//   typed text for the subject;
// - TutteChiavi (the key dialog only): True when an entry must carry every ticked key.
// The register sets Filtro "True" and FiltroDettaglio "" before it opens one of them.

namespace lookups {

// A filter by one row of a look-up table: choosing a row of the list (OK, which reads
// "Seleziona", Enter, a double click or the page's "Seleziona") stores Filtro
// `colonna` + "=" + the row's Id and FiltroDettaglio `dettaglio` + the Id.
class FiltroTabella : public DialogoF4
{
public:
    struct Descrizione
    {
        const char* nome;
        const char* titolo;
        int larghezza, altezza; // twips
        const char* colonna;    // the entry's column, "IDIndirizzo"
        const char* dettaglio;  // "SELECT DescrizioneUtente FROM Indirizzi WHERE ID="
    };

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void SelezioneValidate(std::int32_t& IDRecord, bool& Annulla, std::int32_t Operazione) override;

protected:
    explicit FiltroTabella(const Descrizione& descrizione);

private:
    const Descrizione& m_descrizione;
};

} // namespace lookups

// The filter by correspondent ("Mittente - Destinatari"): Filtro "IDIndirizzo=" Id.
class frmIndirizziF4 : public lookups::FiltroTabella
{
public:
    frmIndirizziF4();
};

// The filter by classification ("Classificazioni"): Filtro "IDClassificazione=" Id.
class frmClassificazioniF4 : public lookups::FiltroTabella
{
public:
    frmClassificazioniF4();
};

// The filter by search keys ("Chiavi ricerca"): one card, no list. The user ticks keys and one
// of two options, every key (`chkTutte`, the default at every opening) or at least one
// (`chkUna`). OK stores, for the ticked keys k1..kn in list order:
// - Filtro " Protocollo.ID IN (SELECT IDProtocollo FROM ChiaviLink WHERE IDChiave IN (k1, ..., kn))"
//   for at least one, and for every key the same subquery with
//   " GROUP BY IDProtocollo HAVING Count(DISTINCT IDChiave) = n" before its closing bracket;
// - FiltroDettaglio "SELECT Descrizione FROM Chiavi WHERE ID IN (k1, ..., kn)";
// - nothing ticked: Filtro "True" and FiltroDettaglio "";
// - TutteChiavi by the option. With the every-key option the stored query ChiaviPivot (entries by
//   key) is written into the archive as well.
// OK needs the modify right of the command being run (the register's).
class frmChiaviRicercaF4 : public lookups::DialogoF4
{
public:
    frmChiaviRicercaF4();

    QTreeWidget* lswChiavi = nullptr; // column 0 the check box (the key's Id as its Qt::UserRole), 1 "Descrizione"
    QCheckBox* chkTutte = nullptr;
    QCheckBox* chkUna = nullptr;

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaCarica(DatiScheda& aDati, std::int32_t& IDRecord, QString& cIntestazione, std::uint8_t& nScheda) override;
    void SchedaModificata(DatiScheda& aDati, bool& lModificata) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;
};

// The filter by a piece of the subject ("Oggetto"): a small tool window with the text box
// `txtOggetto` (at most 20 characters) and the strip `QOButton1` (OK and Annulla). OK with a text
// stores Filtro " Instr(Oggetto,'<text, apostrophes doubled>')" and FiltroDettaglio the text as
// typed; every button and Esc only hide the window, which its opener then deletes.
class frmOggettoFiltro : public QDialog
{
public:
    frmOggettoFiltro();

    QLineEdit* txtOggetto = nullptr;
    QOButton* QOButton1 = nullptr;

    void QOButton1_Click(int Index);

private:
    DatoScheda m_oggetto; // the window's own field behind txtOggetto
};
