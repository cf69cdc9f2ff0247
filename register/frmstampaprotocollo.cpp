/*
 * Builds a fixed-size dialog that chooses which register entries to print, then prints them.
 * CreaControlli lays out the controls from the kElementi table in twips and wires the tick
 * handlers. Those handlers keep the date range and number range apart, keep the direction boxes
 * exclusive, and enable the boxes that belong to each option. InizializzaInput binds the card's 14
 * fields to these controls and gives the code boxes a lookup list and a description label. On
 * confirmation, Opzioni gathers the ticks and codes and SelezioneStampa turns them into a query
 * with parameters. The rows are then read, a password may be asked for reserved entries, and
 * StampaRegistro prints.
 */
#include "register/frmstampaprotocollo.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/tabelle.h"
#include "framework/controlli.h"
#include "framework/finestrafissa.h"
#include "framework/twips.h"
#include "platform/db/recordset.h"
#include "platform/desktop/schermo.h"
#include "register/frmprotocollo.h"
#include "register/selezionestampa.h"
#include "register/stamparegistro.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

#include <exception>
#include <stdexcept>
#include <optional>

namespace {

// Used both as the window title and as the title of every message this dialog shows.
const QString kTitolo = QStringLiteral("Stampa Protocollo");
const QString kDb = QStringLiteral("dbProtocollo");

// What a control of the card is.
enum class Tipo { Riquadro, Opzione, Scelta, Casella, Didascalia, Descrizione };

// A control of the card: name and index in its array (-1: none), kind, place and size in twips,
// caption.
struct Elemento
{
    const char* nome;
    // Several controls share the name etcLabel, and the index is what tells them apart. A value of
    // -1 means the control is not part of an array.
    int indice;
    Tipo tipo;
    int x, y, larghezza, altezza;
    const char* testo;
};

// The first rectangle starts below the card's title and is as much shorter, its row centred in it;
// the rest keeps its place.
constexpr int kPrimaRiga = controlli::kSottoIlTitolo;

// The rectangles first, so that what they group lies above them.
constexpr Elemento kElementi[] = {
    {"Shape1", -1, Tipo::Riquadro, 240, kPrimaRiga + 120, 6120, 870 - kPrimaRiga, ""},
    {"Shape2", -1, Tipo::Riquadro, 240, 1170, 6120, 1140, ""},
    {"Shape3", -1, Tipo::Riquadro, 240, 2580, 6120, 750, ""},
    {"Shape4", -1, Tipo::Riquadro, 240, 3600, 6120, 720, ""},
    {"chkData", -1, Tipo::Opzione, 420, kPrimaRiga, 3075, 255, "Intervallo Date di Protocollo"},
    {"etcLabel", 8, Tipo::Didascalia, 420, kPrimaRiga + 315, 855, 255, "Dalla data"},
    {"txtDataDal", -1, Tipo::Casella, 1440, kPrimaRiga + 285, 1545, 390, ""},
    {"etcLabel", 7, Tipo::Didascalia, 3180, kPrimaRiga + 345, 855, 255, "Alla data"},
    {"txtDataAl", -1, Tipo::Casella, 4170, kPrimaRiga + 285, 1545, 390, ""},
    {"chkNumero", -1, Tipo::Opzione, 420, 1050, 3315, 255, "Intervallo Numeri di Protocollo"},
    {"etcLabel", 3, Tipo::Didascalia, 360, 1530, 855, 255, "Dal nr."},
    {"txtDal", -1, Tipo::Casella, 1320, 1410, 855, 390, ""},
    {"etcLabel", 0, Tipo::Descrizione, 2280, 1410, 3705, 285, ""},
    {"etcLabel", 5, Tipo::Didascalia, 360, 1950, 855, 255, "Al nr."},
    {"txtAl", -1, Tipo::Casella, 1320, 1830, 855, 390, ""},
    {"etcLabel", 4, Tipo::Descrizione, 2280, 1830, 3705, 285, ""},
    {"chkNome", -1, Tipo::Opzione, 390, 2460, 3465, 255, "Seleziona Mittente/Destinatario"},
    {"txtNome", -1, Tipo::Casella, 450, 2820, 855, 390, ""},
    {"etcLabel", 1, Tipo::Descrizione, 1410, 2820, 4545, 405, ""},
    {"chkcategoria", -1, Tipo::Opzione, 420, 3480, 2235, 255, "Seleziona Categoria"},
    {"txtCategoria", -1, Tipo::Casella, 480, 3810, 855, 390, ""},
    {"etcLabel", 6, Tipo::Descrizione, 1440, 3810, 4545, 405, ""},
    {"etcLabel", 47, Tipo::Didascalia, 210, 4350, 975, 255, "Seleziona"},
    {"chkTutti", -1, Tipo::Scelta, 360, 4650, 2100, 255, "Tutti i protocolli"},
    {"chkEntrata", -1, Tipo::Scelta, 2520, 4650, 2055, 255, "Solo in entrata"},
    {"chkUscita", -1, Tipo::Scelta, 4620, 4650, 1755, 255, "Solo in uscita"},
    {"chkNote", -1, Tipo::Scelta, 510, 5040, 5640, 345, "Inserisci  Categoria e Note (stampa in orizzontale)"},
};

// Builds a font from a family name, a size in points and an optional bold weight.
QFont Carattere(const QString& nome, double punti, bool grassetto = false)
{
    QFont carattere(nome);
    carattere.setPointSizeF(punti);
    carattere.setBold(grassetto);
    return carattere;
}

QWidget* CreaElemento(const Elemento& e, QWidget* scheda)
{
    const QString testo = QString::fromUtf8(e.testo);
    QWidget* controllo = nullptr;
    switch (e.tipo) {
    case Tipo::Riquadro: {
        auto* riquadro = new QFrame(scheda);
        riquadro->setFrameShape(QFrame::Box);
        controllo = riquadro;
        break;
    }
    case Tipo::Opzione:
    case Tipo::Scelta: {
        auto* spunta = new QCheckBox(testo, scheda);
        // Option boxes that head a frame use bold Tahoma, while the choices below them use plain
        // Arial.
        spunta->setFont(e.tipo == Tipo::Opzione ? Carattere(QStringLiteral("Tahoma"), 9.75, true)
                                                : Carattere(QStringLiteral("Arial"), 12));
        // An option's box sits on the edge of its frame: opaque, so the edge does not cross its text.
        spunta->setAutoFillBackground(e.tipo == Tipo::Opzione);
        controllo = spunta;
        break;
    }
    case Tipo::Casella: {
        auto* casella = new QLineEdit(scheda);
        casella->setFont(Carattere(QStringLiteral("Arial"), 12));
        // Every text box starts disabled. Abilita enables it when its option is ticked.
        casella->setEnabled(false);
        controllo = casella;
        break;
    }
    case Tipo::Didascalia: {
        auto* etichetta = new QLabel(testo, scheda);
        etichetta->setFont(Carattere(QStringLiteral("Tahoma"), 9.75));
        etichetta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        controllo = etichetta;
        break;
    }
    case Tipo::Descrizione: {
        auto* etichetta = new QLabel(scheda);
        etichetta->setFont(Carattere(QStringLiteral("Arial"), 12));
        // The white background sets the decoded description apart from the grey card.
        etichetta->setAutoFillBackground(true);
        QPalette tavolozza = etichetta->palette();
        tavolozza.setColor(QPalette::Window, Qt::white);
        etichetta->setPalette(tavolozza);
        controllo = etichetta;
        break;
    }
    }
    // The index goes on as a property, because members of one array share the same object name.
    controllo->setObjectName(QString::fromLatin1(e.nome));
    if (e.indice >= 0)
        controllo->setProperty("index", e.indice);
    // One pixel ratio is read for each control and applied to all four of its measures.
    const int tpp = twips::PerPixel();
    controllo->setGeometry(twips::InPixel(e.x, tpp), twips::InPixel(e.y, tpp), twips::InPixel(e.larghezza, tpp),
                           twips::InPixel(e.altezza, tpp));
    return controllo;
}

// A code of the card as a whole number; none when the box is empty (a value that is not a whole
// number never gets here: the field's own check refuses it).
std::optional<qint64> Numero(const DatoScheda& dato)
{
    // Leading and trailing spaces are ignored. For example, " 12 " gives 12 and an empty box gives
    // no value.
    bool ok = false;
    const qint64 numero = dato.Valore().toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(numero) : std::nullopt;
}

QDate Data(const DatoScheda& dato)
{
    // Anything not in the dd/MM/yyyy form, including an empty box, gives an invalid date.
    return QDate::fromString(dato.Valore().toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QVariant Sessione(const QString& chiave)
{
    // Reads the same session values as the entry card. An absent key gives an invalid QVariant.
    const auto& dati = mDittaInLinea::colDatiGlobali();
    return dati.Contiene(chiave) ? dati.Item(chiave) : QVariant();
}

// The two boxes of a range follow their option; a tick puts the focus in the first.
void Abilita(bool spuntata, QLineEdit* primo, QLineEdit* secondo = nullptr)
{
    // Unticking disables the boxes but does not clear their text. Opzioni still reads that text,
    // and the option flags decide whether it applies.
    primo->setEnabled(spuntata);
    if (secondo)
        secondo->setEnabled(spuntata);
    if (spuntata)
        primo->setFocus();
}

// A ticked box unticks the others of its group.
void Escludi(bool spuntata, std::initializer_list<QCheckBox*> altre)
{
    // Unticking does nothing. Unticking the others fires their own handlers, which then see an
    // unticked box and stop, so the cascade goes one level deep.
    if (!spuntata)
        return;
    for (QCheckBox* altra : altre)
        altra->setChecked(false);
}

} // namespace

frmStampaProtocollo* frmStampaProtocollo::Crea()
{
    // The dialog is created without a parent.
    return new frmStampaProtocollo;
}

frmStampaProtocollo::frmStampaProtocollo()
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmStampaProtocollo"));
    setWindowTitle(kTitolo);
    const int tpp = twips::PerPixel();
    // The window is fixed at 10275 by 7275 twips, converted with the current pixel ratio.
    finestre::DimensioneFissa(*this, QSize(twips::InPixel(10275, tpp), twips::InPixel(7275, tpp)));
    // The controls are built before the explorer bar is created on this window.
    CreaControlli();
    qoExplorerBar1 = new qoExplorerBar(this, *this);
    // The window is centred when it appears.
    schermo::CentraAllaComparsa(*this);
}

void frmStampaProtocollo::CreaControlli()
{
    const int tpp = twips::PerPixel();
    // The whole card lives in one borderless grey group box, which starts hidden.
    auto* scheda = new QGroupBox(QStringLiteral("Stampa protocollo"), this);
    scheda->setObjectName(QStringLiteral("corInput"));
    scheda->setProperty("index", 0);
    controlli::TogliBordo(scheda);
    scheda->setAutoFillBackground(true);
    QPalette sfondo = scheda->palette();
    sfondo.setColor(QPalette::Window, QColor(224, 224, 224));
    scheda->setPalette(sfondo);
    scheda->setGeometry(twips::InPixel(3535, tpp), twips::InPixel(1090, tpp), twips::InPixel(6605, tpp),
                        twips::InPixel(5390, tpp));
    scheda->hide();

    // Controls are filed by name, or by name and index for arrays. For example, "chkData" for the
    // date option and "etcLabel(8)" for a label.
    QHash<QString, QWidget*> creati;
    for (const Elemento& e : kElementi) {
        QWidget* controllo = CreaElemento(e, scheda);
        creati.insert(e.indice < 0 ? QString::fromLatin1(e.nome) : QStringLiteral("%1(%2)").arg(QLatin1String(e.nome)).arg(e.indice),
                      controllo);
    }
    // Each lookup returns null if the name is missing or the control is of another type.
    const auto spunta = [&](const char* nome) { return qobject_cast<QCheckBox*>(creati.value(QLatin1String(nome))); };
    const auto casella = [&](const char* nome) { return qobject_cast<QLineEdit*>(creati.value(QLatin1String(nome))); };
    const auto etichetta = [&](const char* nome) { return qobject_cast<QLabel*>(creati.value(QLatin1String(nome))); };
    chkData = spunta("chkData");
    chkNumero = spunta("chkNumero");
    chkNome = spunta("chkNome");
    chkcategoria = spunta("chkcategoria");
    chkTutti = spunta("chkTutti");
    chkEntrata = spunta("chkEntrata");
    chkUscita = spunta("chkUscita");
    chkNote = spunta("chkNote");
    txtDataDal = casella("txtDataDal");
    txtDataAl = casella("txtDataAl");
    txtDal = casella("txtDal");
    txtAl = casella("txtAl");
    txtNome = casella("txtNome");
    txtCategoria = casella("txtCategoria");
    // These four are the description labels next to txtDal, txtAl, txtNome and txtCategoria, and
    // InizializzaInput passes them as those fields' labels.
    etcLabel0 = etichetta("etcLabel(0)");
    etcLabel4 = etichetta("etcLabel(4)");
    etcLabel1 = etichetta("etcLabel(1)");
    etcLabel6 = etichetta("etcLabel(6)");
    txtDataDal->setAlignment(Qt::AlignCenter);
    txtDataAl->setAlignment(Qt::AlignCenter);
    controlli::ImpostaTag(chkData, QStringLiteral("*"));

    // On every change of value, also when another handler sets the box.
    const std::pair<QCheckBox*, void (frmStampaProtocollo::*)()> gestori[] = {
        {chkData, &frmStampaProtocollo::chkData_Click},       {chkNumero, &frmStampaProtocollo::chkNumero_Click},
        {chkNome, &frmStampaProtocollo::chkNome_Click},       {chkcategoria, &frmStampaProtocollo::chkcategoria_Click},
        {chkTutti, &frmStampaProtocollo::chkTutti_Click},     {chkEntrata, &frmStampaProtocollo::chkEntrata_Click},
        {chkUscita, &frmStampaProtocollo::chkUscita_Click},
    };
    // Connected to toggled rather than clicked, so Escludi unticking a box also runs that box's
    // handler.
    for (const auto& [opzione, gestore] : gestori)
        connect(opzione, &QCheckBox::toggled, this, gestore);
}

void frmStampaProtocollo::chkData_Click()
{
    // Ticking the date range unticks the number range, and chkNumero_Click does the reverse, so at
    // most one range is ticked.
    Escludi(chkData->isChecked(), {chkNumero});
    Abilita(chkData->isChecked(), txtDataDal, txtDataAl);
}

void frmStampaProtocollo::chkNumero_Click()
{
    Escludi(chkNumero->isChecked(), {chkData});
    Abilita(chkNumero->isChecked(), txtDal, txtAl);
}

void frmStampaProtocollo::chkNome_Click()
{
    // The name and category options only enable their own box, with no exclusion.
    Abilita(chkNome->isChecked(), txtNome);
}

void frmStampaProtocollo::chkcategoria_Click()
{
    Abilita(chkcategoria->isChecked(), txtCategoria);
}

void frmStampaProtocollo::chkTutti_Click()
{
    // Tutti, Entrata and Uscita exclude each other on ticking, but unticking leaves all three
    // clear.
    Escludi(chkTutti->isChecked(), {chkEntrata, chkUscita});
}

void frmStampaProtocollo::chkEntrata_Click()
{
    Escludi(chkEntrata->isChecked(), {chkTutti, chkUscita});
}

void frmStampaProtocollo::chkUscita_Click()
{
    Escludi(chkUscita->isChecked(), {chkEntrata, chkTutti});
}

void frmStampaProtocollo::InizializzaForm(QString& cDatabase, std::uint8_t& nInput)
{
    // An empty database name and 14 fields, which matches the size of the campi table.
    cDatabase.clear();
    nInput = 14;
}

void frmStampaProtocollo::InizializzaInput(DatiScheda& aDati)
{
    qoExplorerBar1->ContinuaSuConferma = true;
    const struct
    {
        QWidget* controllo;
        const char* titolo;
        // A check box keeps the type the field already has.
        int tipo; // -1: a check box
        int lunghezza;
        const char* elenco;
        QLabel* descrizione;
        const char* sql;
        const char* colonna;
    } campi[14] = {
        {chkData, "Seleziona data Protocollo", -1, 0, nullptr, nullptr, nullptr, nullptr},
        {txtDataDal, "Dalla data", DatoScheda::kData, 0, nullptr, nullptr, nullptr, nullptr},
        {txtDataAl, "Alla data", DatoScheda::kData, 0, nullptr, nullptr, nullptr, nullptr},
        {chkNumero, "Seleziona Protocollo", -1, 0, nullptr, nullptr, nullptr, nullptr},
        {txtDal, "Dal protocollo", DatoScheda::kCodiceNumerico, 12, "ElencoProtocolliF4", etcLabel0,
         "SELECT Data FROM Protocollo WHERE Numero=@VALORE", "Data"},
        {txtAl, "Al protocollo", DatoScheda::kCodiceNumerico, 12, "ElencoProtocolliF4", etcLabel4,
         "SELECT Data FROM Protocollo WHERE Numero=@VALORE", "Data"},
        {chkNome, "Seleziona Mittente/Destinatario", -1, 0, nullptr, nullptr, nullptr, nullptr},
        {txtNome, "Nominativo", DatoScheda::kCodiceNumerico, 0, "ElencoIndirizzi", etcLabel1,
         "SELECT DescrizioneUtente FROM Indirizzi WHERE ID=@VALORE", "DescrizioneUtente"},
        {chkcategoria, "Seleziona Categoria", -1, 0, nullptr, nullptr, nullptr, nullptr},
        {txtCategoria, "Categoria", DatoScheda::kCodiceNumerico, 0, "ElencoClassificazioni", etcLabel6,
         "SELECT Descrizione FROM Classificazioni WHERE id= @VALORE", "Descrizione"},
        {chkNote, "", -1, 0, nullptr, nullptr, nullptr, nullptr},
        {chkTutti, "", -1, 0, nullptr, nullptr, nullptr, nullptr},
        {chkEntrata, "", -1, 0, nullptr, nullptr, nullptr, nullptr},
        {chkUscita, "", -1, 0, nullptr, nullptr, nullptr, nullptr},
    };
    // Field n takes row n of the table, so the two must stay in step.
    for (std::uint8_t n = 0; n < 14; ++n) {
        DatoScheda& dato = *aDati[n];
        dato.setControllo(campi[n].controllo);
        dato.Descrizione = QString::fromUtf8(campi[n].titolo);
        if (campi[n].tipo >= 0)
            dato.Tipo = campi[n].tipo;
        if (campi[n].lunghezza > 0)
            dato.setLunghezza(campi[n].lunghezza);
        // Check boxes and dates stop here with a control, title and type only. Code boxes go on to
        // get a lookup list.
        if (!campi[n].elenco)
            continue;
        // The list name, the box and the description label are handed over together, so a choice
        // from the list fills the code and its description.
        dato.ImpostaRicerca(nullptr, QString::fromLatin1(campi[n].elenco), campi[n].controllo, campi[n].descrizione);
        dato.ParametriDecodifica({QStringLiteral("VerificaCodice"), kDb, QString::fromUtf8(campi[n].sql),
                                  QVariant::fromValue<QObject*>(campi[n].descrizione),
                                  QString::fromLatin1(campi[n].colonna)});
        // Leaving the box checks it (its Valido flag follows).
        qoExplorerBar1->ImpostaValidate(n);
    }
}

void frmStampaProtocollo::SchedaModificata(DatiScheda& /*aDati*/, bool& lModificata)
{
    // The card never reports changes, so leaving it raises no question about unsaved edits.
    lModificata = false;
}

void frmStampaProtocollo::SchedaVisualizza(DatiScheda& /*aDati*/, std::int32_t& /*nTipo*/, std::uint8_t& /*nScheda*/)
{
    // Each display starts from all directions with no notes. Ticking Tutti also unticks Entrata
    // and Uscita through its handler.
    chkTutti->setChecked(true);
    chkNote->setChecked(false);
}

void frmStampaProtocollo::SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo)
{
    // The range is checked only on full confirmation, and only while the date range is ticked.
    if (nControllo != 255 || !chkData->isChecked())
        return;
    const QDate dal = Data(*aDati[1]);
    const QDate al = Data(*aDati[2]);
    // If either date is missing or invalid, the check is skipped, and equal dates pass. For
    // example, from 10/05 to 09/05 is refused.
    if (dal.isValid() && al.isValid() && al < dal) {
        qoSistema::Messaggio(QStringLiteral("La data inizio non può essere superiore alla data fine!"), 16, kTitolo);
        Annulla = true;
        txtDataDal->setFocus();
    }
}

registro::OpzioniStampa frmStampaProtocollo::Opzioni() const
{
    using registro::OpzioniStampa;
    // The field values are read straight from the explorer bar's data, by the indexes fixed in
    // InizializzaInput.
    DatiScheda& aDati = qoExplorerBar1->aDatis();
    OpzioniStampa opzioni;
    opzioni.lData = chkData->isChecked();
    opzioni.dataDal = Data(*aDati[1]);
    opzioni.dataAl = Data(*aDati[2]);
    opzioni.lNumero = chkNumero->isChecked();
    // Codes are read even when their option is unticked, and the l flags decide which ones apply.
    opzioni.numeroDal = Numero(*aDati[4]);
    opzioni.numeroAl = Numero(*aDati[5]);
    opzioni.lNome = chkNome->isChecked();
    opzioni.idIndirizzo = Numero(*aDati[7]);
    opzioni.lCategoria = chkcategoria->isChecked();
    opzioni.idClassificazione = Numero(*aDati[9]);
    // Entrata wins over Uscita, and Tutti results when neither is ticked, including when all three
    // boxes are clear.
    opzioni.verso = chkEntrata->isChecked()  ? OpzioniStampa::Verso::Entrata
                    : chkUscita->isChecked() ? OpzioniStampa::Verso::Uscita
                                             : OpzioniStampa::Verso::Tutti;
    return opzioni;
}

void frmStampaProtocollo::SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/)
{
    // Only std::exception is caught and shown with its text. Anything else passes on to the
    // caller.
    try {
        StampaSelezione();
    } catch (const std::exception& errore) {
        qoSistema::Messaggio(QStringLiteral("Impossibile completare la stampa:\r\n") + QString::fromUtf8(errore.what()),
                             16, kTitolo);
    }
}

void frmStampaProtocollo::StampaSelezione()
{
    // The selection carries both the query text and the values bound to it.
    const registro::Selezione selezione = registro::SelezioneStampa(Opzioni());
    qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabProtocollo"));
    // A failed read is raised as an exception, which SchedaConferma turns into the error message.
    if (!qoGestioneTabelle::ApriTabella(kDb, selezione.sql, tabella.alias(), false, selezione.parametri))
        throw std::runtime_error("protocolli dell'archivio non leggibili");
    db::Recordset& righe = qoGestioneTabelle::colTabelle(tabella.alias());
    if (righe.isEOF()) {
        qoSistema::Messaggio(QStringLiteral("Nessun protocollo da stampare!"), 48, kTitolo);
        return;
    }
    // RiservatiBloccati may walk the rows, but it rewinds them, so printing starts from the first
    // row.
    const bool bloccati = RiservatiBloccati(righe);
    registro::StampaRegistro(this, righe, chkNote->isChecked(), bloccati);
}

bool frmStampaProtocollo::RiservatiBloccati(db::Recordset& righe)
{
    // With no password set, reserved entries are never blocked.
    if (Sessione(QStringLiteral("PasswordRiservati")).toString().isEmpty())
        return false;
    bool presente = false;
    // The scan stops at the first reserved row.
    for (righe.moveFirst(); !righe.isEOF() && !presente; righe.moveNext())
        presente = righe.value(QStringLiteral("Riservato")).toBool();
    // The rows are rewound whether or not a reserved row was found.
    righe.moveFirst();
    if (!presente)
        return false;
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), 3);
    frmProtocollo::ChiediPasswordRiservati(this);
    // DocRiservati starts at 3, and only a 4 left by the dialog unblocks the reserved entries.
    // Leaving it at 3, or at any other value, keeps them blocked.
    return Sessione(QStringLiteral("DocRiservati")).toInt() != 4;
}
