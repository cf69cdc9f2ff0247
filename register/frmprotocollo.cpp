/*
 * Builds the register window from one of the two layout descriptions and sets up its task-panel
 * card. CreaControlli makes one widget per layout entry, files it in m_controlli under "name" or
 * "name(index)", and then fetches the typed pointers the handlers use. The constructor runs in a
 * fixed order: controls, centring, Form_Load's session reset, and then the task panel, which gets
 * this window as its event sink. The panel's InizializzaForm and InizializzaInput then set the
 * archive path, the 14 field descriptors, the internal-card grids and the attachments folder.
 * Later handlers share the state fields declared in the header.
 */
#include "register/frmprotocollo.h"

#include "core/database.h"
#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/servizishell.h"
#include "framework/cdatagrid.h"
#include "framework/controlli.h"
#include "framework/finestrafissa.h"
#include "framework/grigliacelle.h"
#include "framework/twips.h"
#include "platform/desktop/schermo.h"
#include "platform/dialogs/collegamento.h"
#include "platform/files/filesystem.h"
#include "platform/scanner/qoscanner.h"
#include "register/disposizioneprotocollo.h"
#include "register/numeroprotocollo.h"
#include "register/salvataggio.h"
#include "shell/dittainlinea.h"
#include "shell/frmpassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>

#include <initializer_list>
#include <iterator>

namespace {

using disposizioneProtocollo::Tipo;

// Chooses a standard style icon by the control's name prefix and renders it as a square `lato`
// pixels wide. pctImporta gets the open-dialog icon, pctAcquisisci the drive icon, and any other
// picture the file icon.
QPixmap Immagine(const QString& nome, int lato)
{
    QStyle::StandardPixmap icona = QStyle::SP_FileIcon;
    if (nome.startsWith(QLatin1String("pctImporta")))
        icona = QStyle::SP_DialogOpenButton;
    else if (nome.startsWith(QLatin1String("pctAcquisisci")))
        icona = QStyle::SP_DriveHDIcon;
    return QApplication::style()->standardIcon(icona).pixmap(lato, lato);
}

// Each Tipo has its own case, so every kind the layout uses produces a widget parented to
// `contenitore`. The settings shared by all kinds (name, array index, tag, font, enabled, hidden)
// are applied after the switch.
QWidget* CreaControllo(const disposizioneProtocollo::Controllo& c, QWidget* contenitore, int lato)
{
    const QString didascalia = QString::fromUtf8(c.didascalia);
    QWidget* controllo = nullptr;
    switch (c.tipo) {
    case Tipo::Elenco:
        controllo = new QTableView(contenitore);
        break;
    case Tipo::Cornice: {
        auto* cornice = new QGroupBox(didascalia, contenitore);
        controlli::TogliBordo(cornice);
        controllo = cornice;
        break;
    }
    case Tipo::Etichetta:
    case Tipo::Collegamento: {
        // A Collegamento is a dialoghi::Collegamento label, and its palette is turned blue further
        // down.
        QLabel* etichetta = c.tipo == Tipo::Collegamento ? new dialoghi::Collegamento(didascalia, contenitore)
                                                         : new QLabel(didascalia, contenitore);
        etichetta->setWordWrap(c.opzioni & disposizioneProtocollo::kACapo);
        Qt::Alignment allineamento = Qt::AlignVCenter;
        // kDestra is tested first, so an entry carrying both kDestra and kCentro is aligned right.
        allineamento |= (c.opzioni & disposizioneProtocollo::kDestra)  ? Qt::AlignRight
                        : (c.opzioni & disposizioneProtocollo::kCentro) ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
        etichetta->setAlignment(allineamento);
        // With auto-fill the label paints its palette's window colour behind the text, which gives
        // the opaque box that kRiquadro describes.
        if (c.opzioni & disposizioneProtocollo::kRiquadro)
            etichetta->setAutoFillBackground(true);
        if (c.tipo == Tipo::Collegamento) {
            QPalette tavolozza = etichetta->palette();
            tavolozza.setColor(QPalette::WindowText, Qt::blue);
            etichetta->setPalette(tavolozza);
        }
        controllo = etichetta;
        break;
    }
    case Tipo::Immagine: {
        auto* immagine = new QLabel(contenitore);
        immagine->setPixmap(Immagine(QString::fromLatin1(c.nome), lato));
        immagine->setAlignment(Qt::AlignCenter);
        controllo = immagine;
        break;
    }
    case Tipo::Testo:
        controllo = new QLineEdit(contenitore);
        break;
    case Tipo::TestoMultiriga: {
        auto* testo = new QPlainTextEdit(contenitore);
        testo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        controllo = testo;
        break;
    }
    case Tipo::Spunta: {
        auto* spunta = new QCheckBox(didascalia, contenitore);
        // Right-to-left direction puts the check box on the right of its caption.
        spunta->setLayoutDirection(Qt::RightToLeft);
        controllo = spunta;
        break;
    }
    case Tipo::Griglia: {
        auto* griglia = new GrigliaCelle(contenitore);
        griglia->setFrameShape(QFrame::NoFrame);
        griglia->verticalHeader()->hide();
        griglia->setWordWrap(true);
        griglia->setRowMode(true);
        controllo = griglia;
        break;
    }
    }
    controllo->setObjectName(QString::fromLatin1(c.nome));
    // Members of a control array keep their index as the "index" property, so controls that share
    // a name can still be told apart.
    if (c.indice >= 0)
        controllo->setProperty("index", c.indice);
    if (c.opzioni & disposizioneProtocollo::kAsterisco)
        controlli::ImpostaTag(controllo, QStringLiteral("*"));
    // The control's current font is passed as the base, so an entry without a font name keeps the
    // window's font.
    controllo->setFont(disposizioneProtocollo::Font(c.carattere, controllo->font()));
    controllo->setEnabled(!(c.opzioni & disposizioneProtocollo::kDisabilitato));
    if (c.opzioni & disposizioneProtocollo::kNascosto)
        controllo->hide();
    return controllo;
}

// Columns of an internal-card grid: key, header, width in pixels (0: set by the widths rule),
// hidden.
struct Colonna {
    const char* chiave;
    const char* intestazione;
    int larghezza;
    bool nascosta;
};

// Redraw is off while the columns are rebuilt. Each header item stores the column's key under
// Qt::UserRole. Columns are numbered in list order, and a zero width leaves the size to the width
// rule that runs afterwards.
void ImpostaColonne(GrigliaCelle* griglia, std::initializer_list<Colonna> colonne)
{
    griglia->setRedraw(false);
    griglia->setColumnCount(static_cast<int>(colonne.size()));
    int n = 0;
    for (const Colonna& colonna : colonne) {
        auto* intestazione = new QTableWidgetItem(QString::fromUtf8(colonna.intestazione));
        intestazione->setData(Qt::UserRole, QString::fromLatin1(colonna.chiave));
        griglia->setHorizontalHeaderItem(n, intestazione);
        if (colonna.larghezza > 0)
            griglia->setColumnWidth(n, colonna.larghezza);
        griglia->setColumnHidden(n, colonna.nascosta);
        ++n;
    }
    griglia->setRedraw(true);
}

// The grid's width in pixels that its columns may take.
int LarghezzaDisponibile(const GrigliaCelle* griglia)
{
    // The frame is taken off both sides. A 402-pixel grid with a 1-pixel frame leaves 400 pixels.
    return griglia->width() - 2 * griglia->frameWidth();
}

// The grid's wrapper; its rows change only through the internal card.
std::unique_ptr<cDataGrid> Avvolgi(GrigliaCelle* griglia)
{
    auto wrapper = std::make_unique<cDataGrid>();
    wrapper->Inizializza(griglia);
    // Direct row insertion is turned off, so rows reach the grid only through the internal card's
    // confirm.
    wrapper->setDisabilitaInserimento(true);
    return wrapper;
}

// The code column 70 pixels wide, the description the rest.
void LarghezzeCodiceDescrizione(GrigliaCelle* griglia)
{
    griglia->setRedraw(false);
    griglia->setColumnWidth(0, 70);
    // On a grid with 400 available pixels the description gets 330. std::max keeps a negative
    // width away from a grid narrower than 70 pixels.
    griglia->setColumnWidth(1, std::max(0, LarghezzaDisponibile(griglia) - 70));
    griglia->setRedraw(true);
}

// Labels that read as one line: each as wide as its text, side by side, the last one ending where
// the layout ends it (the layout's widths are narrower than the bold text).
void Affianca(std::initializer_list<QWidget*> parti)
{
    // geometry().right() is inclusive, so the +1 gives the edge just past the last label. The loop
    // walks from last to first, placing each label so that it ends where the next one starts. If
    // the last label ended at 299 and the widths were 40, 60 and 50 from the first to the last,
    // the labels would sit at 150, 190 and 250. The list must not be empty.
    int destra = (*std::rbegin(parti))->geometry().right() + 1;
    for (auto parte = std::rbegin(parti); parte != std::rend(parti); ++parte) {
        const int larghezza = (*parte)->sizeHint().width();
        (*parte)->setGeometry(destra - larghezza, (*parte)->y(), larghezza, (*parte)->height());
        destra -= larghezza;
    }
}

} // namespace

// A replaceable hook. By default it is the shell's reserved-documents dialog.
std::function<void(QWidget*)> frmProtocollo::ChiediPasswordRiservati = [](QWidget* proprietario) {
    frmPasswordDocumenti::Esegui(proprietario);
};

frmProtocollo* frmProtocollo::Crea(bool l800, QWidget* parent)
{
    return new frmProtocollo(l800, parent);
}

frmProtocollo::frmProtocollo(bool l800, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    // Controls come first so the fixed size is known before centring. Form_Load resets the session
    // values before the task panel exists.
    CreaControlli(l800);
    schermo::CentraAllaComparsa(*this);
    Form_Load();
    // The window is passed both as the panel's parent and as its event interface. ImpostaCampi
    // dereferences qoExplorerBar1, so InizializzaInput must not run before this assignment.
    qoExplorerBar1 = new qoExplorerBar(this, *this);
    qoExplorerBar1->setObjectName(QStringLiteral("qoExplorerBar1"));
    CollegaDocumenti();
    // F12 reaches the window whatever control has the focus.
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setContext(Qt::WindowShortcut);
    // 123 is the F12 key code that Form_KeyDown tests. The window shortcut fires whichever child
    // has the focus.
    connect(f12, &QShortcut::activated, this, [this] { Form_KeyDown(123); });
}

frmProtocollo::~frmProtocollo() = default;

void frmProtocollo::CreaControlli(bool l800)
{
    // The layout's sizes are in twips and are converted with one twips-per-pixel factor for the
    // whole window.
    const disposizioneProtocollo::Finestra& layout = disposizioneProtocollo::Layout(l800);
    const int tpp = twips::PerPixel();
    setObjectName(QString::fromLatin1(layout.nome));
    setWindowTitle(QString::fromUtf8(layout.didascalia));
    finestre::DimensioneFissa(*this, QSize(twips::InPixel(layout.larghezza, tpp), twips::InPixel(layout.altezza, tpp)));
    for (const disposizioneProtocollo::Controllo& c : layout.controlli) {
        // A container is looked up among the controls already made, so the layout must list every
        // container before its contents. A name that is not found yields nullptr from
        // QHash::value.
        QWidget* contenitore = c.contenitore ? m_controlli.value(Chiave(c.contenitore, c.indiceContenitore)) : this;
        // 480 twips is the side of the picture icons: 32 pixels at 15 twips per pixel.
        QWidget* controllo = CreaControllo(c, contenitore, twips::InPixel(480, tpp));
        controllo->setGeometry(twips::InPixel(c.x, tpp), twips::InPixel(c.y, tpp), twips::InPixel(c.larghezza, tpp),
                               twips::InPixel(c.altezza, tpp));
        // The key comes from Chiave, for example "grdInput(2)" for index 2 or plain "txtNumero"
        // for -1.
        m_controlli.insert(Chiave(c.nome, c.indice), controllo);
    }

    // qobject_cast returns nullptr when the stored widget is not of the requested kind or the name
    // is absent.
    txtNumero = Controllo<QLineEdit>("txtNumero");
    txtDuplicato = Controllo<QLineEdit>("txtDuplicato");
    txtData = Controllo<QLineEdit>("txtData");
    txtMittente = Controllo<QLineEdit>("txtMittente");
    txtDataDoc = Controllo<QLineEdit>("txtDataDoc");
    txtClassificazione = Controllo<QLineEdit>("txtClassificazione");
    txtChiave = Controllo<QLineEdit>("txtChiave");
    txtNominativo = Controllo<QLineEdit>("txtNominativo");
    txtOggetto = Controllo<QPlainTextEdit>("txtOggetto");
    txtNote = Controllo<QPlainTextEdit>("txtNote");
    txtNomeFile = Controllo<QPlainTextEdit>("txtNomeFile");
    chkEntrata = Controllo<QCheckBox>("chkEntrata");
    chkUscita = Controllo<QCheckBox>("chkUscita");
    chkRiservato = Controllo<QCheckBox>("chkRiservato");
    etcProtocollo = Controllo<QLabel>("etcProtocollo");
    etcNumero = Controllo<QLabel>("etcNumero");
    etcDuplicato = Controllo<QLabel>("etcDuplicato");
    lblAcquisisci = Controllo<QLabel>("lblAcquisisci");
    pctAcquisisci = Controllo<QLabel>("pctAcquisisci");
    pctApri = Controllo<QLabel>("pctApri");
    pctImporta = Controllo<QLabel>("pctImporta");
    lblDocumento = Controllo<QLabel>("lblDocumento");
    etcAllegati = Controllo<QLabel>("etcAllegati");
    grdInput1 = Controllo<GrigliaCelle>("grdInput", 1);
    grdInput2 = Controllo<GrigliaCelle>("grdInput", 2);
    grdInput3 = Controllo<GrigliaCelle>("grdInput", 3);

    // The attachments caption is made of three labels, etcLabel 14, etcAllegati and etcLabel 15,
    // that are laid out as one line.
    Affianca({Controllo<QLabel>("etcLabel", 14), etcAllegati, Controllo<QLabel>("etcLabel", 15)});
    // The subject's pick-list leaves its code in this label, which lies hidden under the subject.
    Controllo<QLabel>("etcLabel", 12)->stackUnder(txtOggetto);
    // The mark box accepts only what numeroProtocollo's validator allows.
    txtDuplicato->setValidator(new numeroProtocollo::ValidatoreSigla(txtDuplicato));
    connect(chkEntrata, &QCheckBox::clicked, this, &frmProtocollo::chkEntrata_Click);
    connect(chkUscita, &QCheckBox::clicked, this, &frmProtocollo::chkUscita_Click);
    // Both filters are only for FocusIn (see eventFilter).
    txtDataDoc->installEventFilter(this);
    // The list is watched only when the layout has a dbgElenco table view.
    if (auto* elenco = Controllo<QTableView>("dbgElenco"))
        elenco->installEventFilter(this);
}

bool frmProtocollo::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Only txtDataDoc and the list have this filter installed, so any other FocusIn seen here is
    // the list's.
    if (evento->type() == QEvent::FocusIn) {
        if (oggetto == txtDataDoc)
            txtDataDoc_GotFocus();
        else
            AggiornaDettaglio(); // the list got the focus
    }
    // The base filter is always called, so no event is consumed here.
    return QWidget::eventFilter(oggetto, evento);
}

QString frmProtocollo::Titolo() const
{
    return windowTitle();
}

// --- Load and set-up -------------------------------------------------------------------------

void frmProtocollo::Form_Load()
{
    using mDittaInLinea::ImpostaDatoGlobale;
    // Filter "True" and empty detail values are the starting state of each new window in the
    // session.
    ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral("True"));
    ImpostaDatoGlobale(QStringLiteral("FiltroDettaglio"), QString());
    ImpostaDatoGlobale(QStringLiteral("HTMLDettaglio"), QString());
    // The list hides the subjects of reserved entries while the archive has a password for them.
    mDittaInLinea::ImpostaRiservatiProtetti();
    cFiltroHTML.clear();
    cNomeScansione = QStringLiteral("Scansione");
    cNomeScansioneAllegato = QStringLiteral("ScansioneAllegato");
}

void frmProtocollo::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    // The archive sits in folder 5 under the name "Protocollo". nInput is 14, one for each row of
    // ImpostaCampi's table, which fills aDati by position.
    cDatabase = qoSistema::Percorso(5) + QStringLiteral("Protocollo");
    nInput = 14;
    lCampoRicercaAttivo = false;
    setWindowTitle(QStringLiteral("Archivio protocollo: ") + mDittaInLinea::Descrizione);
}

void frmProtocollo::InizializzaInput(DatiScheda& aDati)
{
    ImpostaCampi(aDati);
    ImpostaValidatori();

    // Columns must exist before the width rule sizes them, and the wrapper is created last over
    // the finished grid.
    ImpostaColonne(grdInput1, {{"ID", "ID", 70, false}, {"Descrizione", "Descrizione", 0, false},
                               {"IDChiaveLink", "IDChiaveLink", 0, true}});
    LarghezzeColonneChiavi();
    objGrdInput1 = Avvolgi(grdInput1);
    ImpostaColonne(grdInput2, {{"ID", "ID", 70, false}, {"Nominativo", "Nominativo", 0, false},
                               {"IDNominativoLink", "IDNominativoLink", 0, true}});
    LarghezzeColonneNominativi();
    objGrdInput2 = Avvolgi(grdInput2);

    // The attachments folder of the archive; a failure shows later, when a file is copied there.
    // What saves and deletions that never finished (a program killed meanwhile) left there is settled.
    qoSistema::Percorso(10, qoSistema::Percorso(5) + QStringLiteral("Allegati/"));
    QOFileSystem::CreaCartella(qoSistema::Percorso(10));
    salvataggioProtocollo::PulisciCartella(Archivio(), qoSistema::Percorso(10));

    // The seventh column, unnamed and 30 pixels wide, is the attachments' document column, and
    // LarghezzeColonneAllegati subtracts its width.
    ImpostaColonne(grdInput3, {{"Sequenza", "Nr. All.", 50, false}, {"Descrizione", "Note", 0, false},
                               {"Estensione", "Est.", 50, false}, {"IDProtocollo", "IDProtocollo", 0, true},
                               {"Id", "Id", 0, true}, {"NomeFile", "NomeFile", 0, true}, {"", "", 30, false}});
    LarghezzeColonneAllegati();
    // The available width is recorded only after the width rule has run.
    nLarghezzaAllegati = LarghezzaDisponibile(grdInput3);
    objGrdInput3 = Avvolgi(grdInput3);
    ImpostaSchedeInterne();

    etcProtocollo->hide();
    // With no entry card shown, F12Attivo stays false.
    lSchedaProtocollo = false;
}

void frmProtocollo::ImpostaCampi(DatiScheda& aDati)
{
    // One row per field. tipo -1 marks a check box; descrizione is the etcLabel index that shows a
    // decoded code; sql decodes a typed code; fuocoInvio sends Enter to the panel's OK button.
    struct Campo {
        QWidget* controllo;
        const char* titolo;
        int tipo; // -1: none (a check box)
        int lunghezza;
        bool obbligatorio;
        bool chiave, codice;
        const char* elenco;
        int descrizione; // etcLabel index, -1 none
        const char* sql;
        const char* colonna;
        bool fuocoInvio;
    };
    // Row order is the field index used everywhere in aDati. Indexes 0, 1, 5, 7 and 8 (number,
    // mark, correspondent, subject, classification) are the ones ImpostaValidatori hands to the
    // panel.
    const Campo campi[] = {
        {txtNumero, "Numero di protocollo", DatoScheda::kCodiceNumerico, 8, true, false, false, nullptr, -1, nullptr, nullptr, false},
        {txtDuplicato, "Duplicato", DatoScheda::kTesto, 2, false, true, true, nullptr, -1, nullptr, nullptr, false},
        {txtData, "Data del protocollo", DatoScheda::kData, 0, true, false, false, nullptr, -1, nullptr, nullptr, false},
        {chkEntrata, "Entrata", -1, 0, false, false, false, nullptr, -1, nullptr, nullptr, false},
        {chkUscita, "Uscita", -1, 0, false, false, false, nullptr, -1, nullptr, nullptr, false},
        {txtMittente, "Nominativo", DatoScheda::kCodiceNumerico, 0, true, false, false, "ElencoIndirizzi", 16,
         "SELECT DescrizioneUtente FROM Indirizzi WHERE ID=@VALORE", "DescrizioneUtente", false},
        {txtDataDoc, "Data documento", DatoScheda::kData, 0, false, false, false, nullptr, -1, nullptr, nullptr, false},
        {txtOggetto, "Oggetto del documento", DatoScheda::kTesto, 255, false, false, false,
         "ElencoDescrizioniFrequenti", 12, nullptr, nullptr, false},
        {txtClassificazione, "Classificazione", DatoScheda::kCodiceNumerico, 0, true, false, false,
         "ElencoClassificazioni", 6, "SELECT Descrizione FROM Classificazioni WHERE id= @VALORE", "Descrizione", false},
        {txtNote, "Note", DatoScheda::kTesto, 0, false, false, false, nullptr, -1, nullptr, nullptr, false},
        {chkRiservato, "Riservato", -1, 0, false, false, false, nullptr, -1, nullptr, nullptr, false},
        {txtChiave, "Chiave di ricerca", DatoScheda::kCodiceNumerico, 9, true, true, false, "ElencoChiavi", 10,
         "SELECT Descrizione FROM Chiavi WHERE ID=@VALORE", "Descrizione", true},
        {txtNominativo, "Nominativo", DatoScheda::kCodiceNumerico, 9, true, true, false, "ElencoDestinatari", 11,
         "SELECT Nominativo FROM Nominativi WHERE ID=@VALORE", "Nominativo", true},
        // As long as the ProtocolloDettagli.Descrizione column.
        {txtNomeFile, "Nome del file", DatoScheda::kTesto, 80, false, false, false, nullptr, -1, nullptr, nullptr, false},
    };
    QObject* proprietario = shell::servizi().FinestraPrincipale();
    std::size_t n = 0;
    for (const Campo& campo : campi) {
        // at() requires aDati to already hold at least as many entries as this table has rows.
        DatoScheda& dato = *aDati.at(n++);
        dato.setControllo(campo.controllo);
        dato.Descrizione = QString::fromUtf8(campo.titolo);
        // Check boxes keep the descriptor's default type, mandatory flag and length.
        if (campo.tipo >= 0) {
            dato.Tipo = campo.tipo;
            dato.Obbligatorio = campo.obbligatorio;
            dato.setLunghezza(campo.lunghezza);
        }
        dato.OpzioneChiave = campo.chiave;
        dato.OpzioneCodice = campo.codice;
        QLabel* descrizione = campo.descrizione >= 0 ? Controllo<QLabel>("etcLabel", campo.descrizione) : nullptr;
        if (campo.elenco)
            dato.ImpostaRicerca(proprietario, QString::fromLatin1(campo.elenco), campo.controllo, descrizione);
        // @VALORE stands for the typed code. The decoded column is written into the description
        // label, over the "dbProtocollo" connection.
        if (campo.sql)
            dato.ParametriDecodifica({QStringLiteral("VerificaCodice"), QStringLiteral("dbProtocollo"),
                                      QString::fromLatin1(campo.sql), QVariant::fromValue<QObject*>(descrizione),
                                      QString::fromLatin1(campo.colonna)});
        if (campo.fuocoInvio)
            dato.FuocoInvio = qoExplorerBar1->ButtonOK();
    }
}

// The own Validate of the number, mark, correspondent, subject and classification boxes: leaving
// one of them checks that field alone; a refused value keeps the focus in the box.
void frmProtocollo::ImpostaValidatori()
{
    // These indexes must follow the row order of ImpostaCampi's table.
    for (const std::uint8_t nDato : {0, 1, 5, 7, 8})
        qoExplorerBar1->ImpostaValidate(nDato);
}

// --- Small handlers of the card --------------------------------------------------------------

void frmProtocollo::CampoRicercaFocus()
{
    lCampoRicercaAttivo = true;
    // While the search box has the focus the detail block is emptied. AggiornaDettaglio runs again
    // when the focus leaves.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("HTMLDettaglio"), QString());
    qoExplorerBar1->RisolviMacro();
}

void frmProtocollo::CampoRicercaLostFocus()
{
    lCampoRicercaAttivo = false;
    AggiornaDettaglio();
}

void frmProtocollo::chkEntrata_Click()
{
    // QCheckBox::clicked is not emitted by setChecked, so the two handlers do not call each other.
    // After a click on either box, exactly one of the two is checked.
    chkUscita->setChecked(!chkEntrata->isChecked());
}

void frmProtocollo::chkUscita_Click()
{
    chkEntrata->setChecked(!chkUscita->isChecked());
}

void frmProtocollo::txtDataDoc_GotFocus()
{
    // A sent document is dated on its registration day unless the user types another date.
    if (lNuovoProtocollo && txtDataDoc->text().isEmpty() && chkUscita->isChecked())
        txtDataDoc->setText(txtData->text());
}

bool frmProtocollo::F12Attivo() const
{
    // All three conditions are needed: the entry card is shown, the entry is already stored, and a
    // main document's extension was loaded.
    return lSchedaProtocollo && !lNuovoProtocollo && !cEstensioneArchiviata.isEmpty();
}


// --- Internal-card grids ---------------------------------------------------------------------

void frmProtocollo::LarghezzeColonneChiavi()
{
    LarghezzeCodiceDescrizione(grdInput1);
}

void frmProtocollo::LarghezzeColonneNominativi()
{
    LarghezzeCodiceDescrizione(grdInput2);
}

void frmProtocollo::LarghezzeColonneAllegati()
{
    grdInput3->setRedraw(false);
    grdInput3->setColumnWidth(0, 50);
    grdInput3->setColumnWidth(2, 50);
    // On a grid with 400 available pixels and a 30-pixel document column, the notes column gets
    // 400 − 50 − 50 − 30 = 270. std::max stops it from going below zero.
    grdInput3->setColumnWidth(1, std::max(0, LarghezzaDisponibile(grdInput3) - 50 - 50 - grdInput3->columnWidth(6)));
    grdInput3->setRedraw(true);
}
