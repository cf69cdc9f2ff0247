#pragma once

#include "core/tabelle.h"
#include "framework/qoexplorerbar.h"
#include "lookups/stampaelenco.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;

namespace lookups {

// Gives a window of the look-up tables its name, caption and fixed size in twips, as a fixed dialog
// (finestre::FinestraFissa: fitted to the screen, centred on it).
void FinestraFissa(QWidget& finestra, const char* nome, const char* titolo, int larghezza, int altezza);
// Places a control in twips within its parent.
void PosizionaTwips(QWidget* controllo, int x, int y, int larghezza, int altezza);

// One field of a look-up window's cards: element n of the task panel's fields.
struct CampoTabella
{
    const char* controllo;        // objectName of the bound control
    const char* titolo;           // DatoScheda::Descrizione
    std::optional<int> tipo;      // DatoScheda::Tipo; not set when empty
    int lunghezza = 0;            // 0: not set
    bool obbligatorio = false;
    const char* colonna = nullptr; // the table column it loads and saves; nullptr: a print-card field
};

// How an existing row's first field may be edited.
enum class BloccoCampo
{
    Mai,                // always editable
    TranneAmministratore, // editable only by the administrator (TipoUtente 0)
    Sempre,             // never editable once stored
};

// What distinguishes one look-up window from the others.
struct DescrizioneFinestra
{
    const char* nome;        // window name (objectName)
    const char* titolo;      // caption
    int larghezza, altezza;  // window, twips
    int larghezzaScheda, altezzaScheda; // input card, twips
    const char* tabella;
    const char* alias;       // card alias
    std::uint8_t nInput;     // number of fields
    std::vector<CampoTabella> campi;
    const char* prefissoElimina;
    bool dueColonneElimina;  // the question names the first two list columns
    // Counts the register entries that use a row, the row's Id appended; nullptr: none.
    const char* sqlUtilizzo;
    BloccoCampo blocco = BloccoCampo::Mai;
    bool azzera = true;      // answers SchedaAzzera (field 0 enabled again)
    std::optional<ImpostazioniElenco> elenco; // the list print
};

// A look-up table window: a host of the task-panel control over one table of the archive in line
// ("dbProtocollo"), with its card built by the derived window. The window owns itself (the task
// panel's ownership rule).
class FinestraTabella : public QWidget, public qoExplorerBarEventi
{
public:
    explicit FinestraTabella(const DescrizioneFinestra& descrizione);

    qoExplorerBar* qoExplorerBar1 = nullptr;

    // Task-panel events.
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaCarica(DatiScheda& aDati, std::int32_t& IDRecord, QString& cIntestazione, std::uint8_t& nScheda) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;
    void SchedaElimina(DatiScheda& aDati, std::int32_t& IDRecord, bool& Annulla) override;
    void Stampa(std::uint8_t& nScheda) override;

protected:
    // The input card corInput(0), for the derived window's controls.
    QWidget* Scheda() const { return m_scheda; }
    // Creates the task-panel control: the derived window calls it once its controls exist.
    void Avvia();

    // Controls placed in twips, with the fonts of the look-up cards.
    QLabel* Etichetta(QWidget* padre, const QString& testo, int x, int y, int larghezza, int altezza);
    QLineEdit* Casella(QWidget* padre, const char* nome, int x, int y, int larghezza, int altezza);
    // Places a control in twips.
    void Posiziona(QWidget* controllo, int x, int y, int larghezza, int altezza) const;
    // The card's first field: its label over its text box, the card's focus field.
    QLineEdit* CampoPrincipale(const QString& etichetta, const char* nome, int larghezza);
    // The frame corStampa(indice) of a print card, as large as the input card.
    QWidget* SchedaStampa(int indice);

    const DescrizioneFinestra& m_descrizione;

private:
    QWidget* Controllo(const CampoTabella& campo) const;
    QString TestoRigaCorrente() const;
    int Utilizzi(std::int32_t IDRecord) const;
    // The columns that the card loads and saves.
    QStringList Colonne() const;

    QWidget* m_scheda = nullptr;
    // The row on the card as it was loaded, or as this card last saved it.
    qoGestioneTabelle::RigaCaricata m_caricata;
};

} // namespace lookups
