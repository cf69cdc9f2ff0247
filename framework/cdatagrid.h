#pragma once

#include "framework/grigliacelle.h"
#include "framework/importo.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

class DatoScheda;
class qoExplorerBar;

// What the grid wrapper tells its host, in the order of its event table. Reference parameters are
// the host's answers; `nRow` in CellaChange, CellaKeyPress, CellaKeyDown, RigaElimina,
// RigaEliminata and RigaFineInput is a copy, while `nCol` in the first three is the wrapper's own
// current column (changing it moves the current input column). Key codes are Qt key codes.
class cDataGridEventi
{
public:
    virtual ~cDataGridEventi() = default;

    virtual void CellaChange(QString& /*cText*/, std::int32_t& /*nRow*/, std::int32_t& /*nCol*/) {}
    // A character typed in the box; 0 cancels it, another code replaces it.
    virtual void CellaKeyPress(int& /*KeyAscii*/, QLineEdit* /*objText*/, std::int32_t& /*nRow*/, std::int32_t& /*nCol*/) {}
    // A key down in the box, before the wrapper acts; 0 stops the wrapper's handling.
    virtual void CellaKeyDown(int& /*KeyCode*/, Qt::KeyboardModifiers& /*Shift*/, QLineEdit* /*objText*/,
                              std::int32_t& /*nRow*/, std::int32_t& /*nCol*/) {}
    virtual void CellaModifica(QString& /*cText*/, std::int32_t& /*nRow*/, std::int32_t& /*nCol*/, Importo& /*nValue*/,
                               bool& /*lNuovaRiga*/, bool& /*lSaltaCella*/) {}
    virtual void CellaValidate(QString& /*cText*/, std::int32_t& /*nRow*/, std::int32_t& /*nCol*/, Importo& /*nValue*/,
                               bool& /*Annulla*/) {}
    virtual void CellaConferma(QString& /*cText*/, std::int32_t& /*nRow*/, std::int32_t& /*nCol*/, Importo& /*nValue*/,
                               QLabel* /*etcInput*/) {}
    virtual void RigaElimina(std::int32_t& /*nRow*/, bool& /*Cancel*/) {}
    virtual void RigaEliminata(std::int32_t& /*nRow*/) {}
    virtual void RigaFineInput(std::int32_t& /*nRow*/, bool& /*Cancel*/) {}
    virtual void RigaInizioInput(std::int32_t /*nRow*/, std::int32_t& /*nColonnaInizio*/, bool /*lNuovaRiga*/) {}
};

// Runs a card grid as a row-entry grid: a one-pixel frame around it, the first row selected when
// it gets the focus, Up on the first row and Down on the last leaving it, and, with input enabled,
// Insert and Delete adding and removing rows and the cells of its input columns entered through
// a box laid over the cell (checked by the column's field object, looked up by its decode
// rule, formatted in Italian when a number, offered to the host, then written).
//
// With input enabled the grid's last row is the append line: typing on it opens a new row above
// it. While a cell is edited the grid and the window's task-panel control are disabled.
//
// The host adds the grid's columns first, then:
//
//     objGridChiavi = std::make_unique<cDataGrid>(this); // `this`: the events' receiver, or nullptr
//     objGridChiavi->Inizializza(grdInput1);
//
// Columns count from 1; a column number outside 1..column count throws std::out_of_range.
class cDataGrid : public QObject, private GrigliaCelle::Ascoltatore
{
    Q_OBJECT
public:
    explicit cDataGrid(cDataGridEventi* eventi = nullptr);
    ~cDataGrid() override;

    bool NascondiZeri = false;         // a formatted number cell worth 0 shows nothing
    bool DisabilitaNuoveRighe = false; // the keyboard neither adds nor removes rows

    // True from the moment the wrapper adds a row for input until that row's input ends.
    bool NuovaRiga() const { return m_nuovaRiga; }
    bool DisabilitaInserimento() const { return m_disabilitaInserimento; }
    // Stores the value and makes the grid editable or not, the other way round.
    void setDisabilitaInserimento(bool valore);

    // Binds the wrapper to the grid (its window's task-panel control, the shared description
    // label "cDataGridLabel", the frame "<grid>Shape"). Throws std::out_of_range for a grid of more
    // than 255 columns.
    void Inizializza(GrigliaCelle* vData);
    // Makes column nCol an input column with its box "<grid>TextBox<nCol>" (alignment bits: 1
    // centre, 2 right) and returns its field object, or a plain column (nullptr). With
    // lNascondiDecimali the column becomes a formatted number column with no decimals. Throws
    // std::logic_error when the column has its box already.
    DatoScheda* InitColonnaInput(std::uint8_t nCol, bool lInput, std::int32_t nAllineamento = 0,
                                 bool lNascondiDecimali = false);
    // Sets the column's input flag only.
    void InputColonna(std::uint8_t nCol, bool lInput);
    bool IsInputColonna(std::uint8_t nCol) const;
    // Gives the formatted number columns the decimals their values need, rewrites their texts and
    // selects the last row.
    void Inizia();
    // Shows or hides the grid with its frame.
    void Visualizza(bool lVisualizza);
    // The column's field object, created empty when there is none yet.
    DatoScheda* ColonnaInput(std::uint8_t nCol);
    // The control that takes the focus on Enter on the last row; none: the next control.
    void setObjFuocoInvio(QWidget* oControlName) { m_fuocoInvio = oControlName; }

    // The label that receives the descriptions of the look-ups, shared by the wrappers of a window.
    QLabel* Etichetta() const { return m_etichetta; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    // The grid's notifications.
    void KeyDown(int nKeyCode, Qt::KeyboardModifiers shift, bool& ingoia) override;
    void RequestEdit(int nRow, int nCol, int nKeyAscii, bool& annulla) override;
    void CancelEdit() override;
    void SelectionChange(int nRow, int nCol) override;
    void GotFocus() override;

    std::size_t Colonna(std::uint8_t nCol) const;
    bool InputAbilitato() const { return !m_disabilitaInserimento; }
    bool CasellaMostrata() const;
    int RigaCasella() const;
    bool ColonnaSuccessiva(bool conGiro);
    void ColonnaPrecedente();
    void PosizionaCornice();
    void AbilitaBarra(bool abilitata);

    void NuovaRigaDaTastiera();
    void IniziaCella(int r, int k, bool& annulla);
    // A key down in the box (a Qt key code); true when the wrapper took it.
    bool TastoCasella(int nKeyCode, Qt::KeyboardModifiers shift);
    bool CarattereCasella(QKeyEvent* evento);
    bool CompletaCella();
    void FineRiga(int nRow, bool annullata);
    void AbbandonaRiga();
    void AnnullaModifica();
    void CresceRiga(int nRow);
    QString FormattaNumero(Importo valore);
    void RiscriviColonna(std::uint8_t nCol);
    void AllargaColonna(int nRow, std::uint8_t nCol);
    // A keystroke handled after the current handler returns.
    void InviaTasto(QWidget* destinatario, int tasto, const QString& testo = {});

    cDataGridEventi* m_eventi;
    QPointer<GrigliaCelle> objGrid;
    QPointer<qoExplorerBar> objBarra;
    QPointer<QLabel> m_etichetta;
    QPointer<QFrame> m_cornice;
    QPointer<QLineEdit> objText;
    QPointer<QWidget> m_fuocoInvio;
    std::vector<std::unique_ptr<DatoScheda>> aColonneInput; // index 0 unused, as for the tables below
    std::vector<bool> aInputColonna;
    std::vector<std::int32_t> aAllineamento;
    std::vector<std::uint8_t> aDecimali;
    std::int32_t nColonnaCorrente = 0;
    std::uint8_t nPrimaColonnaInput = 0;
    bool m_nuovaRiga = false;
    bool m_disabilitaInserimento = false;
    bool lChiamataInterna = false;
};
