/*
 * Builds and runs the program's main window: a two-row strip with the menu, search box, toolbar
 * and logo, a desktop area with background pictures, an archive caption and site and mail links,
 * and a status bar. At most one window is tracked, through a guarded pointer that the constructor
 * sets first and the destructor clears. The constructor unpacks the pictures, loads the
 * recent-file list, builds the strip, desktop and status bar in that order, then registers one
 * list launcher per main list. Disponi places the desktop pieces in twips through
 * shell::DisponiDesktop on every resize and caption change. A close request is turned into the
 * program's own exit routine unless that exit is already running.
 */
#include "shell/frmmain.h"

#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/sistema.h"
#include "framework/finestre.h"
#include "framework/minimize.h"
#include "framework/twips.h"
#include "platform/desktop/opener.h"
#include "platform/dialogs/collegamento.h"
#include "platform/help/helpviewer.h"
#include "platform/settings/registry.h"
#include "platform/zip/qozip.h"
#include "shell/barramenu.h"
#include "shell/casellaricerca.h"
#include "shell/comandi.h"
#include "shell/disposizionedesktop.h"
#include "shell/dittainlinea.h"
#include "shell/elenchiprincipali.h"
#include "shell/icone.h"
#include "shell/mainmodulo.h"
#include "shell/uscita.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Registry key read both by the recent-file list and by Impostazione for the site and mail
// addresses.
const QString kChiaveProgramma = QStringLiteral("Software/Tavolent/Pelvora");
// Only membership is tested, so order does not matter; the constructor later loads two of these
// files from the temporary folder.
const QStringList kImmagini{QStringLiteral("working.gif"), QStringLiteral("SfondoAbout.bmp"),
                            QStringLiteral("SfondoProgrammi.gif"), QStringLiteral("SfondoDesktop.gif")};
const QString kSuggerimentoSito = QStringLiteral("Clicca qui per accedere al sito Tavolent");
const QColor kBlu(0x80, 0x80, 0xFF);

// A function-local static, so the pointer exists on first use; QPointer turns null when the window
// is deleted, so Caricata returns null rather than a dangling pointer.
QPointer<frmMain>& istanza()
{
    static QPointer<frmMain> finestra;
    return finestra;
}

// The temporary folder, empty when it cannot be made safe (the pictures are then left out).
QString CartellaTemporanea()
{
    // A runtime_error from the call becomes an empty folder name, which EstraiImmagini and the
    // constructor both read as "no pictures".
    try {
        return qoVersioni::CartellaTemp();
    } catch (const std::runtime_error&) {
        return {};
    }
}

// Unpacks the four pictures of the page archive into the temporary folder, overwriting older
// copies. Only they are marked: an archive without any of them writes nothing.
void EstraiImmagini(const QString& cartellaTemp)
{
    if (cartellaTemp.isEmpty())
        return;
    QOZip zip;
    zip.Archivio = MainModulo::CartellaProgramma() + QStringLiteral("Pelvora.dll");
    zip.CartellaDestinazione = cartellaTemp;
    zip.OpzioneEstrazione = true;
    // When the archive does not open nothing is written, and Immagine later gives both desktop
    // pictures a 0×0 size.
    if (!zip.Apri())
        return;
    bool scelte = false;
    // Entries are numbered from 1 to NumeroVoci inclusive; every entry is selected or deselected
    // explicitly, so no earlier selection survives.
    for (int n = 1; n <= zip.NumeroVoci(); ++n) {
        const bool immagine = kImmagini.contains(zip.NomeVoce(n));
        zip.Seleziona(n, immagine);
        scelte = scelte || immagine;
    }
    if (scelte)
        zip.Estrai();
}

QLabel* Immagine(QWidget* padre, const QString& nome, const QString& file)
{
    auto* etichetta = new QLabel(padre);
    etichetta->setObjectName(nome);
    QPixmap immagine;
    // Each of the three checks must pass; otherwise the label is sized 0×0, and that zero size is
    // what Disponi hands to the layout.
    if (!file.isEmpty() && QFile::exists(file) && immagine.load(file)) {
        etichetta->setPixmap(immagine);
        etichetta->resize(immagine.size());
    } else
        etichetta->resize(0, 0);
    return etichetta;
}

// Tipo needs a (text, parent) constructor; the default is a plain label, and CreaDesktop also uses
// it for link labels. The "index" property tells apart labels that share one object name.
template <class Tipo = QLabel>
Tipo* Etichetta(QWidget* padre, const QString& nome, int indice, const QString& testo, const QFont& carattere)
{
    auto* etichetta = new Tipo(testo, padre);
    etichetta->setObjectName(nome);
    etichetta->setProperty("index", indice);
    etichetta->setFont(carattere);
    return etichetta;
}

// Every font made here is bold; only family, size and underline vary.
QFont Carattere(const QString& famiglia, double punti, bool sottolineato = false)
{
    QFont carattere(famiglia);
    carattere.setPointSizeF(punti);
    carattere.setBold(true);
    carattere.setUnderline(sottolineato);
    return carattere;
}

void Colora(QWidget* controllo, QPalette::ColorRole ruolo, const QColor& colore)
{
    QPalette tavolozza = controllo->palette();
    tavolozza.setColor(ruolo, colore);
    controllo->setPalette(tavolozza);
}

// Every menu entry and toolbar button runs its command through the shell services, identified only
// by its key.
void Esegui(const QString& chiave)
{
    shell::servizi().EseguiOpzione(chiave);
}

// A setting of the program's key; empty by default.
QString Impostazione(const QString& nome)
{
    // The value is trimmed, so a value of blanks only counts as empty: its link is hidden and
    // opening it gives the "not set" warning.
    return QORegistry(kChiaveProgramma).Valore(nome).trimmed();
}

} // namespace

// Creates the window on first call; the constructor stores itself in istanza(), so the pointer is
// set once new returns.
frmMain* frmMain::Istanza()
{
    if (!istanza())
        new frmMain;
    return istanza();
}

// Never creates a window; null when none exists.
frmMain* frmMain::Caricata()
{
    return istanza();
}

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
{
    // Set before anything else, so Istanza() already sees this window while it is being built and
    // does not make a second one.
    istanza() = this;
    setObjectName(QStringLiteral("frmMain"));
    finestre::Carica(this);
    MainModulo::CollegaAccount();

    // Must come before CreaBarre, because the menu items and AttivaOpzione depend on this
    // development flag.
    MainModulo::lSviluppo = qoSistema::EsisteFile(MainModulo::CartellaProgramma() + QStringLiteral("BETA4.QO"));
    const QString cartellaTemp = CartellaTemporanea();
    EstraiImmagini(cartellaTemp);
    auto* desktop = new QWidget(this);
    desktop->setObjectName(QStringLiteral("desktop"));
    desktop->setAutoFillBackground(true);
    Colora(desktop, QPalette::Window, QColor(0xC4, 0xD1, 0xEB));
    setCentralWidget(desktop);
    // The pictures are children of the main window, not of the central widget, and are placed
    // absolutely by Disponi.
    m_imgDesktop = Immagine(this, QStringLiteral("imgDesktop"),
                            cartellaTemp.isEmpty() ? QString() : cartellaTemp + QStringLiteral("SfondoDesktop.gif"));
    m_LogoDesktop = Immagine(this, QStringLiteral("LogoDesktop"),
                             cartellaTemp.isEmpty() ? QString() : cartellaTemp + QStringLiteral("SfondoProgrammi.gif"));
    setWindowTitle(kTitolo);
    QOHelpViewer::ImpostaArgomentoWidget(this, MainModulo::kArgomentoCopertina);
    // Loaded before the bars are built; DisplayMRUList needs m_barMenu, so it runs only after
    // CreaBarre.
    m_MRUList.Carica(QORegistry(kChiaveProgramma));
    m_MRUList.ImpostaMaxVoci(4);
    CreaBarre();
    CreaDesktop();
    CreaBarraStato();
    DisplayMRUList();
    SegnaPrimaVoceMRU(false);

    // Launcher i comes from entry i of ElenchiPrincipali; the Elenco* methods below depend on this
    // order by fixed index.
    for (std::size_t i = 0; i < m_elenchi.size(); ++i) {
        const shell::ElencoPrincipale& elenco = shell::ElenchiPrincipali()[i];
        m_elenchi[i] = shell::LanciatorePrincipale(elenco);
        shell::RegistraElenco(elenco.cLanciatore, m_elenchi[i]);
    }
    // The plain geometry covers the screen too, so a window manager that maps the window before
    // it takes the maximised state still shows the whole desktop.
    if (const QScreen* schermo = screen())
        setGeometry(schermo->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    mDittaInLinea::ImpostaFinestraMain(this);
}

frmMain::~frmMain()
{
    // Cleared only when it still points here, so a newer window is never forgotten by mistake.
    if (istanza() == this)
        istanza() = nullptr;
    if (mDittaInLinea::finestraMain() == this)
        mDittaInLinea::ImpostaFinestraMain(nullptr);
}

void frmMain::CreaBarre()
{
    // Row 0 holds the menu with the search box at the right, row 1 the toolbar with the logo at
    // the right; column 0 stretches.
    auto* ReBarMain = new QWidget(this);
    ReBarMain->setObjectName(QStringLiteral("ReBarMain"));
    auto* righe = new QGridLayout(ReBarMain);
    righe->setContentsMargins(0, 0, 0, 0);
    righe->setSpacing(0);

    m_ToolbarMenu = new QMenuBar(ReBarMain);
    m_ToolbarMenu->setObjectName(QStringLiteral("ToolbarMenu"));
    // Keeps the menu bar inside this strip instead of letting the platform move it to a global
    // menu bar.
    m_ToolbarMenu->setNativeMenuBar(false);
    m_barMenu = new BarraMenu(shell::VociMenuPrincipale(MainModulo::lSviluppo), m_ToolbarMenu, Esegui);
    m_picRicerca = new CasellaRicerca(ReBarMain);

    m_Toolbar = new QToolBar(ReBarMain);
    m_Toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_Toolbar->setProperty("index", 0);
    m_Toolbar->setIconSize(QSize(32, 32));
    for (const shell::PulsanteToolbar& pulsante : shell::PulsantiToolbar()) {
        // An empty key in the button list marks a separator.
        if (pulsante.cChiave.isEmpty()) {
            m_Toolbar->addSeparator();
            continue;
        }
        QAction* azione = m_Toolbar->addAction(shell::IconaVoce(pulsante.cChiave), pulsante.cSuggerimento);
        azione->setObjectName(pulsante.cChiave);
        azione->setToolTip(pulsante.cSuggerimento);
        // The action is named after its key, the same key the menu uses, so AttivaOpzione enables
        // menu entry and button together through m_pulsanti.
        const QString chiave = pulsante.cChiave;
        connect(azione, &QAction::triggered, this, [this, chiave] {
            m_picRicerca->setFocus();
            Esegui(chiave);
        });
        m_pulsanti.insert(chiave, azione);
    }

    auto* picTest = new QWidget(ReBarMain);
    picTest->setObjectName(QStringLiteral("picTest"));
    auto* logo = new QVBoxLayout(picTest);
    logo->setContentsMargins(4, 2, 4, 2);
    m_imgLogo = new QLabel(picTest);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setProperty("index", 0);
    m_imgLogo->setPixmap(shell::IconaVoce(QStringLiteral("Protocollo")).pixmap(32, 32));
    m_imgLogo->setMinimumSize(32, 32);
    m_imgLogo->setToolTip(kSuggerimentoSito);
    logo->addWidget(m_imgLogo);

    righe->addWidget(m_ToolbarMenu, 0, 0);
    righe->addWidget(m_picRicerca, 0, 1, Qt::AlignRight);
    righe->addWidget(m_Toolbar, 1, 0);
    righe->addWidget(picTest, 1, 1, Qt::AlignRight);
    righe->setColumnStretch(0, 1);
    setMenuWidget(ReBarMain);
}

void frmMain::CreaDesktop()
{
    // Clicking the caption opens an archive when no company is online (empty Codice), otherwise
    // closes the open one.
    auto* spazioInfo = new dialoghi::Collegamento(QString(), this);
    m_etcSpazioInfo = spazioInfo;
    m_etcSpazioInfo->setObjectName(QStringLiteral("etcSpazioInfo"));
    m_etcSpazioInfo->setFont(Carattere(QStringLiteral("Arial"), 18));
    Colora(m_etcSpazioInfo, QPalette::WindowText, kBlu);
    m_etcSpazioInfo->setAlignment(Qt::AlignCenter);
    // The filter underlines the caption while the pointer is over it; see eventFilter.
    m_etcSpazioInfo->installEventFilter(this);
    connect(spazioInfo, &dialoghi::Collegamento::clicked, this, [this] {
        Esegui(mDittaInLinea::Codice.isEmpty() ? QStringLiteral("Apri") : QStringLiteral("ChiudiProtocollo"));
    });
    // Called before m_imgDesktop2 exists, so the Disponi it triggers returns at its guard.
    ImpostaSpazioInfo(kNessunArchivio);

    m_imgDesktop2 = new QWidget(this);
    m_imgDesktop2->setObjectName(QStringLiteral("imgDesktop2"));
    auto* blocco = new QVBoxLayout(m_imgDesktop2);
    blocco->setAlignment(Qt::AlignRight);
    const QString sito = Impostazione(QStringLiteral("IndirizzoInternet"));
    const QString posta = Impostazione(QStringLiteral("IndirizzoEMail"));
    using dialoghi::Collegamento;
    // Both links share one object name and differ by index 2 and 3, which matches their positions
    // in m_etcDesktop2.
    auto* paginaSito = Etichetta<Collegamento>(m_imgDesktop2, QStringLiteral("etcTavolent"), 2, sito,
                                               Carattere(QStringLiteral("Arial"), 12, true));
    auto* scriviPosta = Etichetta<Collegamento>(m_imgDesktop2, QStringLiteral("etcTavolent"), 3, posta,
                                                Carattere(QStringLiteral("Arial"), 12, true));
    // Positions are 0 title, 1 subtitle, 2 site link, 3 mail link; the lines below address them by
    // these numbers.
    m_etcDesktop2 = {
        Etichetta(m_imgDesktop2, QStringLiteral("etcPelvora"), 0, QStringLiteral("PELVORA"),
                  Carattere(QStringLiteral("Times New Roman"), 36)),
        Etichetta(m_imgDesktop2, QStringLiteral("etcPelvora"), 1, QStringLiteral("Archiviazione documenti"),
                  Carattere(QStringLiteral("Arial"), 15.75)),
        paginaSito,
        scriviPosta,
    };
    // The logo in the bar runs the site's link.
    paginaSito->AggiungiImmagine(m_imgLogo);
    connect(paginaSito, &Collegamento::clicked, this, &frmMain::ApriSitoInternet);
    connect(scriviPosta, &Collegamento::clicked, this, &frmMain::ScriviEMail);
    Colora(m_etcDesktop2[0], QPalette::WindowText, kBlu);
    m_etcDesktop2[2]->setToolTip(kSuggerimentoSito);
    m_etcDesktop2[3]->setToolTip(QStringLiteral("Clicca qui per mandare una e-mail a Tavolent"));
    for (QLabel* etichetta : m_etcDesktop2) {
        etichetta->setAlignment(Qt::AlignRight);
        blocco->addWidget(etichetta);
    }
    // A link with an empty setting is hidden.
    for (QLabel* collegamento : {m_etcDesktop2[2], m_etcDesktop2[3]})
        collegamento->setVisible(!collegamento->text().isEmpty());
    // Fixes the block's size, which Disponi passes to the layout as its input.
    m_imgDesktop2->adjustSize();
}

void frmMain::CreaBarraStato()
{
    auto* barStatus = new QStatusBar(this);
    barStatus->setObjectName(QStringLiteral("barStatus"));
    // DITTA takes the stretch factor 1 and so fills the spare width; ACCESSO starts hidden.
    const std::pair<QString, QString> pannelli[] = {
        {QStringLiteral("DITTA"), QStringLiteral("*** NESSUN ARCHIVIO IN LINEA ***")},
        {QStringLiteral("USER"), QString()},
        {QStringLiteral("ACCESSO"), QString()},
    };
    for (const auto& [chiave, testo] : pannelli) {
        auto* pannello = new QLabel(testo, barStatus);
        pannello->setObjectName(chiave);
        barStatus->addWidget(pannello, chiave == u"DITTA" ? 1 : 0);
        m_pannelli.insert(chiave, pannello);
    }
    m_pannelli.value(QStringLiteral("ACCESSO"))->hide();
    setStatusBar(barStatus);
}

QLabel* frmMain::Pannello(const QString& chiave) const { return m_pannelli.value(chiave); }

QLineEdit* frmMain::txtRicerca() const { return m_picRicerca->txtRicerca(); }

QIcon frmMain::imgGrdInput1() const { return shell::IconaAllegato(); }

// m_cSpazioInfo keeps the caption with doubled ampersands; only the shown text collapses them,
// e.g. "A && B" shows as "A & B". The relayout follows because the label's height may change.
void frmMain::ImpostaSpazioInfo(const QString& cCaption)
{
    m_cSpazioInfo = cCaption;
    // The label shows a doubled "&" as one, as the menu captions it comes from do.
    m_etcSpazioInfo->setText(QString(cCaption).replace(QStringLiteral("&&"), QStringLiteral("&")));
    Disponi();
}

void frmMain::PannelloDitta(const QString& cTesto)
{
    if (QLabel* pannello = Pannello(QStringLiteral("DITTA")))
        pannello->setText(cTesto);
}

void frmMain::EtichettaArchivio(const QString& cCaption, const QString& cToolTip)
{
    ImpostaSpazioInfo(cCaption);
    m_etcSpazioInfo->setToolTip(cToolTip);
}

// Only option 0 is handled. ChiudiProtocollo follows account or Abilita; each listed key needs
// both its menu access right and Abilita; CambioPassword follows the account alone; Protocollo800
// exists only in development mode and uses the right of "Protocollo".
void frmMain::AttivaOpzione(int nOpzione, bool Abilita)
{
    if (nOpzione != 0)
        return;
    const bool account = finestre::AccountInUso();
    const auto accesso = [this](const QString& chiave) {
        // The access right is looked up by the menu item's code, found through its key.
        return qoGestioneAccessoMenu::AccessoVoceMenu(m_barMenu->Codice(m_barMenu->Indice(chiave)));
    };
    const auto abilita = [this](const QString& chiave, bool abilitata) {
        m_barMenu->ImpostaAbilitata(m_barMenu->Indice(chiave), abilitata);
        // Not every key has a toolbar button; then only the menu entry changes.
        if (QAction* pulsante = m_pulsanti.value(chiave))
            pulsante->setEnabled(abilitata);
    };
    abilita(QStringLiteral("ChiudiProtocollo"), account || Abilita);
    for (const char* chiave : {"Elimina", "Configurazione", "Indirizzi", "GestionePassword", "Protocollo",
                               "VerificaSequenza", "Classificazioni", "ChiaviDiRicerca", "DestinatariInterni",
                               "DescrizioniFrequenti", "StampaProtocollo"}) {
        const QString cChiave = QString::fromLatin1(chiave);
        abilita(cChiave, accesso(cChiave) && Abilita);
    }
    abilita(QStringLiteral("CambioPassword"), account);
    if (MainModulo::lSviluppo)
        abilita(QStringLiteral("Protocollo800"), accesso(QStringLiteral("Protocollo")) && Abilita);
}

void frmMain::DisplayMRUList()
{
    // Entries 1 to kVociMRU; an invalid one gets an empty title and is disabled, so no stale title
    // remains.
    for (int n = 1; n <= shell::kVociMRU; ++n) {
        const int indice = m_barMenu->Indice(shell::ChiaveMRU(n));
        const bool valida = m_MRUList.VoceValida(n);
        m_barMenu->ImpostaTitolo(indice, valida ? m_MRUList.TitoloVoce(n) : QString());
        m_barMenu->ImpostaAbilitata(indice, valida);
    }
    if (m_MRUList.VoceValida(1))
        SegnaPrimaVoceMRU(true);
}

void frmMain::SegnaPrimaVoceMRU(bool segno)
{
    m_barMenu->ImpostaSegno(m_barMenu->Indice(shell::ChiaveMRU(1)), segno);
}

// Each list method forwards to the launcher at the fixed index given by ElenchiPrincipali's order.
void frmMain::ElencoIndirizzi(QWidget* objCodice, QWidget* objDescrizione) { m_elenchi[0](objCodice, objDescrizione); }
void frmMain::ElencoClassificazioni(QWidget* objCodice, QWidget* objDescrizione) { m_elenchi[1](objCodice, objDescrizione); }
void frmMain::ElencoChiavi(QWidget* objCodice, QWidget* objDescrizione) { m_elenchi[2](objCodice, objDescrizione); }
void frmMain::ElencoDestinatari(QWidget* objCodice, QWidget* objDescrizione) { m_elenchi[3](objCodice, objDescrizione); }
void frmMain::ElencoDescrizioniFrequenti(QWidget* objCodice, QWidget* objDescrizione)
{
    m_elenchi[4](objCodice, objDescrizione);
}
void frmMain::ElencoProtocolliF4(QWidget* objCodice, QWidget* objDescrizione) { m_elenchi[5](objCodice, objDescrizione); }
void frmMain::ElencoApriArchivio(QWidget* objCodice, QWidget* objDescrizione) { m_elenchi[6](objCodice, objDescrizione); }

void frmMain::resizeEvent(QResizeEvent* evento)
{
    QMainWindow::resizeEvent(evento);
    Disponi();
}

void frmMain::Disponi()
{
    // Disponi can run before CreaDesktop has made these widgets, as from ImpostaSpazioInfo during
    // construction.
    if (!m_imgDesktop2 || !m_etcSpazioInfo)
        return;
    // Sizes go from pixels to twips with this one factor, DisponiDesktop places in twips, and the
    // rectangles come back to pixels with the same factor.
    const int px = twips::PerPixel();
    const auto inTwips = [px](QSize pixel) { return QSize(twips::DaPixel(pixel.width(), px), twips::DaPixel(pixel.height(), px)); };
    const auto inPixel = [px](const QRect& r) {
        return QRect(twips::InPixel(r.x(), px), twips::InPixel(r.y(), px), twips::InPixel(r.width(), px),
                     twips::InPixel(r.height(), px));
    };
    const shell::DisposizioneDesktop posti = shell::DisponiDesktop(
        {inTwips(size()), twips::DaPixel(menuWidget() ? menuWidget()->height() : 0, px), inTwips(m_LogoDesktop->size()),
         inTwips(m_imgDesktop->size()), inTwips(m_imgDesktop2->size())});
    m_LogoDesktop->setGeometry(inPixel(posti.logoDesktop));
    m_imgDesktop->setGeometry(inPixel(posti.imgDesktop));
    m_imgDesktop2->setGeometry(inPixel(posti.imgDesktop2));
    QRect spazioInfo = inPixel(posti.etcSpazioInfo);
    // Only the height is replaced, by the label's size hint, so the caption is as tall as its font
    // needs.
    spazioInfo.setHeight(m_etcSpazioInfo->sizeHint().height());
    m_etcSpazioInfo->setGeometry(spazioInfo);
    for (QWidget* controllo : {static_cast<QWidget*>(m_LogoDesktop), static_cast<QWidget*>(m_imgDesktop), m_imgDesktop2,
                               static_cast<QWidget*>(m_etcSpazioInfo)})
        controllo->show();
    try {
        qoMinimize::DisponiIcone();
    } catch (const std::logic_error&) {
        // No shell services yet (the window is being made): no tiles to lay out.
    }
}

void frmMain::ApriCollegamento(const QString& cIndirizzo)
{
    // The warning also appears when the opener reports anything but Aperto.
    if (cIndirizzo.isEmpty() || apertura::ApriIndirizzo(QUrl(cIndirizzo)) != apertura::Esito::Aperto)
        qoSistema::Messaggio(QStringLiteral("Indirizzo non impostato o non valido."), 48, QStringLiteral("Avviso"));
}

void frmMain::ApriSitoInternet()
{
    ApriCollegamento(Impostazione(QStringLiteral("IndirizzoInternet")));
}

void frmMain::ScriviEMail()
{
    const QString posta = Impostazione(QStringLiteral("IndirizzoEMail"));
    // The mailto prefix is added only to a non-empty address, so a missing address still reaches
    // the warning.
    ApriCollegamento(posta.isEmpty() ? QString() : QStringLiteral("mailto:") + posta);
}

void frmMain::closeEvent(QCloseEvent* evento)
{
    // Once the exit routine is running, its own close of this window is accepted.
    if (MainModulo::UscitaInCorso()) {
        evento->accept();
        return;
    }
    // Every other close request is refused; while the window is disabled it is dropped without
    // starting the exit.
    evento->ignore();
    // The exit closes this window itself, so it runs once this close has returned.
    if (isEnabled())
        QMetaObject::invokeMethod(this, [] { MainModulo::ChiudiProgramma(); }, Qt::QueuedConnection);
}

bool frmMain::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The event is never consumed: after toggling the underline it still goes to the base filter.
    if (oggetto == m_etcSpazioInfo && (evento->type() == QEvent::Enter || evento->type() == QEvent::Leave)) {
        QFont carattere = m_etcSpazioInfo->font();
        carattere.setUnderline(evento->type() == QEvent::Enter);
        m_etcSpazioInfo->setFont(carattere);
    }
    return QMainWindow::eventFilter(oggetto, evento);
}
