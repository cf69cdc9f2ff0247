/*
 * Builds the user-management dialog: a stacked widget with a page that switches accounts on and a
 * page that lists users beside their rights grid, picked by whether the component reports accounts
 * as enabled. The grid has one row per menu item that carries a rights check, and one checkable
 * cell per right that the item's code offers. mostraUtente copies a user's rights bytes into the
 * cells, and dirittiScelti copies them back. m_elenco mirrors the list rows and m_corrente holds
 * the user being edited, with id 0 for a new one; rileggi reloads both after each save or delete,
 * and every component call goes through tenta.
 */
#include "platform/accounts/dialogo_gestione.h"

#include "platform/desktop/schermo.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace utenti {

namespace {

// Columns 0 to 2 hold caption, key and code; right d sits in column 3 + d, in the order of
// kBitDiritti.
constexpr int kColonnaPrimoDiritto = 3;

QPushButton* pulsante(const QString& nome, const QString& testo)
{
    auto* pulsante = new QPushButton(testo);
    pulsante->setObjectName(nome);
    // In a QDialog a focused push button would otherwise become the default and answer Enter; here
    // Enter in the fields is connected to attiva or salva explicitly.
    pulsante->setAutoDefault(false);
    return pulsante;
}

QTableWidgetItem* cellaDiTesto(const QString& testo)
{
    auto* cella = new QTableWidgetItem(testo);
    // Enabled only, so the cell is neither selectable nor editable; rights cells are made
    // checkable afterwards when the item offers that right.
    cella->setFlags(Qt::ItemIsEnabled);
    return cella;
}

} // namespace

DialogoGestione::DialogoGestione(QOUserAccounts& conti, QWidget* proprietario)
    : Finestra(conti, "Account utenti", proprietario),
      m_voci(conti.UsaMenu() ? VociConDiritti(conti.Menu()) : QList<VoceMenu>{}),
      m_pagine(new QStackedWidget),
      m_amministratore(campo("txtAmministratore", false)),
      m_passwordAmministratore(campo("txtPasswordAmministratore", true)),
      m_confermaAmministratore(campo("txtConfermaAmministratore", true)),
      m_utenti(new QListWidget),
      m_nome(campo("txtNome", false)),
      m_password(campo("txtPassword", true)),
      m_conferma(campo("txtConfermaPassword", true)),
      m_eAmministratore(new QCheckBox("Amministratore")),
      m_diritti(tabellaDiritti())
{
    // Page 0 is the switched-off page and page 1 the user list; the index chosen below depends on
    // this order.
    m_pagine->addWidget(paginaSpenti());
    m_pagine->addWidget(paginaAccesi());
    auto* chiudi = pulsante("cmdChiudi", "Chiudi");
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pagine);
    layout->addWidget(m_messaggio);
    layout->addWidget(chiudi, 0, Qt::AlignRight);
    if (conti.Abilitato()) {
        m_pagine->setCurrentIndex(1);
        // Fills the list and selects the user whose id the component reports.
        tenta([&] { rileggi(conti.IdUtente()); });
    }
    // The dialog opens as large as the whole rights grid asks, within the room its screen leaves:
    // a small screen still shows as many commands as fit, not a fraction of the screen.
    schermo::Adatta(*this, sizeHint(), schermo::Misura::Variabile);
}

QWidget* DialogoGestione::paginaSpenti()
{
    auto* pagina = new QWidget;
    auto* spiegazione = new QLabel("Gli account utenti non sono attivi: il programma non chiede chi lo usa e "
                                   "consente ogni operazione. Per attivarli indicare l'amministratore; alla "
                                   "prima attivazione viene creato con questa password.");
    spiegazione->setWordWrap(true);
    m_amministratore->setMaxLength(kLunghezzaNome);
    auto* modulo = new QFormLayout(pagina);
    modulo->addRow(spiegazione);
    modulo->addRow("Amministratore", m_amministratore);
    modulo->addRow("Password", m_passwordAmministratore);
    modulo->addRow("Conferma password", m_confermaAmministratore);
    auto* attiva = pulsante("cmdAttiva", "Attiva account utenti");
    connect(attiva, &QPushButton::clicked, this, &DialogoGestione::attiva);
    // Enter in a field of the page does what the page is for, as OK does in the other windows.
    for (QLineEdit* campo : {m_amministratore, m_passwordAmministratore, m_confermaAmministratore})
        connect(campo, &QLineEdit::returnPressed, this, &DialogoGestione::attiva);
    modulo->addRow(attiva);
    return pagina;
}

QWidget* DialogoGestione::paginaAccesi()
{
    m_utenti->setObjectName("lstUtenti");
    connect(m_utenti, &QListWidget::currentRowChanged, this, [this](int riga) {
        // Row -1 comes from Nuovo clearing the selection; the form is then filled by Nuovo itself.
        if (riga < 0)
            return;
        mostraUtente(m_elenco[riga]);
    });
    auto* nuovo = pulsante("cmdNuovo", "Nuovo");
    connect(nuovo, &QPushButton::clicked, this, [this] {
        m_utenti->setCurrentRow(-1);
        // Id 0 marks an unsaved user, which elimina ignores; every rights bit starts set.
        mostraUtente(Utente{0, {}, {}, false, TuttiIDiritti(), 0, {}});
        m_nome->setFocus();
    });
    auto* elimina = pulsante("cmdElimina", "Elimina");
    connect(elimina, &QPushButton::clicked, this, &DialogoGestione::elimina);
    auto* salva = pulsante("cmdSalva", "Salva");
    connect(salva, &QPushButton::clicked, this, &DialogoGestione::salva);
    for (QLineEdit* campo : {m_nome, m_password, m_conferma})
        connect(campo, &QLineEdit::returnPressed, this, &DialogoGestione::salva);
    auto* disattiva = pulsante("cmdDisattiva", "Disattiva account utenti");
    connect(disattiva, &QPushButton::clicked, this, &DialogoGestione::disattiva);
    m_eAmministratore->setObjectName("chkAmministratore");
    // Checking the administrator flag only greys the grid; its cells keep their states and
    // dirittiScelti still reads them.
    connect(m_eAmministratore, &QCheckBox::toggled, m_diritti, &QWidget::setDisabled);
    m_nome->setMaxLength(kLunghezzaNome);
    m_password->setPlaceholderText("vuota: la password non cambia");

    auto* elenco = new QVBoxLayout;
    elenco->addWidget(m_utenti);
    elenco->addWidget(nuovo);
    elenco->addWidget(elimina);
    elenco->addStretch();
    auto* scheda = new QFormLayout;
    scheda->addRow("Nome utente", m_nome);
    scheda->addRow("Password", m_password);
    scheda->addRow("Conferma password", m_conferma);
    scheda->addRow(m_eAmministratore);
    scheda->addRow(m_diritti);
    scheda->addRow(salva);
    // The users take a narrow column, the rights grid the room its columns need; switching the
    // accounts off, which concerns every user, lies below both.
    auto* colonne = new QHBoxLayout;
    colonne->addLayout(elenco, 1);
    colonne->addLayout(scheda, 5);
    auto* pagina = new QWidget;
    auto* layout = new QVBoxLayout(pagina);
    layout->addLayout(colonne);
    layout->addWidget(disattiva, 0, Qt::AlignLeft);
    return pagina;
}

QTableWidget* DialogoGestione::tabellaDiritti()
{
    // One row per item, and 3 + 5 = 8 columns.
    auto* tabella = new QTableWidget(int(m_voci.size()), kColonnaPrimoDiritto + int(kNomiDiritti.size()));
    tabella->setObjectName("grdDiritti");
    QStringList intestazioni{"Voce", "Tasto", "Codice"};
    for (const char* nome : kNomiDiritti)
        intestazioni << nome;
    tabella->setHorizontalHeaderLabels(intestazioni);
    tabella->verticalHeader()->hide();
    // Every column fits the grid's width, so that a command's name stays beside its rights on a
    // small screen: the other columns as wide as their texts, the name what they leave, cut short
    // with its whole text as tip.
    QHeaderView* testata = tabella->horizontalHeader();
    testata->setSectionResizeMode(QHeaderView::ResizeToContents);
    testata->setSectionResizeMode(0, QHeaderView::Stretch);
    tabella->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabella->setTextElideMode(Qt::ElideRight);
    tabella->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    for (int riga = 0; riga < m_voci.size(); ++riga) {
        const VoceMenu& voce = m_voci[riga];
        QTableWidgetItem* nome = cellaDiTesto(QString(voce.titolo).remove('&'));
        nome->setToolTip(nome->text());
        tabella->setItem(riga, 0, nome);
        tabella->setItem(riga, 1, cellaDiTesto(voce.chiave));
        // The code shown as eight digits with leading zeros, e.g. 7 becomes 00000007.
        tabella->setItem(riga, 2, cellaDiTesto(QString::number(voce.codice).rightJustified(8, '0')));
        // Only rights whose digit is 1 get a checkbox; the other cells stay plain, and
        // mostraUtente and dirittiScelti skip them by testing ItemIsUserCheckable.
        const auto previsti = DirittiPrevisti(voce.codice);
        for (std::size_t d = 0; d < previsti.size(); ++d) {
            auto* cella = cellaDiTesto({});
            if (previsti[d])
                cella->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            tabella->setItem(riga, kColonnaPrimoDiritto + int(d), cella);
        }
    }
    tabella->setVisible(!m_voci.isEmpty());
    return tabella;
}

void DialogoGestione::attiva()
{
    if (m_passwordAmministratore->text() != m_confermaAmministratore->text())
        mostraMessaggio("Le due password non coincidono.");
    else if (tenta([&] { m_conti.AttivaAccount(m_amministratore->text(), m_passwordAmministratore->text()); }))
        accept();
}

void DialogoGestione::disattiva()
{
    // The && runs tenta only after a Yes.
    if (chiede("Disattivare gli account utenti? Chiunque userà il programma con tutti i diritti.") &&
        tenta([&] { m_conti.DisattivaAccount(); }))
        accept();
}

void DialogoGestione::rileggi(int idDaSelezionare)
{
    m_elenco = m_conti.ElencoUtenti();
    // Blocks currentRowChanged while the list is rebuilt, so clearing and adding rows does not
    // call mostraUtente with rows of a half-built list; the wanted user is shown directly below.
    const QSignalBlocker blocco(m_utenti);
    m_utenti->clear();
    for (const Utente& utente : m_elenco) {
        auto* riga = new QListWidgetItem(utente.nome, m_utenti);
        riga->setData(Qt::UserRole, utente.id);
        // When no row carries the id, nothing is selected and the form is left as it was.
        if (utente.id == idDaSelezionare) {
            m_utenti->setCurrentItem(riga);
            mostraUtente(utente);
        }
    }
}

void DialogoGestione::mostraUtente(const Utente& utente)
{
    m_corrente = utente;
    m_nome->setText(utente.nome);
    m_password->clear();
    m_conferma->clear();
    m_eAmministratore->setChecked(utente.amministratore);
    for (int riga = 0; riga < m_voci.size(); ++riga) {
        // The byte comes from the code's last three digits, e.g. 11110007 selects position 7.
        const int posizione = PosizioneVoce(m_voci[riga].codice);
        for (std::size_t d = 0; d < kBitDiritti.size(); ++d) {
            QTableWidgetItem* cella = m_diritti->item(riga, kColonnaPrimoDiritto + int(d));
            if (cella->flags() & Qt::ItemIsUserCheckable)
                cella->setCheckState(Consentito(utente.diritti, posizione, kBitDiritti[d]) ? Qt::Checked
                                                                                            : Qt::Unchecked);
        }
    }
    mostraMessaggio({});
}

QByteArray DialogoGestione::dirittiScelti() const
{
    // Starts from the stored bytes padded to 254, so positions without a row in the grid and the
    // three low bits keep their stored values.
    QByteArray diritti = CompletaDiritti(m_corrente.diritti);
    for (int riga = 0; riga < m_voci.size(); ++riga) {
        const int posizione = PosizioneVoce(m_voci[riga].codice);
        for (std::size_t d = 0; d < kBitDiritti.size(); ++d) {
            const QTableWidgetItem* cella = m_diritti->item(riga, kColonnaPrimoDiritto + int(d));
            if (cella->flags() & Qt::ItemIsUserCheckable)
                ImpostaConsentito(diritti, posizione, kBitDiritti[d], cella->checkState() == Qt::Checked);
        }
    }
    return diritti;
}

void DialogoGestione::salva()
{
    if (m_password->text() != m_conferma->text()) {
        mostraMessaggio("Le due password non coincidono.");
        return;
    }
    // Copying m_corrente keeps the id and the other fields the form does not edit; only name, flag
    // and rights are replaced.
    Utente utente = m_corrente;
    utente.nome = m_nome->text();
    utente.amministratore = m_eAmministratore->isChecked();
    utente.diritti = dirittiScelti();
    tenta([&] {
        // The password goes separately, and the placeholder says an empty one leaves it unchanged;
        // rileggi then reselects the saved user and clears both password fields.
        const int id = m_conti.SalvaUtente(utente, m_password->text());
        rileggi(id);
    });
}

void DialogoGestione::elimina()
{
    // Id 0 is the unsaved new user, so there is nothing to delete.
    if (m_corrente.id != 0 && chiede("Eliminare l'utente " + m_corrente.nome + "?"))
        tenta([&] {
            m_conti.EliminaUtente(m_corrente.id);
            // After the deletion the list reloads with the logged-in user selected.
            rileggi(m_conti.IdUtente());
        });
}

bool DialogoGestione::chiede(const QString& domanda)
{
    // No is the default button, so Enter declines.
    return QMessageBox::question(this, windowTitle(), domanda, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace utenti
