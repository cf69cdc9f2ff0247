/*
 * Writes the technical notes of the database structure: one HTML page per table in a chosen
 * folder, and rows in the StrutturaTabelle table of ProgettoPelvora.mdb. All calls share the
 * static Note state: the open design database, the notes folder, the page being built and the
 * current database and table that make up each row's key. The calls need their order:
 * ApriStrutturaTabelle, then RegistraDatabase, then for each table DocumentaTabella, its
 * DocumentaCampo and DocumentaIndice calls, and ScriviPagina. CreaNoteTecniche runs the whole
 * sequence with the notes switch on, and FineNote undoes it however the run ends.
 */
#include "core/notetecniche.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/files/filesystem.h"
#include "platform/text/ansi.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <stdexcept>

namespace {

using mStruttureMDB::TipoCampo;

const QString kCrLf = QStringLiteral("\r\n");
const QString kVuoto = QString(QChar(0x2026)); // what the notes show for an empty text
const QString kTabellaStruttura = QStringLiteral("StrutturaTabelle");
// Joins the parts of each row's key, as in "Dati.mdb__Clienti__Nome", and starts each page's file
// name, which is what eliminaPagineVecchie looks for.
const QString kSeparatore = QStringLiteral("__");

// Held between calls: the folder ends with a slash, the page and the index list grow until
// ScriviPagina, and the current database and table key every row recorded after them.
struct Note
{
    QString cCartellaNote;
    QString cTabellaPagina;
    QString cPaginaHTML;
    QString cIndiciHTML;
    std::optional<db::Connection> dbProgetto;
    QString cMdbCorrente;
    QString cTabellaCorrente;
};

Note& note()
{
    static Note stato;
    return stato;
}

db::Connection& progetto()
{
    auto& stato = note();
    // Recording rows outside ApriStrutturaTabelle and ChiudiStrutturaTabelle throws
    // std::logic_error.
    if (!stato.dbProgetto)
        throw std::logic_error("technical notes: the design database is not open");
    return *stato.dbProgetto;
}

QString oVuoto(const QString& testo)
{
    return testo.isEmpty() ? kVuoto : testo;
}

void inserisci(const QStringList& colonne, const QVariantList& valori)
{
    QStringList segnaposti;
    // One placeholder for each value: the column names and the values must match in number and
    // order.
    for (qsizetype i = 0; i < valori.size(); ++i)
        segnaposti << QStringLiteral("?");
    progetto().execute(QStringLiteral("INSERT INTO ") + kTabellaStruttura + QStringLiteral(" (")
            + colonne.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + segnaposti.join(u',') + u')',
        valori);
}

QString inizioPagina(const QString& tabella)
{
    QString pagina = QStringLiteral("<html>\r\n<head>\r\n<title>Struttura database Pelvora</title>\r\n</head>\r\n"
                                    "<body>\r\n<p align='center'><b>TABELLA: ")
        + tabella + QStringLiteral("</b></p><table border='1' width='100%' cellspacing='0'>\r\n  <tr>\r\n");
    for (const char* intestazione : {"width='5%' bgcolor='#C0C0C0' align='center'>Nome campo",
             "width='45%' bgcolor='#C0C0C0' align='center'>Descrizione",
             "width='5%' bgcolor='#C0C0C0' align='center'>Formato",
             "width='5%' bgcolor='#C0C0C0' align='center'>ExNome",
             "width='40%' bgcolor='#C0C0C0' align='center'>Note aggiuntive"})
        pagina += QStringLiteral("    <td ") + QString::fromLatin1(intestazione) + QStringLiteral("</td>") + kCrLf;
    return pagina + QStringLiteral("  </tr>") + kCrLf;
}

QString rigaPagina(
    const QString& campo, const QString& descrizione, const QString& formato, const QString& exNome, const QString& nota)
{
    return QStringLiteral("  <tr>\r\n    <td width='5%'>") + campo + QStringLiteral("</td>\r\n    <td width='45%'>")
        + descrizione + QStringLiteral("</td>\r\n    <td width='5%' align='center'>") + formato
        + QStringLiteral("</td>\r\n    <td width='5%' align='center'>") + exNome
        + QStringLiteral("</td>\r\n    <td width='40%'") + (nota == kVuoto ? QStringLiteral(" align='center'") : QString())
        + u'>' + nota + QStringLiteral("</td>\r\n  </tr>");
}

void eliminaPagineVecchie(const QString& cartella)
{
    QDir dir(cartella);
    // Only "__*.htm" files, the names ScriviPagina writes, are removed; other files in the folder
    // stay.
    for (const QString& pagina : dir.entryList({QStringLiteral("__*.htm")}, QDir::Files))
        dir.remove(pagina);
}

// Turns the documentation switch off and closes the design database however the run ends.
struct FineNote
{
    FineNote() = default;
    FineNote(const FineNote&) = delete;
    FineNote& operator=(const FineNote&) = delete;
    // Runs when CreaNoteTecniche returns or an exception leaves it, so the switch, the connection
    // and a half-built page never outlive the run.
    ~FineNote()
    {
        mStruttureMDB::ImpostaNoteTecniche(false);
        qoNoteTecniche::ChiudiStrutturaTabelle();
        note().cPaginaHTML.clear();
        note().cIndiciHTML.clear();
    }
};

} // namespace

namespace mStruttureMDB {

void CreaNoteTecniche(const QString& cCartella)
{
    // Declared first, so its destructor runs after everything below, even when an exception is
    // thrown.
    FineNote fine;
    ImpostaNoteTecniche(true);
    auto& stato = note();
    // The trailing slash lets page names be appended directly.
    stato.cCartellaNote = cCartella.endsWith(u'/') ? cCartella : cCartella + u'/';
    eliminaPagineVecchie(stato.cCartellaNote);
    try {
        qoNoteTecniche::ApriStrutturaTabelle();
        StrutturaProtocollo({}, true);
        StrutturaCatalogo();
    } catch (const db::Error& errore) {
        qoSistema::Messaggio(QStringLiteral("Impossibile scrivere le note tecniche nel database di progetto:")
                + kCrLf + kCrLf + QString::fromUtf8(errore.what()),
            16, QStringLiteral("Errore"));
    }
}

} // namespace mStruttureMDB

namespace qoNoteTecniche {

void ApriStrutturaTabelle()
{
    auto& stato = note();
    // Only an existing file in the folder of Percorso(0) is opened; a missing one fails here.
    stato.dbProgetto = db::Connection::open(qoSistema::Percorso(0) + QStringLiteral("ProgettoPelvora.mdb"),
        qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
    db::Schema schema(*stato.dbProgetto);
    // The table is dropped and made anew on each run, so it holds only this run's rows.
    if (schema.table(kTabellaStruttura))
        schema.dropTable(kTabellaStruttura);
    db::TableDef tabella{kTabellaStruttura, {}, {}};
    const auto campo = [&](const char* nome, db::FieldType tipo, int dimensione = 0) {
        db::FieldDef definizione;
        definizione.name = QString::fromLatin1(nome);
        definizione.type = tipo;
        definizione.size = dimensione;
        definizione.allowZeroLength = false;
        // Only the field named ID numbers itself; no field accepts an empty text.
        definizione.autoIncrement = definizione.name == QStringLiteral("ID");
        tabella.fields.push_back(definizione);
    };
    campo("ID", db::FieldType::Long);
    campo("ChiaveStruttura", db::FieldType::Text, 100);
    campo("MDB", db::FieldType::Text, 30);
    campo("Tabella", db::FieldType::Text, 50);
    campo("Campo", db::FieldType::Text, 50);
    campo("Descrizione", db::FieldType::Memo);
    campo("Formato", db::FieldType::Text, 10);
    campo("ExCampo", db::FieldType::Text, 10);
    campo("Commento", db::FieldType::Memo);
    schema.createTable(tabella);
}

void ChiudiStrutturaTabelle()
{
    note().dbProgetto.reset();
}

void RegistraDatabase(const QString& cMdb)
{
    // Every table and field recorded afterwards is keyed under this database.
    note().cMdbCorrente = cMdb;
    inserisci({QStringLiteral("ChiaveStruttura"), QStringLiteral("MDB")}, {cMdb, cMdb});
}

void RegistraTabella(const QString& cTabella)
{
    auto& stato = note();
    stato.cTabellaCorrente = cTabella;
    inserisci({QStringLiteral("ChiaveStruttura"), QStringLiteral("MDB"), QStringLiteral("Tabella")},
        {stato.cMdbCorrente + kSeparatore + cTabella, stato.cMdbCorrente, cTabella});
}

void RegistraCampo(const QString& cCampo, const QString& cDescrizione, const QString& cFormato,
    const QString& cExCampo, const QString& cCommento)
{
    const auto& stato = note();
    inserisci({QStringLiteral("ChiaveStruttura"), QStringLiteral("MDB"), QStringLiteral("Tabella"),
                  QStringLiteral("Campo"), QStringLiteral("Descrizione"), QStringLiteral("Formato"),
                  QStringLiteral("ExCampo"), QStringLiteral("Commento")},
        {stato.cMdbCorrente + kSeparatore + stato.cTabellaCorrente + kSeparatore + cCampo, stato.cMdbCorrente,
            stato.cTabellaCorrente, cCampo, cDescrizione, cFormato, cExCampo, cCommento});
}

void DocumentaTabella(const QString& cTabella)
{
    auto& stato = note();
    stato.cTabellaPagina = cTabella;
    stato.cPaginaHTML = inizioPagina(cTabella);
    RegistraTabella(cTabella);
}

void DocumentaCampo(const QString& cCampo, const QString& cExNome, TipoCampo nTipo, std::int16_t nDimensione,
    const QString& cDescrizione, const QString& cNote)
{
    // The format is the type's name, a space and the size, or the name and a bare space when the
    // size is 0.
    const QString formato = mStruttureMDB::NomeTipo(nTipo) + u' '
        + (nDimensione != 0 ? QString::number(nDimensione) : QString());
    // Empty texts become the marker both on the page and in the recorded row.
    const QString descrizione = oVuoto(cDescrizione), exNome = oVuoto(cExNome), nota = oVuoto(cNote);
    note().cPaginaHTML += rigaPagina(cCampo, descrizione, formato, exNome, nota);
    RegistraCampo(cCampo, descrizione, formato, exNome, nota);
}

void DocumentaIndice(const QString& cNome, const QStringList& campi, bool lUnivoco)
{
    note().cIndiciHTML += QStringLiteral("<li>") + cNome.toHtmlEscaped() + QStringLiteral(" (")
        + campi.join(QStringLiteral(", ")).toHtmlEscaped() + (lUnivoco ? QStringLiteral(", univoco") : QString())
        + QStringLiteral(")</li>\r\n");
}

void ScriviPagina()
{
    auto& stato = note();
    QString pagina = stato.cPaginaHTML + QStringLiteral("</table>\r\n");
    if (!stato.cIndiciHTML.isEmpty())
        pagina += QStringLiteral("<p>Indici:</p>\r\n<ul>\r\n") + stato.cIndiciHTML + QStringLiteral("</ul>\r\n");
    pagina += QStringLiteral("</body>\r\n</html>\r\n");
    // Both buffers are cleared before the file is written, so the next table starts a fresh page
    // even when this one cannot be saved.
    stato.cPaginaHTML.clear();
    stato.cIndiciHTML.clear();
    // A folder that cannot be made loses the page; the rows are recorded all the same.
    if (!QOFileSystem::CreaCartella(stato.cCartellaNote))
        return;
    // For example, table Clienti goes to "__Clienti.HTM" in the notes folder.
    QFile file(stato.cCartellaNote + kSeparatore + stato.cTabellaPagina + QStringLiteral(".HTM"));
    // The page is written in the ANSI encoding of ansi::codifica; a file that cannot be opened
    // loses it without a word.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ansi::codifica(pagina));
}

} // namespace qoNoteTecniche
