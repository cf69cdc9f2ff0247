/*
 * Drives in-cell editing on a GrigliaCelle through one hidden QLineEdit per input column.
 * Inizializza binds the grid, picks the window's last qoExplorerBar, finds or makes a shared
 * hidden label, and sizes the per-column arrays by column number. InitColonnaInput then creates
 * each column's box as the control of a DatoScheda. The grid reports RequestEdit, KeyDown,
 * SelectionChange, GotFocus and CancelEdit to this object as its listener. IniziaCella lays the
 * box over the cell, and eventFilter routes the box's keys to TastoCasella and CarattereCasella.
 * CompletaCella validates the value and writes it back, and FineRiga ends the row; the events
 * object is told at each step. Inizializza must run before any other member.
 */
#include "framework/cdatagrid.h"

#include "framework/controlli.h"
#include "framework/datoscheda.h"
#include "framework/decodificacella.h"
#include "framework/qoexplorerbar.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <stdexcept>

namespace {

// ASCII codes, compared with the key code that RequestEdit passes in.
constexpr int kInvio = 13;
constexpr int kTab = 9;
// The cell text's DrawText flags beside the column's alignment: DT_WORDBREAK, DT_END_ELLIPSIS,
// DT_MODIFYSTRING.
constexpr int kFormatoTesto = 0x18010;
// Marks a column that is not number-formatted in `aDecimali`; any other value is the number of
// decimals the column shows.
constexpr std::uint8_t kNonFormattata = 255;
const QColor kSfondoCasella(0xC0, 0xC0, 0xC0);

bool TastoInvio(int tasto)
{
    return tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
}

// A character that, typed on the grid, goes on into the cell's box.
bool CarattereDaRipetere(int k)
{
    // Only ASCII letters, digits and "-"; other characters that start an edit are not passed on to
    // the box.
    return (k >= '0' && k <= '9') || (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z') || k == '-';
}

} // namespace

cDataGrid::cDataGrid(cDataGridEventi* eventi)
    : m_eventi(eventi)
{
}

cDataGrid::~cDataGrid()
{
    // Detaches the box filter and the grid listener, so neither calls into this object once it is
    // destroyed.
    if (objText)
        objText->removeEventFilter(this);
    if (objGrid)
        objGrid->ImpostaAscoltatore(nullptr);
}

void cDataGrid::setDisabilitaInserimento(bool valore)
{
    // Kept for a later Inizializza, and applied at once when a grid is already bound.
    m_disabilitaInserimento = valore;
    if (objGrid)
        objGrid->setEditable(!valore);
}

void cDataGrid::Inizializza(GrigliaCelle* vData)
{
    const int colonne = vData->Columns();
    // Columns are addressed by std::uint8_t throughout, so 255 is the largest number one can take.
    if (colonne > 255)
        throw std::out_of_range("cDataGrid: a grid of more than 255 columns");
    QWidget* form = vData->window();
    const QList<qoExplorerBar*> barre = form->findChildren<qoExplorerBar*>();
    objBarra = barre.isEmpty() ? nullptr : barre.last();

    // The previously bound grid stops notifying this object.
    if (objGrid && objGrid != vData)
        objGrid->ImpostaAscoltatore(nullptr);
    objGrid = vData;
    vData->ImpostaAscoltatore(this);

    // Found by name, so every cDataGrid of one window shares one label; it is created hidden the
    // first time.
    m_etichetta = form->findChild<QLabel*>(QStringLiteral("cDataGridLabel"));
    if (!m_etichetta) {
        m_etichetta = new QLabel(form);
        m_etichetta->setObjectName(QStringLiteral("cDataGridLabel"));
        m_etichetta->hide();
    }

    // One slot more than the columns, so the index equals the column number and slot 0 stays
    // unused: 4 columns give 5 entries.
    const auto n = std::size_t(colonne) + 1;
    // Clearing first destroys the DatoScheda objects of an earlier Inizializza.
    aColonneInput.clear();
    aColonneInput.resize(n);
    aInputColonna.assign(n, false);
    aAllineamento.assign(n, 0);
    aDecimali.assign(n, kNonFormattata);

    vData->setFrameShape(QFrame::NoFrame);
    vData->setEditable(!m_disabilitaInserimento);
    vData->setRowMode(true);
    vData->setShowGrid(true);
    vData->horizontalHeader()->setVisible(true);
    vData->verticalHeader()->setVisible(false);
    vData->setSortingEnabled(false);
    vData->setAlternatingRowColors(false);
    vData->setCornerButtonEnabled(false);
    vData->horizontalHeader()->setHighlightSections(false);

    // A one-pixel box frame beside the grid, named after the grid plus "Shape", reused when found
    // among the container's direct children.
    if (QWidget* contenitore = vData->parentWidget()) {
        const QString nome = vData->objectName() + QStringLiteral("Shape");
        m_cornice = contenitore->findChild<QFrame*>(nome, Qt::FindDirectChildrenOnly);
        if (!m_cornice) {
            m_cornice = new QFrame(contenitore);
            m_cornice->setObjectName(nome);
            m_cornice->setFrameStyle(QFrame::Box | QFrame::Plain);
            m_cornice->setLineWidth(1);
        }
        PosizionaCornice();
        m_cornice->show();
        // Placed behind the grid, so only its border shows around the grid.
        m_cornice->stackUnder(vData);
    }
}

void cDataGrid::PosizionaCornice()
{
    if (m_cornice && objGrid)
        m_cornice->setGeometry(objGrid->geometry().adjusted(-1, -1, 1, 1));
}

std::size_t cDataGrid::Colonna(std::uint8_t nCol) const
{
    // Only 1 to Columns passes; 0 and anything past the last column throw.
    if (nCol < 1 || nCol >= aInputColonna.size())
        throw std::out_of_range("cDataGrid: column " + std::to_string(nCol) + " outside the grid's columns");
    return nCol;
}

DatoScheda* cDataGrid::ColonnaInput(std::uint8_t nCol)
{
    auto& dato = aColonneInput[Colonna(nCol)];
    // Created on first use, so a column set only through InputColonna can have a DatoScheda with
    // no control.
    if (!dato)
        dato = std::make_unique<DatoScheda>();
    return dato.get();
}

DatoScheda* cDataGrid::InitColonnaInput(std::uint8_t nCol, bool lInput, std::int32_t nAllineamento,
                                        bool lNascondiDecimali)
{
    const std::size_t c = Colonna(nCol);
    DatoScheda* risultato = nullptr;
    if (lInput) {
        // The name is searched in the whole window, so each column's box can be made only once per
        // window.
        const QString nome = objGrid->objectName() + QStringLiteral("TextBox") + QString::number(nCol);
        if (objGrid->window()->findChild<QLineEdit*>(nome))
            throw std::logic_error("cDataGrid: the control " + nome.toStdString() + " exists already");
        // A sibling of the grid, so IniziaCella places it at the grid's position plus the cell's
        // offset.
        auto* casella = new QLineEdit(objGrid->parentWidget());
        casella->setObjectName(nome);
        casella->setFrame(false);
        QPalette tavolozza = casella->palette();
        tavolozza.setColor(QPalette::Base, kSfondoCasella);
        casella->setPalette(tavolozza);
        casella->hide();
        if (nAllineamento & 2)
            casella->setAlignment(Qt::AlignRight);
        // Set after the right alignment, so bits 1 and 2 together (3) give centre.
        if (nAllineamento & 1)
            casella->setAlignment(Qt::AlignHCenter);
        // Each edit of the text goes to CellaChange with the selected row and current column, and
        // is ignored while no row is selected. The handler gets copies, so its changes do not
        // reach the box.
        connect(casella, &QLineEdit::textChanged, this, [this](const QString& testo) {
            if (!objGrid || objGrid->SelectedRow() == 0)
                return;
            QString cText = testo;
            std::int32_t nRow = objGrid->SelectedRow();
            if (m_eventi)
                m_eventi->CellaChange(cText, nRow, nColonnaCorrente);
        });
        risultato = ColonnaInput(nCol);
        risultato->setControllo(casella);
        risultato->OpzioneColonna = false;
        // Used by CompletaCella as the cell's text format beside kFormatoTesto.
        aAllineamento[c] = nAllineamento;
        aInputColonna[c] = true;
    } else {
        aInputColonna[c] = false;
    }
    // Makes the column number-formatted, starting from 0 decimals; FormattaNumero raises the count
    // as values need.
    if (lNascondiDecimali)
        aDecimali[c] = 0;
    // From 0, ColonnaSuccessiva finds the lowest flagged column: with columns 2 and 4 flagged,
    // that is 2. With none flagged, the wrap keeps the earlier first column.
    nColonnaCorrente = 0;
    ColonnaSuccessiva(true);
    nPrimaColonnaInput = std::uint8_t(nColonnaCorrente);
    return risultato;
}

void cDataGrid::InputColonna(std::uint8_t nCol, bool lInput)
{
    // Changes only the flag; the first input column is recomputed by Visualizza.
    aInputColonna[Colonna(nCol)] = lInput;
}

bool cDataGrid::IsInputColonna(std::uint8_t nCol) const
{
    return aInputColonna[Colonna(nCol)];
}

void cDataGrid::Visualizza(bool lVisualizza)
{
    objGrid->setVisible(lVisualizza);
    PosizionaCornice();
    if (m_cornice)
        m_cornice->setVisible(lVisualizza);
    // On show, the first input column is taken again from the flags and the current column reset
    // to it; with no flag set, both keep the first input column's earlier value.
    if (lVisualizza && InputAbilitato()) {
        for (std::size_t c = 1; c < aInputColonna.size(); ++c) {
            if (aInputColonna[c]) {
                nPrimaColonnaInput = std::uint8_t(c);
                break;
            }
        }
        nColonnaCorrente = nPrimaColonnaInput;
    }
}

// --- Moving between input columns ------------------------------------------------------------

bool cDataGrid::ColonnaSuccessiva(bool conGiro)
{
    // The search starts after the current column, with a negative current column read as 0.
    // Without wrap, a failed search returns false and leaves the current column as it was.
    for (auto c = std::size_t(std::max(nColonnaCorrente, 0)) + 1; c < aInputColonna.size(); ++c) {
        if (aInputColonna[c]) {
            nColonnaCorrente = std::int32_t(c);
            return true;
        }
    }
    if (!conGiro)
        return false;
    // The wrap goes to the stored first input column without searching again.
    nColonnaCorrente = nPrimaColonnaInput;
    return true;
}

void cDataGrid::ColonnaPrecedente()
{
    const auto ultima = std::int32_t(aInputColonna.size()) - 1;
    std::int32_t c = nColonnaCorrente;
    // At most Columns steps backwards, wrapping from column 1 to the last. With 4 columns, current
    // 1 and flags on 2 and 4, the first step reaches 4. When no other column is flagged, the loop
    // comes back to the current column.
    for (std::int32_t passi = 0; passi < ultima; ++passi) {
        c = c <= 1 ? ultima : c - 1;
        if (aInputColonna[std::size_t(c)]) {
            nColonnaCorrente = c;
            return;
        }
    }
}

// --- State of the box -----------------------------------------------------------------------

bool cDataGrid::CasellaMostrata() const
{
    return objText && !objText->isHidden();
}

int cDataGrid::RigaCasella() const
{
    // IniziaCella stores the edited row in the box's tag; an empty tag reads as 0.
    return objText ? controlli::Tag(objText).toInt() : 0;
}

void cDataGrid::AbilitaBarra(bool abilitata)
{
    if (objBarra)
        objBarra->setEnabled(abilitata);
}

void cDataGrid::InviaTasto(QWidget* destinatario, int tasto, const QString& testo)
{
    // Posted, not sent, so the key arrives after the current handler returns.
    QCoreApplication::postEvent(destinatario, new QKeyEvent(QEvent::KeyPress, tasto, Qt::NoModifier, testo));
}

// --- The grid's notifications ---------------------------------------------------------------

void cDataGrid::KeyDown(int nKeyCode, Qt::KeyboardModifiers, bool& ingoia)
{
    const int selezionata = objGrid->SelectedRow();
    const bool righeAmmesse = InputAbilitato() && !DisabilitaNuoveRighe;
    const auto esci = [this](bool avanti) {
        // Queued with the grid as context, so the focus moves after the grid has finished with
        // this key; the call is dropped if the grid is gone.
        QMetaObject::invokeMethod(objGrid.data(), [grid = objGrid, avanti] { grid->SpostaFuoco(avanti); }, Qt::QueuedConnection);
    };
    switch (nKeyCode) {
    case Qt::Key_Up:
        // Up on row 1 leaves the grid backwards, and Down on the last row leaves it forwards.
        if (selezionata == 1) {
            ingoia = true;
            esci(false);
        }
        break;
    case Qt::Key_Down:
        if (selezionata == objGrid->Rows()) {
            ingoia = true;
            esci(true);
        }
        break;
    case Qt::Key_Insert:
        if (righeAmmesse && selezionata > 0) {
            ingoia = true;
            NuovaRigaDaTastiera();
        }
        break;
    case Qt::Key_Delete:
        // The last row is the place where IniziaCella starts new rows, so Delete never removes it.
        if (righeAmmesse && selezionata > 0 && selezionata < objGrid->Rows()) {
            ingoia = true;
            std::int32_t nRow = selezionata;
            bool cancel = false;
            // The handler may set `cancel` to keep the row.
            if (m_eventi)
                m_eventi->RigaElimina(nRow, cancel);
            if (!cancel) {
                objGrid->RemoveRow(selezionata);
                std::int32_t dopo = objGrid->SelectedRow();
                if (m_eventi)
                    m_eventi->RigaEliminata(dopo);
            }
        }
        break;
    default:
        break;
    }
}

void cDataGrid::NuovaRigaDaTastiera()
{
    // Tells RigaInizioInput and CellaModifica that the row is new, and tells AbbandonaRiga to
    // remove it on Esc.
    m_nuovaRiga = true;
    const int selezionata = objGrid->SelectedRow();
    objGrid->AddRow(selezionata);
    objGrid->setSelectedRow(selezionata);
    InviaTasto(objGrid, Qt::Key_Return); // starts the new row's input
}

void cDataGrid::RequestEdit(int nRow, int, int nKeyAscii, bool& annulla)
{
    IniziaCella(nRow, nKeyAscii, annulla);
}

void cDataGrid::CancelEdit()
{
    AnnullaModifica();
}

void cDataGrid::SelectionChange(int nRow, int)
{
    // The row under edit stays selected.
    if (CasellaMostrata() && InputAbilitato() && nRow != RigaCasella())
        objGrid->setSelectedRow(RigaCasella());
}

void cDataGrid::GotFocus()
{
    // With no selection, row 1 is selected.
    if (objGrid->SelectedRow() == 0 && objGrid->Rows() > 0)
        objGrid->setSelectedRow(1);
    // The first AddRow makes the new-row place at the end; NuovaRigaDaTastiera then inserts a row
    // before it and starts input there.
    if (objGrid->Rows() == 0 && InputAbilitato()) {
        objGrid->AddRow();
        objGrid->setSelectedRow(1);
        if (!DisabilitaNuoveRighe)
            NuovaRigaDaTastiera();
    }
    // The posted Return reaches eventFilter like a typed one, so the cell in the box is completed
    // and input moves on.
    if (CasellaMostrata() && InputAbilitato()) {
        objText->setFocus();
        InviaTasto(objText, Qt::Key_Return);
    }
}

// --- Starting a cell --------------------------------------------------------------------------

void cDataGrid::IniziaCella(int r, int k, bool& annulla)
{
    // Enter or 0 on the new-row place, or Tab on any row, ends editing instead of starting a cell.
    // For example, Tab on row 2 ends the row of a box that is shown.
    if ((r == objGrid->Rows() && (k == kInvio || k == 0)) || k == kTab) {
        annulla = true;
        if (CasellaMostrata()) {
            // Cleared so that AnnullaModifica, called by FineRiga, really hides the box.
            lChiamataInterna = false;
            FineRiga(RigaCasella(), false);
        } else if (k == kInvio) {
            // With no box shown, focus goes to `m_fuocoInvio` when it is set; otherwise the grid
            // is left forwards.
            if (m_fuocoInvio)
                m_fuocoInvio->setFocus();
            else
                QMetaObject::invokeMethod(objGrid.data(), [grid = objGrid] { grid->SpostaFuoco(true); }, Qt::QueuedConnection);
        }
        return;
    }
    // 0 means that no input column was found when the columns were set up or shown.
    if (nPrimaColonnaInput == 0) {
        annulla = true; // no column to edit
        return;
    }
    // Every path below that does not show the box turns the bar on again; a shown box leaves that
    // to AnnullaModifica.
    AbilitaBarra(false);
    // A row is inserted at the new-row place, which moves down by one, and input goes on in the
    // inserted row r.
    if (r == objGrid->Rows()) {
        if (!InputAbilitato() || DisabilitaNuoveRighe) {
            AbilitaBarra(true);
            annulla = true;
            return;
        }
        m_nuovaRiga = true;
        objGrid->AddRow(r);
        objGrid->setSelectedRow(r);
    }
    // A shown box means a move inside a row, so the box's row is kept and RigaInizioInput fires
    // only when a row starts.
    if (CasellaMostrata()) {
        r = RigaCasella();
    } else {
        if (nColonnaCorrente < 1 || !aInputColonna[std::size_t(nColonnaCorrente)])
            ColonnaSuccessiva(true);
        if (m_eventi)
            m_eventi->RigaInizioInput(r, nColonnaCorrente, m_nuovaRiga);
    }

    DatoScheda* dato = ColonnaInput(std::uint8_t(nColonnaCorrente));
    auto* casella = qobject_cast<QLineEdit*>(dato->Controllo());
    if (!casella) {
        // A column flagged by InputColonna alone has no box to edit it with.
        AbilitaBarra(true);
        annulla = true;
        return;
    }
    if (objText && objText != casella)
        objText->removeEventFilter(this);
    objText = casella;
    const int colonna = nColonnaCorrente;
    // During a move inside the row, the grid is asked to keep row r + 1, column 1 in sight.
    if (lChiamataInterna)
        objGrid->CellEnsureVisible(r + 1, 1);
    lChiamataInterna = false;

    const QRect cella = objGrid->CellBoundary(r, colonna);
    casella->setFont(objGrid->CellFont(r, colonna));
    casella->clear();
    casella->move(objGrid->pos() + cella.topLeft());
    QString cText = objGrid->CellText(r, colonna);
    Importo nValue;
    // A number column edits its stored value in general format instead of the cell's formatted
    // text.
    if (dato->Tipo == DatoScheda::kNumero) {
        nValue = objGrid->CellValue(r, colonna);
        cText = nValue.FormatoGenerale();
    }
    std::int32_t nRow = r;
    std::int32_t nCol = colonna;
    bool lSaltaCella = false;
    // The handler may change the text or value, or set `lSaltaCella` so that no box is shown.
    if (m_eventi)
        m_eventi->CellaModifica(cText, nRow, nCol, nValue, m_nuovaRiga, lSaltaCella);
    // Stores the row as the handler left it; RigaCasella reads it back.
    controlli::ImpostaTag(casella, QString::number(nRow));

    if (!lSaltaCella) {
        casella->resize(cella.size());
        casella->show();
        casella->raise();
        casella->installEventFilter(this); // again: ahead of the task-panel control's key preview
        casella->setFocus();
        const QPointer<cDataGrid> vivo(this);
        // The pending events may destroy this object, the grid or the box, so each one is checked
        // before use.
        QCoreApplication::processEvents();
        if (!vivo || !objGrid || !casella)
            return;
        casella->setText(cText);
        casella->selectAll();
        // The grid stays disabled while the box is up, so its clicks and keys do nothing;
        // AnnullaModifica turns it on again.
        objGrid->setEnabled(false);
        m_etichetta->clear();
        QWidget::setTabOrder(casella, objGrid);
        // The key that started the edit is posted to the box and replaces the selected text; Qt
        // letter key codes are upper case.
        if (CarattereDaRipetere(k))
            InviaTasto(casella, QChar(k).toUpper().unicode(), QString(QChar(k)));
    } else {
        // A skipped cell keeps its value in the DatoScheda, and the key is handled as if typed in
        // the box, so Enter still completes the cell and moves on.
        dato->setValore(dato->Tipo == DatoScheda::kNumero ? nValue.FormatoGenerale() : cText);
        TastoCasella(k == kInvio ? int(Qt::Key_Return) : k, Qt::NoModifier);
        AbilitaBarra(true);
    }
}

// --- Keys in the box ------------------------------------------------------------------------------

bool cDataGrid::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Only the box in use is filtered.
    if (!objText || oggetto != objText)
        return false;
    if (evento->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        // TastoCasella goes first; CarattereCasella runs only when TastoCasella does not take the
        // key.
        return TastoCasella(tasto->key(), tasto->modifiers()) || CarattereCasella(tasto);
    }
    // Focus is given back to the box on the next event-loop pass only while this window is active,
    // so switching to another window is not blocked.
    if (evento->type() == QEvent::FocusOut && CasellaMostrata() && objGrid && objGrid->window()->isActiveWindow()) {
        // A cell is left only by its keys.
        QMetaObject::invokeMethod(
            objText.data(), [casella = objText] { if (!casella->isHidden()) casella->setFocus(); }, Qt::QueuedConnection);
    }
    return false;
}

bool cDataGrid::CarattereCasella(QKeyEvent* evento)
{
    const QString testo = evento->text();
    if (testo.size() != 1 || !m_eventi)
        return false;
    int KeyAscii = testo[0].unicode();
    std::int32_t nRow = objGrid->SelectedRow();
    m_eventi->CellaKeyPress(KeyAscii, objText, nRow, nColonnaCorrente);
    // A handler that sets 0 or 13 swallows the character.
    if (KeyAscii == 0 || KeyAscii == kInvio)
        return true;
    // A character that the handler replaced is inserted by hand and the typed one swallowed: a
    // handler turning "," into "." makes the box receive ".".
    if (KeyAscii != testo[0].unicode()) {
        objText->insert(QString(QChar(KeyAscii)));
        return true;
    }
    return false;
}

bool cDataGrid::TastoCasella(int nKeyCode, Qt::KeyboardModifiers shift)
{
    int KeyCode = nKeyCode;
    std::int32_t nRow = objGrid->SelectedRow();
    if (m_eventi)
        m_eventi->CellaKeyDown(KeyCode, shift, objText, nRow, nColonnaCorrente);
    // 0 from the handler leaves the key to the box.
    if (KeyCode == 0)
        return false;
    if (KeyCode == Qt::Key_Escape) {
        AbbandonaRiga();
        return true;
    }
    const bool orizzontale = KeyCode == Qt::Key_Left || KeyCode == Qt::Key_Right;
    const bool verticale = KeyCode == Qt::Key_Up || KeyCode == Qt::Key_Down;
    if (!orizzontale && !verticale && !TastoInvio(KeyCode))
        return false;
    // In row mode, Left and Right move the cursor inside the box.
    if (orizzontale && objGrid->RowMode())
        return false;
    // With a single input column, Up and Down are swallowed without completing the cell.
    if (verticale && std::count(aInputColonna.begin(), aInputColonna.end(), true) == 1)
        return true;
    // A refused value keeps the box on its cell, and the key is swallowed.
    if (!CompletaCella())
        return true;

    const std::int32_t c0 = nColonnaCorrente;
    const int r0 = RigaCasella();
    if (TastoInvio(KeyCode)) {
        // Enter on the last input column ends the row and selects the next one.
        if (!ColonnaSuccessiva(false)) {
            objGrid->setSelectedRow(r0 + 1);
            FineRiga(r0, false);
            objGrid->CellEnsureVisible(r0 + 1, 1);
            return true;
        }
    } else if (KeyCode == Qt::Key_Down || KeyCode == Qt::Key_Right) {
        ColonnaSuccessiva(true);
    } else {
        ColonnaPrecedente();
    }
    // The next cell of the row under way; its box shows before the one left is hidden.
    lChiamataInterna = true;
    bool annulla = false;
    // The box is still shown, so IniziaCella keeps its row and opens the new current column.
    IniziaCella(objGrid->SelectedRow(), TastoInvio(KeyCode) ? kInvio : KeyCode, annulla);
    lChiamataInterna = false;
    // The box left behind is hidden only when a different box took over.
    if (auto* lasciata = ColonnaInput(std::uint8_t(c0))->Controllo(); lasciata && lasciata != objText)
        lasciata->hide();
    return true;
}

// --- Completing a cell ------------------------------------------------------------------------

bool cDataGrid::CompletaCella()
{
    DatoScheda* dato = ColonnaInput(std::uint8_t(nColonnaCorrente));
    const bool accettata = [&] {
        int nParametro1 = 0;
        int nParametro2 = 0;
        // Verifica and then Decodifica, which writes to the label; a failure in either refuses the
        // value.
        if (!dato->Verifica(nParametro1, nParametro2) || !decodificaCella::Decodifica(*dato, *m_etichetta))
            return false;
        const bool numero = dato->Tipo == DatoScheda::kNumero;
        QString cText = objText->text();
        Importo nValue;
        if (numero) {
            // The value is read from the DatoScheda's text; a text that does not parse gives an
            // empty Importo.
            nValue = Importo::DaTesto(dato->Valore().toString()).value_or(Importo());
            if (aDecimali[std::size_t(nColonnaCorrente)] != kNonFormattata)
                cText = FormattaNumero(nValue);
        }
        std::int32_t nRow = RigaCasella();
        std::int32_t nCol = nColonnaCorrente;
        bool annulla = false;
        if (m_eventi) {
            // CellaValidate can refuse the value; only then does CellaConferma get the final text,
            // value and label.
            m_eventi->CellaValidate(cText, nRow, nCol, nValue, annulla);
            if (annulla)
                return false;
            m_eventi->CellaConferma(cText, nRow, nCol, nValue, m_etichetta);
        }
        const auto colonna = std::uint8_t(nCol);
        objGrid->setCellTextFormat(nRow, nCol, aAllineamento[Colonna(colonna)] | kFormatoTesto);
        objGrid->setCellText(nRow, nCol, cText);
        // Columns that are not numbers store an empty Importo.
        objGrid->setCellValue(nRow, nCol, numero ? nValue : Importo());
        if (aDecimali[colonna] != kNonFormattata)
            AllargaColonna(nRow, colonna);
        return true;
    }();
    // Runs after a refusal too, so the next typing replaces the whole text.
    objText->selectAll();
    return accettata;
}

QString cDataGrid::FormattaNumero(Importo valore)
{
    const auto colonna = std::uint8_t(nColonnaCorrente);
    // Decimals only grow: a column showing 2 that receives 1.125 moves to 3, and every row is
    // rewritten with 3 decimals.
    if (valore.Decimali() > aDecimali[colonna]) {
        aDecimali[colonna] = std::uint8_t(valore.Decimali());
        // Redraw is paused during the rewrite, and the selection is put back if it moved.
        objGrid->setRedraw(false);
        const int selezionata = objGrid->SelectedRow();
        RiscriviColonna(colonna);
        if (objGrid->SelectedRow() != selezionata)
            objGrid->setSelectedRow(selezionata);
        objGrid->setRedraw(true);
    }
    return valore.Formatta(aDecimali[colonna]);
}

void cDataGrid::RiscriviColonna(std::uint8_t nCol)
{
    // Rows 1 to Rows()-1 only, so the new-row place is not written; with NascondiZeri, a zero
    // value is shown as empty.
    for (int r = 1; r < objGrid->Rows(); ++r) {
        const Importo valore = objGrid->CellValue(r, nCol);
        objGrid->setCellText(r, nCol, valore.zero() && NascondiZeri ? QString() : valore.Formatta(aDecimali[nCol]));
        AllargaColonna(r, nCol);
    }
}

void cDataGrid::AllargaColonna(int nRow, std::uint8_t nCol)
{
    // Leaves 3 pixels of slack; the column widens only when the text is wider than that.
    if (objGrid->ColumnWidth(nCol) - 3 < objGrid->CellTextWidth(nRow, nCol))
        objGrid->AutoWidthColumn(nCol);
}

void cDataGrid::Inizia()
{
    const auto formattata = [this](std::size_t c) { return aDecimali[c] != kNonFormattata; };
    bool qualcuna = false;
    for (std::size_t c = 1; c < aDecimali.size(); ++c)
        qualcuna = qualcuna || formattata(c);
    // With no formatted column, or only the new-row place, nothing changes.
    if (!qualcuna || objGrid->Rows() < 2)
        return;
    for (std::size_t c = 1; c < aDecimali.size(); ++c) {
        if (!formattata(c))
            continue;
        // Each formatted column's decimals become the most that its rows' values have: 1.5 and
        // 2.25 give 2, shown as "1.50" and "2.25".
        aDecimali[c] = 0;
        for (int r = 1; r < objGrid->Rows(); ++r)
            aDecimali[c] = std::max<std::uint8_t>(aDecimali[c], std::uint8_t(objGrid->CellValue(r, int(c)).Decimali()));
    }
    objGrid->setRedraw(false);
    for (std::size_t c = 1; c < aDecimali.size(); ++c) {
        if (formattata(c))
            RiscriviColonna(std::uint8_t(c));
    }
    objGrid->setRedraw(true);
    // After the rewrite, the new-row place at the end is selected.
    objGrid->setSelectedRow(objGrid->Rows());
}

// --- End of a row -------------------------------------------------------------------------------

void cDataGrid::FineRiga(int nRow, bool annullata)
{
    // The row grows before the edit ends and before RigaFineInput is told.
    CresceRiga(nRow);
    objGrid->EndEdit();
    AnnullaModifica();
    if (objText)
        controlli::ImpostaTag(objText, {});
    std::int32_t riga = nRow;
    bool cancel = annullata;
    if (m_eventi)
        m_eventi->RigaFineInput(riga, cancel);
    m_nuovaRiga = false;
}

void cDataGrid::AbbandonaRiga()
{
    if (objBarra) {
        // The Esc reaches the task-panel control's key preview too: the flag makes it swallow
        // that Esc once instead of closing the window.
        objBarra->DisabilitaTastoESC = true;
        // 27 is the Esc code passed to the bar.
        objBarra->KeyPress(27);
    }
    int riga = RigaCasella();
    // A new row is removed, so FineRiga gets row 0: CresceRiga skips it, and RigaFineInput hears
    // row 0 with cancel set.
    if (m_nuovaRiga) {
        objGrid->RemoveRow(riga);
        riga = 0;
    }
    FineRiga(riga, true);
}

void cDataGrid::AnnullaModifica()
{
    // During a move inside a row, the box stays up.
    if (lChiamataInterna)
        return;
    if (objText) {
        const bool conFuoco = objText->hasFocus();
        objText->hide();
        objGrid->setEnabled(true);
        // Focus goes back to the grid only when the box had it.
        if (conFuoco)
            objGrid->setFocus();
    } else {
        objGrid->setEnabled(true);
    }
    // The next row starts on the first input column.
    nColonnaCorrente = nPrimaColonnaInput;
    AbilitaBarra(true);
}

void cDataGrid::CresceRiga(int nRow)
{
    if (nRow < 1 || nRow > objGrid->Rows())
        return;
    for (int c = 1; c <= objGrid->Columns(); ++c) {
        // The first cell taller than the default height makes the whole row fit its contents.
        if (objGrid->CellTextHeight(nRow, c) > objGrid->DefaultRowHeight()) {
            objGrid->AutoHeightRow(nRow);
            return;
        }
    }
}
