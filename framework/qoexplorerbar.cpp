/*
 * A task-panel control laid over a host window. It loads the host's menu page into a task panel,
 * reads the page's keys to set up input cards, print cards and a database list, and lays out its
 * own buttons, bars and images around them. It also turns the host's keys and close events into
 * card, record and list actions. The constructor filters events of the host and of every child,
 * loads the page and queues DocumentoCompleto, which runs Setup (LeggiPagina, ImpostaDiritti,
 * ImpostaElenco, Apertura) while the host is disabled under the wait cursor. Closing goes through
 * ChiusuraOspite, QueryUnload, the host's own close handling and then Unload.
 */
#include "framework/qoexplorerbar.h"

#include "core/database.h"
#include "core/datiglobali.h"
#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/servizishell.h"
#include "core/sistema.h"
#include "framework/areaschede.h"
#include "framework/colonneelenco.h"
#include "framework/controlli.h"
#include "framework/disposizione.h"
#include "framework/finestre.h"
#include "framework/minimize.h"
#include "framework/qointernalbutton.h"
#include "framework/sqlelenco.h"
#include "framework/twips.h"
#include "platform/db/error.h"
#include "platform/help/helpviewer.h"
#include "platform/page/document.h"
#include "platform/page/task_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QWindow>

namespace {

// The largest int32 value. As nIDApertura it is passed to ModificaScheda like any Id, and Apertura
// then resets it to 0 unless DisabilitaAutoIns is set.
constexpr std::int32_t kNuovoRecord = 2147483647;
const QColor kSfondoTitolo(0xEF, 0xEB, 0xDE); // &H00DEEBEF&
const QColor kTestoScheda(0x73, 0x96, 0xDE);  // &H00DE9673&

// A label paints its Window colour only with auto-fill on, so both colours take effect only
// together with the last line.
void Colora(QLabel* etichetta, const QColor& sfondo, const QColor& testo)
{
    QPalette tavolozza = etichetta->palette();
    tavolozza.setColor(QPalette::Window, sfondo);
    tavolozza.setColor(QPalette::WindowText, testo);
    etichetta->setPalette(tavolozza);
    etichetta->setAutoFillBackground(true);
}

// Each of the four twip values is converted on its own. A null element is tolerated, as with
// m_barHelp when the page failed to load, or a host without dbgElenco.
void Sposta(QWidget* elemento, const QRect& twip, int perPixel)
{
    if (!elemento || twip.width() < 0 || twip.height() < 0)
        return; // a host smaller than the fixed margins leaves the element where it was
    elemento->setGeometry(twips::InPixel(twip.left(), perPixel), twips::InPixel(twip.top(), perPixel),
                          twips::InPixel(twip.width(), perPixel), twips::InPixel(twip.height(), perPixel));
}

// The native window of a top-level widget, created when it has none yet.
QWindow* FinestraNativa(QWidget* finestra)
{
    // winId() forces a native window, so windowHandle() is not null for a widget that has not been
    // shown yet.
    finestra->winId();
    return finestra->windowHandle();
}

} // namespace

qoExplorerBar::qoExplorerBar(QWidget* host, qoExplorerBarEventi& eventi)
    : QWidget(host)
    , m_eventi(eventi)
    , m_twipPerPixel(twips::PerPixel())
{
    setObjectName(QStringLiteral("qoExplorerBar1"));
    // The program folder, which is also where CaricaPagina looks for the Menu folder and the page
    // archive.
    cPercorsoProgramma = qoSistema::Percorso(0);
    qoSistema::AggiungiBarra(cPercorsoProgramma);
    CreaElementi();

    // Attaching to the host: the focus may enter the task panel without making the host's field
    // validate; the keys of the host's own controls reach the keyboard model first.
    m_objForm = host;
    // This runs before CaricaPagina creates the task panel. The panel is still watched, because
    // its parent m_picHelp is watched and reports it through ChildAdded.
    OsservaTasti(host);
    m_barTitle->clear();
    m_etcTitolo->clear();
    CaricaPagina();
    lower(); // the host's list and frames lie over the control

    // The host's load: the host goes once it has closed, the main window keeps it above itself,
    // the window below is disabled, and so is the host, with the hourglass and the wait notice
    // where its list and cards will show, until the set-up has run.
    host->setAttribute(Qt::WA_DeleteOnClose);
    finestre::Carica(host);
    const QList<QWidget*> caricate = finestre::Caricate();
    if (caricate.size() > 1) {
        // The main window is the first loaded window. The host's previous transient parent is
        // saved in nOwnerPrecedente, so Unload can put it back.
        if (QWidget* principale = caricate.first(); principale != host && host->isWindow()) {
            QWindow* finestra = FinestraNativa(host);
            nOwnerPrecedente = finestra->transientParent();
            finestra->setTransientParent(FinestraNativa(principale->window()));
        }
        // Unload enables the window below again, unless a follow-on command is run.
        if (QWidget* sotto = finestre::Precedente(host))
            sotto->setEnabled(false);
    }
    host->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_puntatoreAttesa = true;
    // Queued, so the set-up runs from the event loop after the constructor and the host's own
    // construction have returned.
    QMetaObject::invokeMethod(this, &qoExplorerBar::DocumentoCompleto, Qt::QueuedConnection);
}

qoExplorerBar::~qoExplorerBar()
{
    // Without this, a control destroyed before its set-up finished would leave the application's
    // wait cursor pushed.
    ConcludiAttesa();
}

// Recursion continues into this control's own children, so the panel, buttons and images are
// watched even though the control itself is not.
void qoExplorerBar::OsservaTasti(QWidget* widget)
{
    if (widget != this)
        widget->installEventFilter(this);
    for (QObject* figlio : widget->children())
        if (figlio->isWidgetType())
            OsservaTasti(static_cast<QWidget*>(figlio));
}

void qoExplorerBar::CreaElementi()
{
    QStyle* stile = style();
    const QSize lato(twips::InPixel(disposizione::kLatoImmagine, m_twipPerPixel),
                     twips::InPixel(disposizione::kLatoImmagine, m_twipPerPixel));
    const QIcon chiudi = stile->standardIcon(QStyle::SP_TitleBarCloseButton);
    const QIcon minimizza = stile->standardIcon(QStyle::SP_TitleBarMinButton);
    // The order matters to ImpostaImmagini: 0 close disabled, 1 close, 2 minimize disabled, 3
    // minimize.
    m_imgList = {chiudi.pixmap(lato, QIcon::Disabled), chiudi.pixmap(lato), minimizza.pixmap(lato, QIcon::Disabled),
                 minimizza.pixmap(lato)};

    const char* const titoli[] = {"&OK", "&Chiudi", "&Guida"};
    for (int i = 0; i < 3; ++i) {
        auto* pulsante = new QPushButton(QString::fromUtf8(titoli[i]), this);
        pulsante->setObjectName(QStringLiteral("cmdButton"));
        pulsante->setProperty("index", i);
        pulsante->setAutoDefault(true); // Enter presses the focused button in any host window
        m_cmdButton[std::size_t(i)] = pulsante;
    }
    // OK starts hidden with a default tag. LeggiPagina replaces the tag with ComandoSchedeInput
    // when the page has input cards.
    controlli::ImpostaTag(m_cmdButton[0], QStringLiteral("&Seleziona"));
    m_cmdButton[0]->hide();
    for (int i = 0; i < 3; ++i)
        connect(m_cmdButton[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });

    m_picHelp = new QWidget(this);
    m_picHelp->setObjectName(QStringLiteral("picHelp"));
    m_picHelp->setAutoFillBackground(true);
    m_picHelp->setPalette(QPalette(Qt::white));

    m_etcAttendere = new QLabel(QStringLiteral("Attendere, elaborazione in corso ..."), this);
    m_etcAttendere->setObjectName(QStringLiteral("etcAttendere"));
    m_etcAttendere->setAlignment(Qt::AlignCenter);
    m_etcAttendere->setFont(QFont(QStringLiteral("MS Sans Serif"), 12, QFont::Bold));
    Colora(m_etcAttendere, Qt::white, Qt::black);

    m_barButton = new QLabel(this);
    m_barButton->setObjectName(QStringLiteral("barButton"));
    m_barTitle = new QLabel(this);
    m_barTitle->setObjectName(QStringLiteral("barTitle"));
    for (QLabel* barra : {m_barButton, m_barTitle}) {
        barra->setFont(QFont(QStringLiteral("Verdana"), 9, QFont::Bold));
        barra->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Colora(barra, kSfondoTitolo, Qt::black);
    }

    m_imgChiudi = new QLabel(this);
    m_imgChiudi->setObjectName(QStringLiteral("imgChiudi"));
    m_imgChiudi->setToolTip(QStringLiteral("Chiudi"));
    m_imgMinimizza = new QLabel(this);
    m_imgMinimizza->setObjectName(QStringLiteral("imgMinimizza"));
    m_imgMinimizza->setToolTip(QStringLiteral("Riduci a icona"));
    // Hidden until DisponiBarra decides their visibility. The filter turns a mouse release on them
    // into a close or a minimize.
    for (QLabel* immagine : {m_imgChiudi, m_imgMinimizza}) {
        immagine->hide();
        immagine->installEventFilter(this);
    }

    m_etcTitolo = new QLabel(this);
    m_etcTitolo->setObjectName(QStringLiteral("etcTitolo"));
    m_etcTitolo->setAlignment(Qt::AlignCenter);
    m_etcTitolo->setFont(QFont(QStringLiteral("Arial"), 15, QFont::Bold));
    QPalette tavolozza = m_etcTitolo->palette();
    tavolozza.setColor(QPalette::WindowText, kTestoScheda);
    m_etcTitolo->setPalette(tavolozza);

    m_lineButton = new QFrame(this);
    m_lineButton->setObjectName(QStringLiteral("lineButton"));
    m_lineButton->setFrameShape(QFrame::HLine);
    m_lineButton->setFrameShadow(QFrame::Sunken);
}

void qoExplorerBar::ImpostaImmagini(bool abilitato)
{
    m_imgChiudi->setPixmap(m_imgList[abilitato ? 1 : 0]);
    // The "picture" property is always the pixmap's index in m_imgList plus one.
    m_imgChiudi->setProperty("picture", abilitato ? 2 : 1);
    m_imgMinimizza->setPixmap(m_imgList[abilitato ? 3 : 2]);
    m_imgMinimizza->setProperty("picture", abilitato ? 4 : 3);
}

// --- Menu page ---------------------------------------------------------------------------------

void qoExplorerBar::CaricaPagina()
{
    // A failure leaves m_pagina null and the text in m_errorePagina. Setup then reports it through
    // SetupFallito, so the error shows only once the host is set up.
    m_nomePagina = paginaMenu::NomeFile(m_objForm->objectName());
    try {
        m_posizionePagina = paginaMenu::Trova(m_objForm->objectName(), cPercorsoProgramma, qoVersioni::CartellaTemp());
        m_pagina = platform::page::Document::fromFile(m_posizionePagina.percorso);
    } catch (const paginaMenu::ErrorePagina& errore) {
        m_errorePagina = QString::fromStdString(errore.what());
        return;
    } catch (const platform::page::PageError& errore) {
        m_errorePagina = QStringLiteral("La pagina di menu %1 non si può leggere: %2")
                             .arg(m_nomePagina, QString::fromStdString(errore.what()));
        // Trova cleans up after its own throw; a page that was found but cannot be parsed is
        // cleaned up here.
        paginaMenu::EliminaEstratti(m_posizionePagina);
        return;
    }
    m_barHelp = new platform::page::TaskPanel(*m_pagina, m_picHelp);
    m_barHelp->setObjectName(QStringLiteral("barHelp"));
    m_barHelp->show();
    // A page command runs from the event loop, never inside the page's own handling of a click:
    // a command that unloads the window then finds nothing of it still on the stack.
    connect(m_pagina.get(), &platform::page::Document::titleChanged, this, &qoExplorerBar::TitoloCambiato,
            Qt::QueuedConnection);
}

void qoExplorerBar::DocumentoCompleto()
{
    // The page is now held in memory, so the unpacked files are no longer needed.
    paginaMenu::EliminaEstratti(m_posizionePagina);
    m_posizionePagina.estratti.clear();
    if (!cComandoDopoChiusura.isEmpty() || !m_objForm)
        return; // closing, or already unloaded: nothing left to set up
    AllineaMenu();
    // 255 means the page counts have not been read yet, so the set-up runs only once.
    if (nTotaleSchedeInput == 255)
        Setup();
}

void qoExplorerBar::Setup()
{
    if (!m_pagina) {
        SetupFallito(m_errorePagina);
        return;
    }
    try {
        lPannelloAccesso = false;
        ImpostaImmagini(true);
        QString nome = m_objForm->objectName();
        // "frmClienti" gives the help topic "Clienti.HTM".
        ArgomentoGuida(nome.remove(QStringLiteral("frm")) + QStringLiteral(".HTM"));

        const paginaMenu::Chiavi chiavi(*m_pagina, m_nomePagina);
        LeggiPagina(chiavi);

        QString cDatabase;
        // InizializzaForm may name a database and change the number of data items. The new count
        // decides how many aDati calls are made before InizializzaInput receives m_aDati.
        std::uint8_t nInput = nTotaleDati;
        m_eventi.InizializzaForm(cDatabase, nInput);
        nTotaleDati = nInput;
        for (std::uint8_t i = 0; i < nTotaleDati; ++i)
            aDati(i);
        m_eventi.InizializzaInput(m_aDati);

        ImpostaDiritti();
        // The host is enabled before the list or card opens, so the first card or row can take the
        // focus.
        m_objForm->setEnabled(true);
        if (lElenco) {
            // The list is built before Apertura, because Apertura selects rows of it by Id.
            ImpostaElenco(chiavi, cDatabase);
            Apertura();
        } else if (nTotaleSchedeInput > 0) {
            ApriScheda(finestre::nRipristinoPosizione);
        }
    } catch (const paginaMenu::ErrorePagina& errore) {
        SetupFallito(QString::fromStdString(errore.what()));
        return;
    } catch (const mDittaInLinea::DatoMancante& errore) {
        SetupFallito(QStringLiteral("La pagina di menu %1 non è utilizzabile: %2.")
                         .arg(m_nomePagina, QString::fromStdString(errore.what())));
        return;
    } catch (const colonneElenco::ColonnaNonValida& errore) {
        SetupFallito(QStringLiteral("La pagina di menu %1 non è utilizzabile: %2.")
                         .arg(m_nomePagina, QString::fromStdString(errore.what())));
        return;
    } catch (const db::Error& errore) {
        SetupFallito(QStringLiteral("L'elenco della pagina di menu %1 non si può aprire: %2")
                         .arg(m_nomePagina, QString::fromStdString(errore.what())));
        return;
    }
    // The restore values of a tile are used by this set-up only. A later window starts from 0.
    finestre::nRipristinoVisualizza = 0;
    finestre::nRipristinoPosizione = 0;
    finestre::nRipristinoRecord = 0;
    ConcludiAttesa();
}

void qoExplorerBar::LeggiPagina(const paginaMenu::Chiavi& chiavi)
{
    // From here on, nTotaleSchedeInput no longer holds 255, so DocumentoCompleto will not run
    // Setup again.
    nTotaleSchedeInput = std::uint8_t(chiavi.Numero(QStringLiteral("TotaleSchedeInput")));
    if (nTotaleSchedeInput > 0) {
        aPulsantiScheda.assign(nTotaleSchedeInput, {});
        controlli::ImpostaTag(m_cmdButton[0], chiavi.Testo(QStringLiteral("ComandoSchedeInput")));
        int pulsanti = 0;
        for (int i = 0; i < nTotaleSchedeInput; ++i) {
            QWidget* cornice = Cornice("corInput", i);
            // Errore throws, so a missing input frame ends the set-up with a message naming the
            // frame's index.
            if (!cornice)
                chiavi.Errore(QStringLiteral("la finestra non ha la scheda corInput(%1)").arg(i));
            controlli::TogliBordo(cornice);
            controlli::ImpostaTitolo(cornice, chiavi.Testo(QStringLiteral("TitoloSchedaInput%1").arg(i + 1)));
            const QString chiave = QStringLiteral("PulsantiSchedaInput%1").arg(i + 1);
            // "3*" gives 3 buttons and the star flag.
            aPulsantiScheda[std::size_t(i)] = {chiavi.NumeroIniziale(chiave), chiavi.Testo(chiave).endsWith(u'*')};
            pulsanti += aPulsantiScheda[std::size_t(i)].numero;
        }
        // The internal button strip is created on the host, hidden, and only when at least one
        // card has buttons.
        if (pulsanti > 0) {
            m_cmdGrid = new QOInternalButton(m_objForm);
            m_cmdGrid->setObjectName(QStringLiteral("cmdGridButton"));
            m_cmdGrid->hide();
            connect(m_cmdGrid, &QOInternalButton::Click, this, [this](int nButton) { cmdGrid_Click(nButton); });
        }
    }

    nTotaleSchedeStampa = std::uint8_t(chiavi.Numero(QStringLiteral("TotaleSchedeStampa")));
    for (int i = 0; i < nTotaleSchedeStampa; ++i) {
        const QString titolo = QStringLiteral("TitoloSchedaStampa%1").arg(i + 1);
        // Unlike input cards, a print card is optional: it gets its title only when both the frame
        // and its title key exist.
        if (QWidget* cornice = Cornice("corStampa", i); cornice && chiavi.Esiste(titolo)) {
            controlli::TogliBordo(cornice);
            controlli::ImpostaTitolo(cornice, chiavi.Testo(titolo));
        }
    }

    const int idHelp = chiavi.Intero(QStringLiteral("IDHelp"));
    // The same help context goes to the host and to the Guida button, so help from either opens
    // the same topic.
    QOHelpViewer::ImpostaContesto(m_objForm, idHelp);
    QOHelpViewer::ImpostaContesto(m_cmdButton[2], idHelp);

    const auto elenco = [&](const QString& totale, const QString& radice) {
        QStringList voci;
        const int n = chiavi.Numero(totale);
        for (int i = 1; i <= n; ++i)
            voci << chiavi.Testo(radice + QString::number(i));
        return voci;
    };
    colMacro = elenco(QStringLiteral("TotaleMacro"), QStringLiteral("Macro"));
    colVariabili = elenco(QStringLiteral("TotaleVariabili"), QStringLiteral("Variabile"));
    if (!colMacro.isEmpty() || !colVariabili.isEmpty())
        InviaMacroMenu();

    LeggiSql(chiavi);
    // A page without SqlFrom has no list, and Setup then opens an input card instead.
    lElenco = !cSqlFrom.isEmpty();
}

void qoExplorerBar::ImpostaDiritti()
{
    // Operations 1, 2 and 3 are add, modify and delete. Selecting a row follows the modify right
    // unless the block below changes it.
    lDirittoAggiungi = qoGestioneAccessoMenu::DirittoOperazione(1);
    lDirittoModifica = qoGestioneAccessoMenu::DirittoOperazione(2);
    lDirittoElimina = qoGestioneAccessoMenu::DirittoOperazione(3);
    lDirittoSeleziona = lDirittoModifica;

    shell::ServiziShell& servizi = shell::servizi();
    const QList<QWidget*> caricate = finestre::Caricate();
    const bool account = finestre::AccountInUso();
    // The access panel belongs only to a window opened directly above the main window.
    // lPannelloAccesso remembers that Unload must clear it.
    if (finestre::Precedente(m_objForm) == servizi.FinestraPrincipale() && servizi.FinestraPrincipale()) {
        m_testoPannelloAccesso =
            QStringLiteral("AUTORIZZAZIONI:   ") + qoGestioneAccessoMenu::DescrizioneAutorizzazioni();
        servizi.PannelloAccesso(m_testoPannelloAccesso, account);
        lPannelloAccesso = account;
    }

    // A window opened from another working window, as a pick-list is, takes the rights of the
    // menu command that opens it (the dispatcher's rule: its name without "frm"), not those of
    // the command being run. A window that no menu command opens only chooses rows; one without
    // a list (a dialog of the working window, as the register's key filter) works under the
    // rights of the command being run.
    if (account && caricate.size() > 2) {
        QString chiave = m_objForm->objectName();
        chiave.remove(QStringLiteral("frm"));
        // A code of 0 means the dispatcher has no menu command of that name.
        const long codice = servizi.CodiceVoceMenu(chiave);
        if (codice == 0 && !lElenco)
            return;
        if (codice == 0) {
            lDirittoAggiungi = lDirittoModifica = lDirittoElimina = false;
            lDirittoSeleziona = true;
            return;
        }
        // ImpostaDirittiComando switches the option whose rights DirittoOperazione reads. The
        // running command's option is saved and put back afterwards, so the rest of the program
        // still sees the running command's rights.
        const QString corrente = qoGestioneAccessoMenu::cDirittiOpzione;
        qoGestioneAccessoMenu::ImpostaDirittiComando(codice);
        const bool accesso = qoGestioneAccessoMenu::DirittoOperazione(0);
        lDirittoAggiungi = accesso && qoGestioneAccessoMenu::DirittoOperazione(1);
        lDirittoModifica = accesso && qoGestioneAccessoMenu::DirittoOperazione(2);
        lDirittoElimina = accesso && qoGestioneAccessoMenu::DirittoOperazione(3);
        // Choosing a row changes nothing of the table: the access right is enough (an operator
        // who may register entries picks a correspondent without editing the address book).
        lDirittoSeleziona = accesso;
        qoGestioneAccessoMenu::cDirittiOpzione = corrente;
    }
}

void qoExplorerBar::ImpostaElenco(const paginaMenu::Chiavi& chiavi, const QString& cDatabase)
{
    const int ordini = chiavi.Numero(QStringLiteral("TotaleChiaviRicerca"));
    aChiaviRicerca.clear();
    for (int i = 1; i <= ordini; ++i)
        aChiaviRicerca << chiavi.Testo(QStringLiteral("ChiaveRicerca%1").arg(i));
    // With no order keys, the list still holds one empty entry, and cOrdine keeps its value.
    if (aChiaviRicerca.isEmpty())
        aChiaviRicerca << QString();
    else
        cOrdine = aChiaviRicerca.first();
    if (chiavi.Esiste(QStringLiteral("CampiIntestazione")))
        aCampiIntestazione = chiavi.Testo(QStringLiteral("CampiIntestazione")).split(u',');

    objGrid = m_objForm->findChild<QTableView*>(QStringLiteral("dbgElenco"));
    // Without a database the list is not built, though dbgElenco, if present, is still shown or
    // hidden by VisualizzaBrowse below.
    if (!cDatabase.isEmpty()) {
        // OK stays enabled only when it was already enabled and the select right allows it.
        m_cmdButton[0]->setEnabled(m_cmdButton[0]->isEnabled() && lDirittoSeleziona);
        if (!objGrid)
            chiavi.Errore(QStringLiteral("la finestra non ha l'elenco dbgElenco"));
        controlli::ImpostaTag(objGrid, chiavi.Testo(QStringLiteral("TitoloElenco")));
        m_datElenco.ImpostaConnessione(DatiElenco::FileDatabase(cDatabase), qoGestioneTabelle::PasswordDatabase());
        m_datElenco.setRecordSource(sqlElenco::ComponiSql(cSqlSelect, cSqlFrom, cSqlWhere, cOrdine));
        std::vector<colonneElenco::Colonna> colonne;
        const int totale = chiavi.Numero(QStringLiteral("TotaleColumnGrid"));
        for (int i = 1; i <= totale; ++i)
            colonne.push_back(colonneElenco::LeggiColonna(chiavi.Testo(QStringLiteral("ColumnGrid%1").arg(i))));
        objGrid->setModel(&m_datElenco);
        colonneElenco::ImpostaGriglia(*objGrid, m_datElenco, colonne);
        m_datElenco.Refresh();
        QTableView* griglia = objGrid;
        // Grid to data: a valid current row moves the data's current row.
        connect(griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& corrente) {
                    if (corrente.isValid())
                        m_datElenco.setRigaCorrente(corrente.row());
                });
        // Data to grid. A negative row clears the grid's current index. The row check stops the
        // echo back from the grid's own signal, and the current column is kept where there is one.
        connect(&m_datElenco, &DatiElenco::rigaCorrenteCambiata, griglia, [griglia, this](int riga) {
            if (riga < 0) {
                griglia->selectionModel()->clearCurrentIndex();
            } else if (griglia->currentIndex().row() != riga) {
                const QModelIndex indice = m_datElenco.index(riga, std::max(0, griglia->currentIndex().column()));
                griglia->setCurrentIndex(indice);
                griglia->scrollTo(indice);
            }
        });
        CollegaGriglia();
        // The list opens on its last row.
        m_datElenco.MoveLast();
    }

    bool visibile = true;
    m_eventi.VisualizzaBrowse(visibile);
    if (objGrid)
        objGrid->setVisible(visibile);
}

void qoExplorerBar::Apertura()
{
    // nIDApertura of -1 means a caller is waiting for the set-up and is released without opening
    // anything. 0 shows the list, unless a tile is being restored to a print card. 1 and above is
    // a record to open.
    if (nIDApertura < 1) {
        if (nIDApertura == -1) {
            nIDApertura = 0; // releases a caller waiting for the set-up
            FineAttesaSetup();
        }
        else if (finestre::nRipristinoVisualizza != 4)
            setVisualizza(3);
    }
    if (nIDApertura >= 1) {
        // A record asked for by ModificaScheda or AggiungiScheda before the page had loaded; the
        // host shows itself when its caller has not shown it yet.
        ModificaScheda(nIDApertura, 1, false, 0);
        if (m_objForm && !m_objForm->isVisible())
            m_objForm->show();
        if (nIDApertura == kNuovoRecord && !DisabilitaAutoIns)
            nIDApertura = 0;
    }

    // For a pick-list, the search text is put back and the order option clicked. lOrdineRicerca is
    // set before the click so that it is already true when the click is handled.
    if (lRicerca && m_pagina) {
        if (platform::page::Element* ricerca = m_pagina->elementById(QStringLiteral("txtRicerca")))
            ricerca->setValue(cValoreRicerca);
        if (platform::page::Element* opzione = m_pagina->elementById(QStringLiteral("opz%1").arg(nOrdineRicerca))) {
            lOrdineRicerca = true;
            opzione->click();
        }
    }

    const std::int32_t record = finestre::nRipristinoRecord;
    // Restoring a tile: on a list display the saved order option is checked again, and the saved
    // record is selected by Id when it is still in the list.
    if (record != 0) {
        if (finestre::nRipristinoVisualizza == 3 && finestre::nRipristinoPosizione != 0 && m_pagina)
            if (platform::page::Element* opzione =
                    m_pagina->elementById(QStringLiteral("opz%1").arg(finestre::nRipristinoPosizione)))
                opzione->setChecked(true);
        if (const int riga = m_datElenco.TrovaId(record); riga >= 0)
            m_datElenco.setRigaCorrente(riga);
    }
    if (finestre::nRipristinoVisualizza == 2) {
        // A tile saved on a new record (Id 0) starts a new record through the Insert key. A saved
        // record opens its card only when the Id lookup above actually made it the current row.
        if (record == 0) {
            // The Insert key stroke, once the set-up is over.
            QMetaObject::invokeMethod(
                this, [this] { KeyUp(Qt::Key_Insert, Qt::NoModifier); }, Qt::QueuedConnection);
        } else if (IdRigaCorrente() == record) {
            ApriScheda(finestre::nRipristinoPosizione);
        }
    } else if (finestre::nRipristinoVisualizza == 4) {
        m_SchedaStampa = finestre::nRipristinoPosizione;
        VisualizzaSchedaStampa(0);
    }
}

void qoExplorerBar::SetupFallito(const QString& testo)
{
    // The wait is ended and a waiting caller is released before the modal message, so nothing
    // blocks behind it. The host then closes from the event loop.
    ConcludiAttesa();
    FineAttesaSetup();
    qoSistema::Messaggio(testo, 16, m_objForm ? m_objForm->windowTitle() : QString());
    if (m_objForm) {
        m_objForm->setEnabled(true);
        QMetaObject::invokeMethod(m_objForm, &QWidget::close, Qt::QueuedConnection);
    }
}

void qoExplorerBar::ConcludiAttesa()
{
    m_etcAttendere->hide();
    // m_puntatoreAttesa keeps the pushes and pops of the override cursor paired, although this
    // runs from Setup, SetupFallito and the destructor.
    if (m_puntatoreAttesa) {
        QGuiApplication::restoreOverrideCursor();
        m_puntatoreAttesa = false;
    }
}

QWidget* qoExplorerBar::Cornice(const char* nome, int indice) const
{
    return m_objForm ? controlli::Elemento(m_objForm, QString::fromLatin1(nome), indice) : nullptr;
}

QList<QWidget*> qoExplorerBar::CorniciSchede() const
{
    // Every card frame, whatever gaps its array has (a print card without a frame of its own
    // leaves its index free); sub-frames (index 10 and up) stay where their card puts them.
    QList<QWidget*> cornici;
    for (const char* nome : {"corInput", "corStampa"}) {
        for (QWidget* cornice : m_objForm->findChildren<QWidget*>(QLatin1String(nome))) {
            const QVariant indice = cornice->property("index");
            if (indice.isValid() && indice.toInt() < 10)
                cornici << cornice;
        }
    }
    return cornici;
}

void qoExplorerBar::PortaDavanti(QWidget* cornice)
{
    // The card area is raised after the frame, so a frame hosted in the area shows through it.
    cornice->raise();
    if (m_areaSchede)
        m_areaSchede->raise();
}

// --- Properties -----------------------------------------------------------------------------------

void qoExplorerBar::setSchedaInput(std::uint8_t New_SchedaInput)
{
    // The call is ignored until the page has been read, when there are no input cards, outside the
    // input display, or for an index out of range.
    if (nTotaleSchedeInput == 255 || nTotaleSchedeInput == 0 || m_Visualizza != 2 ||
        New_SchedaInput >= nTotaleSchedeInput)
        return;
    QString titolo;
    VisualizzaSchedaInput(New_SchedaInput, titolo);
}

void qoExplorerBar::setVisualizza(std::int32_t New_Visualizza)
{
    // Setting the current display again does nothing, so the view is not rebuilt. The title the
    // display methods return is not used here.
    if (New_Visualizza == m_Visualizza)
        return;
    m_Visualizza = New_Visualizza;
    QString titolo;
    if (New_Visualizza == 2)
        VisualizzaSchedaInput(m_SchedaInput, titolo);
    else if (New_Visualizza == 3)
        VisualizzaElenco(titolo);
    else if (New_Visualizza == 4)
        VisualizzaSchedaStampa(0);
}

void qoExplorerBar::setSchedaStampa(std::uint8_t New_SchedaStampa)
{
    if (m_Visualizza != 4 || New_SchedaStampa >= nTotaleSchedeStampa)
        return;
    m_SchedaStampa = New_SchedaStampa;
    VisualizzaSchedaStampa(0);
}

std::int32_t qoExplorerBar::IDRecord() const
{
    // 255 means no input card is open. The Id then comes from the current list row, and is 0 at
    // the end of the list or when the list has no Id field.
    if (m_SchedaInput != 255)
        return m_IDRecord;
    if (lElenco && !m_datElenco.FineElenco() && m_datElenco.Campo(QStringLiteral("Id")))
        return m_datElenco.ValoreCorrente(QStringLiteral("Id")).toInt();
    return 0;
}

bool qoExplorerBar::Enabled() const
{
    return m_picHelp->isEnabled();
}

void qoExplorerBar::setEnabled(bool New_Enabled)
{
    // The Guida button is left out, so help stays available while the control is disabled.
    for (QWidget* elemento : {m_picHelp, static_cast<QWidget*>(m_cmdButton[0]), static_cast<QWidget*>(m_cmdButton[1]),
                              static_cast<QWidget*>(m_imgChiudi), static_cast<QWidget*>(m_imgMinimizza)})
        elemento->setEnabled(New_Enabled);
    ImpostaImmagini(New_Enabled);
    if (m_objForm) {
        if (New_Enabled)
            m_objForm->unsetCursor();
        else
            m_objForm->setCursor(Qt::ForbiddenCursor);
    }
}

void qoExplorerBar::setMostraTitoliScheda(bool New_MostraTitoliScheda)
{
    m_MostraTitoliScheda = New_MostraTitoliScheda;
    m_etcTitolo->setVisible(New_MostraTitoliScheda);
    DisponiBarra();
}

void qoExplorerBar::RiduciAIcona()
{
    QString cTitolo = m_objForm->windowTitle();
    const QString nome = m_objForm->objectName();
    QStringList chiavi;
    // The host names the session keys to save and may change the tile's title.
    m_eventi.FormRiduciAIcona(chiavi, cTitolo);

    std::int32_t nPosizione = 0;
    std::int32_t nRecord = 0;
    switch (m_Visualizza) {
    case 2: {
        // An open internal card is closed without an event and the card is concluded as OK does;
        // a refused conclusion keeps the window and makes no tile.
        if (nOperazioneInterna != 0)
            ImpostaSchedaInterna(0);
        QPointer<qoExplorerBar> vivo(this);
        // ConcludiScheda may close the host and destroy this control. vivo catches that, and a
        // refused conclusion also leaves the window as it is.
        if (!ConcludiScheda(0, false, false) || !vivo)
            return;
        QString intestazione = m_barTitle->text();
        intestazione.remove(u'\r').remove(u'\n');
        // Title "Clienti" with an empty bar gives "Clienti ()", and removing " ()" leaves
        // "Clienti". With the bar text "Scheda" it gives "Clienti (Scheda)".
        cTitolo = QString(cTitolo + QStringLiteral(" (") + intestazione.trimmed() + u')').remove(QStringLiteral(" ()"));
        nPosizione = m_SchedaInput;
        nRecord = IDRecord();
        break;
    }
    case 3: {
        const auto opzioni = std::int32_t(aChiaviRicerca.size());
        // With three order options and none checked, the position is 4. With no options it is 0.
        nPosizione = opzioni == 0 ? 0 : opzioni + 1;
        for (std::int32_t n = 1; n <= opzioni; ++n) {
            const platform::page::Element* opzione = m_pagina->elementById(QStringLiteral("opz%1").arg(n));
            if (opzione && opzione->checked()) {
                nPosizione = n;
                break;
            }
        }
        nRecord = IDRecord();
        break;
    }
    case 4:
        nPosizione = m_SchedaStampa;
        nRecord = IDRecord();
        break;
    default:
        break;
    }
    // Everything the tile needs is copied into locals before the close, since WA_DeleteOnClose
    // schedules the host's deletion.
    const auto nVisualizza = std::uint8_t(m_Visualizza);
    // Closing by code asks nothing; the control may go with its window.
    m_objForm->showMinimized();
    m_objForm->close();
    qoMinimize::AggiungiIcona(nome, cTitolo, nVisualizza, nPosizione, nRecord, chiavi);
}

// --- Layout ---------------------------------------------------------------------------------------

void qoExplorerBar::DisponiBarra()
{
    // The guard stops a nested call while this pass moves widgets. After Unload, m_objForm is null
    // and there is nothing to lay out.
    if (lDisposizioneInCorso || !m_objForm)
        return;
    lDisposizioneInCorso = true;
    setGeometry(m_objForm->rect());

    disposizione::Ingresso ingresso;
    ingresso.larghezza = twips::DaPixel(width(), m_twipPerPixel);
    ingresso.altezza = twips::DaPixel(height(), m_twipPerPixel);
    ingresso.twipPerPixel = m_twipPerPixel;
    // Default window flags carry no CustomizeWindowHint and count as having a close box.
    ingresso.controlBox = m_objForm->windowFlags().testFlag(Qt::WindowCloseButtonHint) ||
                          !m_objForm->windowFlags().testFlag(Qt::CustomizeWindowHint);
    ingresso.finestreCaricate = int(finestre::Caricate().size());
    ingresso.apertoDaComandoMenu = finestre::ApertoDaComandoMenu;
    ingresso.mostraTitoliScheda = m_MostraTitoliScheda;
    const disposizione::Risultato r = disposizione::Calcola(ingresso);
    // The flag applies only to the first layout after a menu command opened the window.
    finestre::ApertoDaComandoMenu = false;
    nLarghezzaImmagini = r.nLarghezzaImmagini;

    const int px = m_twipPerPixel;
    Sposta(m_picHelp, r.picHelp, px);
    Sposta(m_barHelp, r.barHelp, px);
    m_imgChiudi->setVisible(r.chiudiVisibile);
    m_imgMinimizza->setVisible(r.minimizzaVisibile);
    Sposta(m_imgChiudi, r.imgChiudi, px);
    Sposta(m_imgMinimizza, r.imgMinimizza, px);
    Sposta(m_barButton, r.barButton, px);
    Sposta(m_barTitle, r.barTitle, px);
    Sposta(m_etcTitolo, r.etcTitolo, px);
    Sposta(m_etcAttendere, r.etcAttendere, px);
    for (std::size_t i = 0; i < 3; ++i)
        Sposta(m_cmdButton[i], r.cmdButton[i], px);
    Sposta(m_lineButton, r.lineButton, px);
    // The title bar and images are raised so that the list and card frames placed below do not
    // cover them.
    m_barTitle->raise();
    m_imgChiudi->raise();
    m_imgMinimizza->raise();

    QTableView* elenco = m_objForm->findChild<QTableView*>(QStringLiteral("dbgElenco"));
    Sposta(elenco, r.areaSchede, px);
    // The card on show stays (a host shown only after its card was opened is laid out then).
    const QWidget* corrente = m_Visualizza == 2   ? Cornice("corInput", m_SchedaInput)
                              : m_Visualizza == 4 ? Cornice("corStampa", m_SchedaStampa)
                                                  : nullptr;
    const QList<QWidget*> cornici = CorniciSchede();
    const QSize ingombro = AreaSchede::Ingombro(cornici);
    // The card area is created at most once, and only when Serve says the frames need it at the
    // size the layout gives.
    if (!m_areaSchede &&
        AreaSchede::Serve(ingombro, {twips::InPixel(r.areaSchede.width(), px), twips::InPixel(r.areaSchede.height(), px)})) {
        m_areaSchede = new AreaSchede(m_objForm);
        // Stacking the new area under the list keeps the list in front when no card is on show.
        if (corrente)
            m_areaSchede->raise();
        else if (elenco)
            m_areaSchede->stackUnder(elenco);
    }
    if (m_areaSchede) {
        Sposta(m_areaSchede, r.areaSchede, px);
        m_areaSchede->ImpostaIngombro(ingombro);
    }
    // Every frame is placed on each pass, and every frame except the current one is hidden. Print
    // cards get a white background.
    for (QWidget* cornice : cornici) {
        if (m_areaSchede)
            m_areaSchede->Accogli(cornice);
        else
            Sposta(cornice, r.areaSchede, px);
        if (cornice != corrente)
            cornice->hide();
        if (cornice->objectName() == QLatin1String("corStampa")) {
            cornice->setAutoFillBackground(true);
            cornice->setPalette(QPalette(Qt::white));
        }
    }
    lDisposizioneInCorso = false;
}

void qoExplorerBar::AllineaMenu()
{
    // The panel is moved only when the page loaded and SinistraBrowser gives a left edge for the
    // page's body width.
    if (m_posizionePagina.percorso.isEmpty() || !m_pagina || !m_barHelp)
        return;
    if (const auto sinistra = disposizione::SinistraBrowser(m_pagina->bodyClientWidth()))
        m_barHelp->move(*sinistra, m_barHelp->y());
}

// --- Host events -----------------------------------------------------------------------------------

bool qoExplorerBar::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == m_imgChiudi || oggetto == m_imgMinimizza) {
        // Only a release on an enabled image acts. The close image presses Chiudi, so it takes the
        // same path as the button.
        if (evento->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(oggetto)->isEnabled()) {
            if (oggetto == m_imgChiudi)
                m_cmdButton[1]->click();
            else
                RiduciAIcona();
            return true;
        }
        return false;
    }
    // After Unload, host events pass through untouched.
    if (!m_objForm)
        return false;
    if (evento->type() == QEvent::ChildAdded) {
        // Controls the host adds later are watched as well.
        if (QObject* figlio = static_cast<QChildEvent*>(evento)->child(); figlio->isWidgetType())
            OsservaTasti(static_cast<QWidget*>(figlio));
        return false;
    }
    if (oggetto == m_objForm) {
        // The pick-list's local event loop ends when the host hides, which QueryUnload does
        // instead of closing it.
        if (evento->type() == QEvent::Hide && m_cicloRicerca) {
            m_cicloRicerca->quit(); // the pick-list was closed
        } else if (evento->type() == QEvent::Resize) {
            DisponiBarra();
        } else if (evento->type() == QEvent::Close && !m_inoltroChiusura) {
            return ChiusuraOspite(static_cast<QCloseEvent*>(evento));
        }
        return false;
    }
    if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease)
        return false;
    // The grid's own keys are handled first and, when used, do not reach the key preview.
    if (oggetto == objGrid && evento->type() == QEvent::KeyPress &&
        TastoGriglia(static_cast<QKeyEvent*>(evento)->key()))
        return true;
    return AnteprimaTasto(qobject_cast<QWidget*>(oggetto), static_cast<QKeyEvent*>(evento));
}

bool qoExplorerBar::ChiusuraOspite(QCloseEvent* chiusura)
{
    QPointer<qoExplorerBar> controllo(this);
    // The host prepares first (a window may enable OK here), then the control's rule decides.
    m_eventi.PrimaDellaChiusura(chiusura->spontaneous());
    // PrimaDellaChiusura may unload the host or destroy the control. Returning false then lets the
    // event go on.
    if (!controllo || !m_objForm)
        return false;
    if (!QueryUnload(chiusura->spontaneous())) {
        // Ignored and filtered, so the host never sees a close it must refuse.
        chiusura->ignore();
        return true;
    }
    // The host's own close handling first, then the control's unload.
    m_inoltroChiusura = true;
    // The event is sent again to the host. Returning true afterwards keeps the original delivery
    // from reaching the host a second time.
    QCoreApplication::sendEvent(m_objForm, chiusura);
    if (!controllo)
        return true;
    m_inoltroChiusura = false;
    if (chiusura->isAccepted())
        Unload();
    return true;
}

bool qoExplorerBar::AnteprimaTasto(QWidget* widget, QKeyEvent* tasto)
{
    // Key preview: the key of the focused control of the host's window, or of the host itself when
    // nothing in it has the focus, reaches the keyboard model once (a key its control leaves goes
    // on to the parents, which are watched too). In the task panel too, but for the keys its
    // controls work with: Enter runs a link or the search, Delete and Insert with a modifier edit
    // the search box.
    if (!widget || widget->window() != m_objForm->window())
        return false;
    QWidget* fuoco = QApplication::focusWidget();
    const bool fuocoNellaFinestra = fuoco && fuoco->window() == m_objForm->window();
    // With the focus in a text box of the host, only the event addressed to that box counts. The
    // same key passed on to its watched parents is rejected, so the key model sees it once.
    if (fuocoNellaFinestra ? widget != fuoco : widget != m_objForm)
        return false;
    if (m_picHelp->isAncestorOf(widget) &&
        (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter ||
         (qobject_cast<QLineEdit*>(widget) && TastoDellaCasella(tasto))))
        return false;
    // An auto-repeated release is skipped, so holding a key acts once on its release.
    if (tasto->type() == QEvent::KeyRelease)
        return !tasto->isAutoRepeat() && KeyUp(tasto->key(), tasto->modifiers());
    // Esc and a plain Enter reach KeyPress as their ASCII codes 27 and 13.
    if (tasto->key() == Qt::Key_Escape)
        return KeyPress(27);
    if ((tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) && tasto->modifiers() == Qt::NoModifier)
        return KeyPress(13);
    return false;
}

bool qoExplorerBar::TastoDellaCasella(const QKeyEvent* tasto)
{
    // A text box's editing keys are its own: Delete, and Insert with a modifier (Shift+Insert
    // pastes, Ctrl+Insert copies). The release of Insert follows its press, as the modifier may be
    // let go first.
    if (tasto->key() == Qt::Key_Delete)
        return true;
    if (tasto->key() != Qt::Key_Insert)
        return false;
    // The modifier is read at the press only. The release then reuses it, even if the modifier was
    // let go first.
    if (tasto->type() == QEvent::KeyPress && !tasto->isAutoRepeat())
        m_insertDellaCasella = (tasto->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
    return m_insertDellaCasella;
}

bool qoExplorerBar::QueryUnload(bool spontanea)
{
    if (lRicerca) {
        // The hide ends the pick-list's event loop through the host's Hide event, and the window
        // stays loaded.
        m_objForm->hide(); // the pick-list returns
        return false;
    }
    // The user cannot close the window while OK is disabled.
    if (spontanea && !m_cmdButton[0]->isEnabled())
        return false;
    // An input card open at a close by the user is concluded with the closing question, which
    // may keep the window. A close by code drops it.
    if (!spontanea || m_Visualizza != 2)
        return true;
    return ConcludiScheda(2, false, false);
}

void qoExplorerBar::Unload()
{
    // The host is kept in a local, because m_objForm is cleared below.
    QWidget* host = m_objForm;
    if (lPannelloAccesso)
        shell::servizi().PannelloAccesso(m_testoPannelloAccesso, false);
    if (lElenco) {
        if (objGrid)
            objGrid->setModel(nullptr);
        m_datElenco.Chiudi();
    }
    nIDApertura = 0;
    // Cleared early, so events arriving during the rest of the unload find the control already
    // detached.
    m_objForm = nullptr;
    objGrid = nullptr;
    for (const auto& dato : m_aDati)
        dato->RilasciaElenchi();
    m_aDati.clear();
    m_gestoriValidate.clear();

    const QList<QWidget*> caricate = finestre::Caricate();
    // The window below is enabled again and the previous owner restored only when no follow-on
    // command runs.
    if (cComandoDopoChiusura.isEmpty() && caricate.size() > 1) {
        if (QWidget* sotto = finestre::Precedente(host))
            sotto->setEnabled(true);
        if (QWindow* finestra = host->windowHandle(); finestra && host->isWindow())
            finestra->setTransientParent(nOwnerPrecedente);
    }
    if (!cComandoDopoChiusura.isEmpty()) {
        // The command may unload every window, this one included.
        const QPointer<QWidget> ospite(host);
        finestre::ApertoDaComandoMenu = true;
        // "Clienti_2" runs option "Clienti" with 2. A command without "_" runs with 0.
        const qsizetype sottolineato = cComandoDopoChiusura.indexOf(u'_');
        if (sottolineato >= 0)
            shell::servizi().EseguiOpzione(cComandoDopoChiusura.left(sottolineato),
                                           std::uint8_t(cComandoDopoChiusura.mid(sottolineato + 1).toInt()));
        else
            shell::servizi().EseguiOpzione(cComandoDopoChiusura, 0);
        if (ospite)
            finestre::Scarica(ospite);
        return; // a window destroyed meanwhile has left the list by itself
    }
    finestre::Scarica(host);
}

// --- Keyboard model -----------------------------------------------------------------------------

tastiera::Stato qoExplorerBar::StatoTastiera() const
{
    tastiera::Stato s;
    s.visualizza = m_Visualizza;
    // Input cards count only when the page has been read (not 255) and has at least one.
    s.schedeInput = nTotaleSchedeInput != 255 && nTotaleSchedeInput > 0;
    s.elenco = lElenco;
    s.mnuAggiungi = m_pagina && m_pagina->elementById(QStringLiteral("mnuAggiungi"));
    s.mnuElimina = m_pagina && m_pagina->elementById(QStringLiteral("mnuElimina"));
    // The strip's add and delete keys apply only while the card's rows frame corScheda is missing
    // or hidden, and the strip button is shown and enabled.
    if (m_cmdGrid && m_cmdGrid->isVisible() && m_SchedaInput != 255) {
        const QWidget* righe = Cornice("corScheda", m_SchedaInput);
        const bool righeNascoste = !righe || !righe->isVisible();
        s.strisciaAggiungi = righeNascoste && m_cmdGrid->cmdButton(0)->isVisible() && m_cmdGrid->cmdButton(0)->isEnabled();
        s.strisciaElimina = righeNascoste && m_cmdGrid->cmdButton(2)->isVisible() && m_cmdGrid->cmdButton(2)->isEnabled();
    }
    s.abilitato = Enabled();
    s.internaAttiva = nOperazioneInterna != 0;
    s.schedaInput = m_SchedaInput;
    s.totaleSchedeInput = s.schedeInput ? nTotaleSchedeInput : 0;
    if (m_SchedaInput != 255) {
        const QWidget* precedente = Cornice("corInput", m_SchedaInput - 1);
        const QWidget* successiva = Cornice("corInput", m_SchedaInput + 1);
        s.precedenteAbilitata = precedente && precedente->isEnabled();
        s.successivaAbilitata = successiva && successiva->isEnabled();
    }
    s.okAbilitato = m_cmdButton[0]->isEnabled();
    return s;
}

void qoExplorerBar::EseguiTasto(const tastiera::Esito& esito)
{
    if (!esito.titoloPagina.isEmpty() && m_pagina)
        m_pagina->setTitle(esito.titoloPagina);
    switch (esito.azione) {
    case tastiera::Azione::PremiOK:
        m_cmdButton[0]->click();
        break;
    case tastiera::Azione::NuovoRecord:
        NuovoRecord();
        break;
    case tastiera::Azione::EliminaRecord:
        EliminaRecord();
        break;
    case tastiera::Azione::RecordPrecedente:
        RecordPrecedente();
        break;
    case tastiera::Azione::RecordSuccessivo:
        RecordSuccessivo();
        break;
    case tastiera::Azione::SchedaPrecedente:
    case tastiera::Azione::SchedaSuccessiva: {
        QString titolo;
        // The card number moves by one in either direction, as a byte.
        VisualizzaSchedaInput(std::uint8_t(m_SchedaInput + (esito.azione == tastiera::Azione::SchedaSuccessiva ? 1 : -1)),
                              titolo);
        break;
    }
    case tastiera::Azione::StrisciaAggiungi:
        cmdGrid_Click(0);
        break;
    case tastiera::Azione::StrisciaElimina:
        cmdGrid_Click(2);
        break;
    case tastiera::Azione::ComandoPagina:
    case tastiera::Azione::Nessuna:
        break;
    }
}

bool qoExplorerBar::KeyUp(int nKeyCode, Qt::KeyboardModifiers modificatori)
{
    const tastiera::Esito esito = tastiera::KeyUp(StatoTastiera(), nKeyCode, modificatori.testFlag(Qt::ControlModifier));
    EseguiTasto(esito);
    bool ingoiato = esito.ingoiato;
    // After a new or delete record action, the strip keys are tried with a fresh state, since the
    // first action may have changed it.
    if (esito.azione == tastiera::Azione::NuovoRecord || esito.azione == tastiera::Azione::EliminaRecord) {
        const tastiera::Esito striscia = tastiera::KeyUpStriscia(StatoTastiera(), nKeyCode);
        EseguiTasto(striscia);
        ingoiato = ingoiato || striscia.ingoiato;
    }
    return ingoiato;
}

bool qoExplorerBar::KeyPress(int nKeyAscii)
{
    if (nKeyAscii == 27) {
        // DisabilitaTastoESC swallows a single Esc and then clears itself.
        if (DisabilitaTastoESC) {
            DisabilitaTastoESC = false;
            return true;
        }
        // Esc presses Chiudi while the control is enabled, or while an internal card is active
        // even if it is disabled.
        if (Enabled() || nOperazioneInterna != 0) {
            m_cmdButton[1]->click();
            return true;
        }
        return false;
    }
    // Enter on the list display chooses the row, as OK does.
    if (nKeyAscii == 13 && m_Visualizza == 3) {
        PremiOKElenco();
        return true;
    }
    return false;
}
