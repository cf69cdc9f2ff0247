/*
 * Prints the register from a recordset of entries and writes an export row for each entry as it
 * goes. StampaRegistro reads the number affixes, sets up the columns, and builds a header from the
 * grid lines and titles. It then writes a title row to the export and walks the rows. In
 * landscape, a Dettagli object first reads every entry's search keys in blocks and caches
 * classifications on demand. LeggiVoce builds both texts of an entry, hiding the subject,
 * classification and notes of reserved entries while they are locked. Portrait prints six columns,
 * landscape eight; the export always writes eight.
 */
#include "register/stamparegistro.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "platform/db/recordset.h"
#include "platform/print/qoprint.h"
#include "register/numeroprotocollo.h"
#include "shell/dittainlinea.h"
#include "shell/mainmodulo.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <utility>

namespace registro {
namespace {

// The connection name on which every table of this file is opened.
const QString kDb = QStringLiteral("dbProtocollo");
const QString kLogo = QStringLiteral("LOGO.IMG");

// A Null field reads as the empty text.
QString Testo(const QVariant& valore)
{
    return valore.isNull() ? QString() : valore.toString();
}

// The affixes of the register numbers, from the archive's configuration row (none without a row).
struct Affissi
{
    QString prefisso1, prefisso2, suffisso1, suffisso2;
};

// Throws when the configuration cannot be opened, which ends StampaRegistro before any print
// setup. An empty table gives empty affixes, and only the first row is read.
Affissi LeggiAffissi()
{
    qoGestioneTabelle::GuardiaTabella configurazione(QStringLiteral("TabConf"));
    if (!qoGestioneTabelle::ApriTabella(kDb, QStringLiteral("SELECT * FROM Configurazione"), configurazione.alias()))
        throw std::runtime_error("configurazione dell'archivio non leggibile");
    const db::Recordset& riga = qoGestioneTabelle::colTabelle(configurazione.alias());
    if (riga.isEOF())
        return {};
    return {Testo(riga.value(QStringLiteral("Prefisso1"))), Testo(riga.value(QStringLiteral("Prefisso2"))),
            Testo(riga.value(QStringLiteral("Suffisso1"))), Testo(riga.value(QStringLiteral("Suffisso2")))};
}

// The classifications and the search keys of the entries of a landscape print, read by bound ids
// through the indexes: the keys of all the entries in a few queries before the print, each
// classification once.
class Dettagli
{
public:
    // Reads the keys of every entry of `righe` (the current row moves to the first).
    explicit Dettagli(db::Recordset& righe)
    {
        // Ids go to the query in blocks of kBlocco. For example, 1,203 entries make three queries
        // binding 500, 500 and 203 ids.
        QVariantList ids;
        for (righe.moveFirst(); !righe.isEOF(); righe.moveNext()) {
            ids << righe.value(QStringLiteral("ID"));
            // std::exchange hands over the full block and leaves ids empty for the next one.
            if (ids.size() == kBlocco)
                LeggiChiavi(std::exchange(ids, {}));
        }
        if (!ids.isEmpty())
            LeggiChiavi(ids);
        // Leaves the recordset on its first row for the caller's walk over the same rows.
        righe.moveFirst();
    }

    QString Categoria(qint64 id)
    {
        // Id 0 means no classification: the empty text, without a query.
        if (id == 0)
            return {};
        const auto trovata = m_categorie.constFind(id);
        if (trovata != m_categorie.cend())
            return *trovata;
        QString descrizione;
        qoGestioneTabelle::GuardiaTabella categoria(QStringLiteral("TabCat"));
        if (qoGestioneTabelle::ApriTabella(kDb, QStringLiteral("SELECT Descrizione FROM Classificazioni WHERE ID = ?"),
                                           categoria.alias(), false, {id})) {
            const db::Recordset& riga = qoGestioneTabelle::colTabelle(categoria.alias());
            if (!riga.isEOF())
                descrizione = Testo(riga.value(0));
        }
        // The result is cached even when empty (no row, or a failed open), so each id is queried
        // at most once per print.
        m_categorie.insert(id, descrizione);
        return descrizione;
    }

    // "Chiavi: " and the keys of the entry joined by ",", in the order they were linked; empty
    // without keys.
    QString Chiavi(qint64 idProtocollo) const
    {
        // An entry without keys finds no list and gets the empty text.
        const QStringList chiavi = m_chiavi.value(idProtocollo);
        return chiavi.isEmpty() ? QString() : QStringLiteral("Chiavi: ") + chiavi.join(u',');
    }

private:
    static constexpr qsizetype kBlocco = 500; // ids bound in one query

    void LeggiChiavi(const QVariantList& ids)
    {
        // One placeholder per id, e.g. three ids give "?,?,?" once the trailing comma is chopped.
        const QString segni = QStringLiteral("?,").repeated(ids.size()).chopped(1);
        qoGestioneTabelle::GuardiaTabella chiavi(QStringLiteral("TabChiave"));
        // Ordering by ChiaviLink.ID makes each entry's keys accumulate in linking order. A failed
        // open throws and stops the print.
        if (!qoGestioneTabelle::ApriTabella(kDb,
                                            QStringLiteral("SELECT ChiaviLink.IDProtocollo, Chiavi.Descrizione "
                                                           "FROM ChiaviLink INNER JOIN Chiavi ON Chiavi.ID = ChiaviLink.IDChiave "
                                                           "WHERE ChiaviLink.IDProtocollo IN (%1) ORDER BY ChiaviLink.ID")
                                                .arg(segni),
                                            chiavi.alias(), false, ids))
            throw std::runtime_error("chiavi di ricerca non leggibili");
        for (db::Recordset& riga = qoGestioneTabelle::colTabelle(chiavi.alias()); !riga.isEOF(); riga.moveNext())
            m_chiavi[riga.value(0).toLongLong()] << Testo(riga.value(1));
    }

    QHash<qint64, QString> m_categorie;
    QHash<qint64, QStringList> m_chiavi;
};

// The notes of the landscape print: the notes, a line break, then the keys.
QString NoteEChiavi(const QString& note, const QString& chiavi)
{
    // No line break when either part is empty, e.g. notes "A" without keys give just "A".
    if (note.isEmpty() || chiavi.isEmpty())
        return note + chiavi;
    return note + QStringLiteral("\r\n") + chiavi;
}

// Texts by column (index 0 is column 1).
using Voce = std::array<QString, 8>;

// An entry as the page shows it and as the export writes it.
struct VoceRegistro
{
    // Differs from esportazione in the date format and, in landscape, in notes that also carry the
    // keys.
    Voce pagina;
    Voce esportazione;
};

// The current entry of `riga`; `dettagli` (landscape only) adds its classification and keys. A
// reserved entry kept locked shows neither its subject nor its classification and notes.
VoceRegistro LeggiVoce(const db::Recordset& riga, const Affissi& affissi, Dettagli* dettagli, bool lRiservatiBloccati)
{
    const bool riservato = riga.value(QStringLiteral("Riservato")).toBool();
    // Only a reserved entry kept locked is hidden; the "X" of column 6 shows for every reserved
    // entry.
    const bool nascosto = riservato && lRiservatiBloccati;
    const QDate data = riga.value(QStringLiteral("Data")).toDate();
    // Column 7 (classification) starts empty; it is filled only in landscape and only for an entry
    // that is not hidden.
    Voce esportazione{
        numeroProtocollo::NumeroProtocolloEsteso(affissi.prefisso1, affissi.prefisso2,
                                                 riga.value(QStringLiteral("Numero")).toLongLong(),
                                                 Testo(riga.value(QStringLiteral("Duplicato"))), affissi.suffisso1,
                                                 affissi.suffisso2),
        qoGestioneStringhe::DataBreve(data),
        riga.value(QStringLiteral("Entrata")).toBool() ? QStringLiteral("E") : QStringLiteral("U"),
        Testo(riga.value(QStringLiteral("DescrizioneUtente"))),
        nascosto ? QStringLiteral("Documento riservato") : Testo(riga.value(QStringLiteral("Oggetto"))),
        riservato ? QStringLiteral("X") : QString(),
        QString(),
        nascosto ? QString() : Testo(riga.value(QStringLiteral("Note")))};
    Voce pagina = esportazione;
    // The page shows the date as dd/MM/yy, while the export keeps DataBreve's form.
    pagina[1] = data.toString(QStringLiteral("dd/MM/yy"));
    if (dettagli && !nascosto) {
        // The classification goes to both outputs; the keys join the notes only on the page, so
        // the exported notes stay plain.
        esportazione[6] = pagina[6] = dettagli->Categoria(riga.value(QStringLiteral("IDClassificazione")).toLongLong());
        pagina[7] = NoteEChiavi(esportazione[7], dettagli->Chiavi(riga.value(QStringLiteral("ID")).toLongLong()));
    }
    return {pagina, esportazione};
}

void DisegnaGriglia(QOPrint& stampa, const GeometriaRegistro& geometria)
{
    // Each line is drawn as a rectangle or a segment, as its flag says; StampaRegistro calls this
    // inside the header section.
    for (const LineaRegistro& linea : geometria.linee)
        stampa.Linea(linea.x1, linea.y1, linea.x2, linea.y2, linea.rettangolo);
}

// Prints the logo when one is configured, the company code and description, and today's date at
// the right limit. The bold titles come from ColonneRegistro, only as many as the orientation
// prints.
void StampaIntestazione(QOPrint& stampa, const GeometriaRegistro& geometria)
{
    QOPrintFont& carattere = stampa.Carattere();
    carattere.Name(QStringLiteral("Arial"));
    const QString logo = LogoIntestazione();
    if (!logo.isEmpty())
        stampa.Immagine(5, 5, logo, 0, 0);
    stampa.FineRiga();
    carattere.Bold(false);
    carattere.Size(11);
    stampa.Testo(mDittaInLinea::Codice + QStringLiteral(" - ") + mDittaInLinea::Descrizione, 6, 0, 0, true);
    carattere.Size(8);
    stampa.Testo(qoGestioneStringhe::DataBreve(QDate::currentDate()), 2, 10, geometria.nLimiteDestro, false);
    stampa.Testo(QString(), 1, 18, 0, true);
    carattere.Bold(true);
    for (int colonna = 0; colonna < geometria.colonneStampate; ++colonna)
        stampa.Cella(colonna + 1, QString::fromUtf8(ColonneRegistro()[std::size_t(colonna)].titolo), false);
    stampa.FineRiga();
}

void Esporta(QOPrint& stampa, const Voce& campi)
{
    // One export field per column, numbered from 1, then the row is closed; always all eight
    // columns.
    for (std::size_t colonna = 0; colonna < campi.size(); ++colonna)
        stampa.CampoEsportazione(int(colonna) + 1, campi[colonna]);
    stampa.RigaEsportazione();
}

} // namespace

const std::array<ColonnaRegistro, 8>& ColonneRegistro()
{
    // These values feed both Colonna and ColonnaEsportazione; the portrait page uses only the
    // first six columns.
    static const std::array<ColonnaRegistro, 8> colonne{{
        {11, 27, 3, "Numero", "Numero", 0},
        {38, 16, 3, "Data", "Data", 4},
        {53, 8, 3, "E/U", "E/U", 0},
        {61, 49, 1, "Mittente / Destinatario", "Mittente / Destinatario", 0},
        {110, 88, 1, "Oggetto", "Oggetto", 0},
        {198, 6, 3, "Ris", "Riservato", 0},
        {205, 25, 1, "Categoria", "Categoria", 0},
        {231, 49, 1, "Note", "Note", 0},
    }};
    return colonne;
}

GeometriaRegistro Geometria(bool lOrizzontale)
{
    // Landscape gives orientation 2, bottom limit 185, right limit 280 and eight printed columns.
    // Portrait gives 1, 270, 204 and six.
    GeometriaRegistro geometria{lOrizzontale ? 2 : 1, lOrizzontale ? 185.0 : 270.0, lOrizzontale ? 280.0 : 204.0,
                                lOrizzontale ? 8 : 6, {}};
    const double fondo = geometria.nLimiteInferiore;
    const double destra = geometria.nLimiteDestro;
    // The frame from (10,20) to the bottom-right corner, then the rule at y 26 under the column
    // titles.
    geometria.linee.push_back({10, 20, destra, fondo, true});
    geometria.linee.push_back({10, 26, destra, 26, false});
    std::vector<double> colonne{38, 54, 60, 109, 198};
    // Separators 204 and 230 close off the two columns that only landscape prints.
    if (lOrizzontale)
        colonne.insert(colonne.end(), {204, 230});
    for (const double x : colonne)
        geometria.linee.push_back({x, 20, x, fondo, false});
    return geometria;
}

QString LogoIntestazione()
{
    const auto& dati = mDittaInLinea::colDatiGlobali();
    // A missing StampaLogo key counts as false: no logo.
    if (!dati.Contiene(QStringLiteral("StampaLogo")) || !dati.Item(QStringLiteral("StampaLogo")).toBool())
        return {};
    // The folder of qoSistema::Percorso(5) is tried before the program's folder; the first
    // existing file wins, and none gives the empty text.
    for (const QString& logo : {qoSistema::Percorso(5) + kLogo, MainModulo::CartellaProgramma() + kLogo})
        if (QFile::exists(logo))
            return logo;
    return {};
}

void StampaRegistro(QWidget* finestra, db::Recordset& righe, bool lOrizzontale, bool lRiservatiBloccati)
{
    // Read before any print setup, so an unreadable configuration throws before a job begins.
    const Affissi affissi = LeggiAffissi();
    const GeometriaRegistro geometria = Geometria(lOrizzontale);
    const auto& colonne = ColonneRegistro();

    QOPrint stampa;
    stampa.Proprietario(finestra);
    stampa.EsportazioneAttiva(true);
    // Window title plus company code, alphanumerics only, cut to 52 characters.
    stampa.NomeDocumento(
        qoGestioneStringhe::SoloAlfanumerici(finestra->windowTitle() + mDittaInLinea::Codice, true).left(52));
    stampa.Orientamento(geometria.orientamento);
    for (std::size_t n = 0; n < colonne.size(); ++n)
        stampa.Colonna(int(n) + 1, colonne[n].sinistra, colonne[n].larghezza, colonne[n].allineamento);
    stampa.NuovoModello();
    stampa.InizioIntestazione();
    DisegnaGriglia(stampa, geometria);
    StampaIntestazione(stampa, geometria);
    stampa.FineIntestazione();
    stampa.InizioPiede();
    stampa.FinePiede();
    stampa.FineCorpo(geometria.nLimiteInferiore);
    for (std::size_t n = 0; n < colonne.size(); ++n)
        stampa.ColonnaEsportazione(int(n) + 1, false, 0, colonne[n].formato);
    // When IniziaStampa returns false, nothing is printed or exported; the row count is handed
    // over with the job.
    if (!stampa.IniziaStampa(QStringLiteral("Protocollo"), 10, 15, 0, 0, righe.recordCount()))
        return;
    stampa.OpzioneAvvio(true);
    stampa.InizioCorpo(27);

    // The export's first row carries the export titles of the columns.
    Voce intestazioni;
    for (std::size_t n = 0; n < colonne.size(); ++n)
        intestazioni[n] = QString::fromUtf8(colonne[n].esportazione);
    Esporta(stampa, intestazioni);

    // Built only after the job has started and only in landscape; its constructor leaves the
    // recordset on the first row, which the loop below sets again anyway.
    std::optional<Dettagli> dettagli;
    if (lOrizzontale)
        dettagli.emplace(righe);
    QOPrintFont& carattere = stampa.Carattere();
    const QString regola(100, u'_');
    int nContatore = 0;
    // The walk stops early once Annullato reports the print cancelled; the rows already done stay
    // printed and exported.
    for (righe.moveFirst(); !righe.isEOF() && !stampa.Annullato(); righe.moveNext()) {
        stampa.Avanzamento(++nContatore);
        const VoceRegistro voce = LeggiVoce(righe, affissi, dettagli ? &*dettagli : nullptr, lRiservatiBloccati);
        carattere.Bold(false);
        carattere.Size(10);
        for (int colonna = 0; colonna < geometria.colonneStampate; ++colonna)
            stampa.Cella(colonna + 1, voce.pagina[std::size_t(colonna)], false);
        carattere.Size(8);
        stampa.FineRiga();
        // Two rules from either side meet into one across the frame.
        stampa.Testo(regola, 1, 0, 10, false);
        stampa.Testo(regola, 2, 0, geometria.nLimiteDestro, false);
        stampa.FineRiga();
        carattere.Size(10);
        Esporta(stampa, voce.esportazione);
    }
    // A message appears only when Fine fails with an error text; a failure without text shows
    // nothing.
    if (!stampa.Fine() && !stampa.Errore().isEmpty())
        qoSistema::Messaggio(QStringLiteral("Impossibile completare la stampa:\r\n") + stampa.Errore(), 16,
                             finestra->windowTitle());
}

} // namespace registro
