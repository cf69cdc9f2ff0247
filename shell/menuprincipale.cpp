/*
 * Turns a fixed table of menu rows into the list of items the main window builds, dropping the
 * development-only rows unless development mode is on. It also gives the fixed toolbar layout.
 * Each row names its parent header key, caption, command key, code and icon index, and header rows
 * have an empty parent. The recently-used rows have no caption and come out disabled, under the
 * keys that ChiaveMRU builds.
 */
#include "shell/menuprincipale.h"

namespace shell {

namespace {

// One row of the static table, held as C strings so the table can be constexpr. Captions are read
// as UTF-8 because one holds an accented letter; headers and keys are read as Latin-1.
struct Riga {
    const char* intestazione;
    const char* titolo;
    const char* chiave;
    long codice;
    int icona;
};

// The development rows are marked by their keys (and the separator by its words).
bool RigaDiSviluppo(const Riga& riga)
{
    // Three keys are filtered, plus the separator that heads them. That separator has an empty
    // key, so it is recognised by its caption instead.
    const QString chiave = QString::fromLatin1(riga.chiave);
    return chiave == u"Protocollo800" || chiave == u"AggiornaBeta" || chiave == u"NoteTecnicheMaker"
           || QString::fromUtf8(riga.titolo) == u"-Servizi solo in sviluppo";
}

// Rows are emitted in this order, so each item follows its header. "Protocollo800" shares its code
// and icon with "Protocollo" and differs only in caption and key.
constexpr Riga kMenu[] = {
    {"", "&File", "mnuFile", 255, -1},
    {"mnuFile", "&Nuovo Archivio", "Nuovo", 10000001, 0},
    {"mnuFile", "&Apri Archivio", "Apri", 10000002, 1},
    {"mnuFile", "&Chiudi Sessione", "ChiudiProtocollo", 0, 2},
    {"mnuFile", "Eli&mina Archivio", "Elimina", 10000004, 3},
    {"mnuFile", "-", "", 0, -1},
    {"mnuFile", "&Proprietà", "Proprieta", 10000005, 5},
    {"mnuFile", "-", "", 0, -1},
    {"mnuFile", "", "MRUList1", 0, -1},
    {"mnuFile", "", "MRUList2", 0, -1},
    {"mnuFile", "", "MRUList3", 0, -1},
    {"mnuFile", "", "MRUList4", 0, -1},
    {"mnuFile", "-", "", 0, -1},
    {"mnuFile", "&Esci", "Esci", 0, 6},
    {"", "&Modifica", "mnuModifica", 255, -1},
    {"mnuModifica", "&Configurazione", "Configurazione", 10100006, 52},
    {"mnuModifica", "&Rubrica Indirizzi", "Indirizzi", 11110007, 33},
    {"", "&Gestione", "mnuGestione", 255, -1},
    {"mnuGestione", "&Archivio Documenti", "Protocollo", 11110008, 21},
    {"mnuGestione", "&Archivio Documenti Altra Risoluzione", "Protocollo800", 11110008, 21},
    {"mnuGestione", "-", "", 0, -1},
    {"mnuGestione", "&Gestione password", "GestionePassword", 10100009, 18},
    {"mnuGestione", "&Verifica Sequenza Protocolli", "VerificaSequenza", 10000021, 54},
    {"", "&Tabelle", "mnuTabelle", 255, -1},
    {"mnuTabelle", "&Classificazioni", "Classificazioni", 11110010, 44},
    {"mnuTabelle", "Chiavi di &ricerca", "ChiaviDiRicerca", 11110011, 53},
    {"mnuTabelle", "&Destinatari interni", "DestinatariInterni", 11110012, 50},
    {"mnuTabelle", "Descrizioni &frequenti", "DescrizioniFrequenti", 11110013, 51},
    {"", "St&ampe", "mnuStampe", 255, -1},
    {"mnuStampe", "&Protocollo", "StampaProtocollo", 10100014, 49},
    {"", "&Strumenti", "mnuStrumenti", 255, -1},
    {"mnuStrumenti", "Copia Co&mpleta Archivi.qo", "CopiaArchiviQo", 10000022, 13},
    {"mnuStrumenti", "&Copia di sicurezza", "CopiaDiSicurezza", 10000019, 13},
    {"mnuStrumenti", "&Ripristino copie", "RipristinoCopia", 10000020, 14},
    {"mnuStrumenti", "-", "", 0, -1},
    {"mnuStrumenti", "&Localizzazione archivi", "ConfigurazioneRete", 10000015, 7},
    {"mnuStrumenti", "&Aggiornamento programma", "Aggiornamento", 10000016, 15},
    {"mnuStrumenti", "-", "", 0, -1},
    {"mnuStrumenti", "&Servizio assistenza", "ServizioAssistenza", 10000017, 16},
    {"mnuStrumenti", "&TeleAssistenza", "TeleAssistenza", 10000018, 17},
    {"mnuStrumenti", "-", "", 0, -1},
    {"mnuStrumenti", "&Account utenti", "AccountUtenti", 0, 18},
    {"mnuStrumenti", "&Cambio password", "CambioPassword", 0, 45},
    {"mnuStrumenti", "-Servizi solo in sviluppo", "", 0, -1},
    {"mnuStrumenti", "Aggiornamento versione &Beta", "AggiornaBeta", 0, -1},
    {"mnuStrumenti", "Crea &Note tecniche", "NoteTecnicheMaker", 0, -1},
    {"", "&?", "mnuHelp", 0, -1},
    {"mnuHelp", "&Guida utente", "Guida", 0, 10},
    {"mnuHelp", "-", "", 0, -1},
    {"mnuHelp", "Tavolent On &Line", "Internet", 0, 8},
    {"mnuHelp", "Invia &E-Mail a Tavolent", "E-Mail", 0, 9},
    {"mnuHelp", "&Storico aggiornamenti", "Upgrade", 0, 11},
    {"mnuHelp", "Elenco Tutorial &On Line", "ElencoTutorial", 0, 10},
    {"mnuHelp", "-", "", 0, -1},
    {"mnuHelp", "&Informazioni su Pelvora", "Informazioni", 0, 12},
};

} // namespace

// For n = 1 this gives "MRUList1". n is not range-checked, so 5 gives "MRUList5", a key that no
// row carries.
QString ChiaveMRU(int n)
{
    return QStringLiteral("MRUList%1").arg(n);
}

QList<VoceMenuPrincipale> VociMenuPrincipale(bool lSviluppo)
{
    QList<VoceMenuPrincipale> voci;
    for (const Riga& riga : kMenu) {
        // Outside development mode, "Protocollo800", the "-Servizi solo in sviluppo" separator and
        // its two items are dropped. The Strumenti menu then ends with "Cambio password".
        if (!lSviluppo && RigaDiSviluppo(riga))
            continue;
        VoceMenuPrincipale voce{QString::fromLatin1(riga.intestazione), QString::fromUtf8(riga.titolo),
                                QString::fromLatin1(riga.chiave), riga.codice, riga.icona, true};
        // Only the help item is changed here: its caption gets 51 spaces and "F1" appended, so the
        // key name shows well to the right of the caption text.
        if (voce.cChiave == u"Guida")
            voce.cTitolo += QString(51, QLatin1Char(' ')) + QStringLiteral("F1");
        // Each row is first built enabled. It is disabled only when its key starts with "MRUList",
        // so MRUList1 to MRUList4 always come out disabled.
        voce.lAbilitata = !voce.cChiave.startsWith(QStringLiteral("MRUList"));
        voci.append(voce);
    }
    return voci;
}

QList<PulsanteToolbar> PulsantiToolbar()
{
    // Each empty {} is a default PulsanteToolbar with an empty key, which is a separator. The
    // image numbers differ from the menu icon indices for the same key, for example "Nuovo" is 1
    // here and 0 in the menu.
    return {
        {QStringLiteral("Nuovo"), 1, QStringLiteral("Nuovo protocollo")},
        {QStringLiteral("Apri"), 2, QStringLiteral("Apri protocollo")},
        {QStringLiteral("ChiudiProtocollo"), 3, QStringLiteral("Chiudi protocollo")},
        {},
        {QStringLiteral("Protocollo"), 6, QStringLiteral("Gestione Protocollo")},
        {QStringLiteral("StampaProtocollo"), 12, QStringLiteral("Stampa Protocollo")},
        {},
        {QStringLiteral("ServizioAssistenza"), 10, QStringLiteral("Servizio Assistenza")},
        {QStringLiteral("TeleAssistenza"), 11, QStringLiteral("TeleAssistenza")},
        {},
        {QStringLiteral("Esci"), 0, QStringLiteral("Esce dal programma")},
    };
}

} // namespace shell
