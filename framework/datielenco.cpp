/*
 * Implements a table model over a Jet query for a list view. When the query has an "Id" field,
 * Refresh keeps only the Ids in list order. It reads the first kRigheSubito at once, reads the
 * rest through a background LetturaId, or reuses a reading held for the same file, query and
 * content stamp. Field values are then read a page at a time, by Id. Without an Id, one forward
 * Recordset is moved to each row by its absolute position. A partial list holds either its top or
 * its bottom end (m_dallaFine). MostraEstremo, fetchMore and LetturaConclusa extend it, and
 * MostraId decides between inserting rows and resetting the model. Rows whose Id is null are
 * stored as kIdNullo plus their rank among those rows.
 */
#include "framework/datielenco.h"

#include "core/stringhe.h"
#include "platform/db/error.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// The Italian locale supplies the decimal comma and the "." group separator used by Formatta.
const QLocale kItaliano(QLocale::Italian, QLocale::Italy);

// Where the last ORDER BY of a Jet text starts, outside quotes, brackets and parentheses; -1 when none.
qsizetype UltimoOrderBy(const QString& sql)
{
    qsizetype trovato = -1;
    int profondita = 0;
    QChar chiusura;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside quotes or brackets, every character up to the closing one is skipped. A doubled
        // quote closes and reopens, so it is skipped too.
        if (!chiusura.isNull()) {
            if (c == chiusura)
                chiusura = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            chiusura = c;
        else if (c == u'[')
            chiusura = u']';
        else if (c == u'(')
            ++profondita;
        else if (c == u')')
            --profondita;
        else if (profondita == 0 && (i == 0 || sql[i - 1].isSpace()) &&
                 QStringView(sql).mid(i, 5).compare(u"ORDER", Qt::CaseInsensitive) == 0) {
            qsizetype j = i + 5;
            while (j < sql.size() && sql[j].isSpace())
                ++j;
            // At least one blank must separate ORDER from BY, and BY must end the text or be
            // followed by a blank. So "ORDERBY" and "ORDER BYx" do not count.
            if (j > i + 5 && QStringView(sql).mid(j, 2).compare(u"BY", Qt::CaseInsensitive) == 0 &&
                (j + 2 == sql.size() || sql[j + 2].isSpace()))
                trovato = i;
        }
    }
    return trovato;
}

QStringList TerminiOrdine(const QString& ordine)
{
    QStringList termini;
    int profondita = 0;
    QString termine;
    for (const QChar c : ordine) {
        if (c == u'(')
            ++profondita;
        else if (c == u')')
            --profondita;
        // Only commas outside parentheses split terms. "a, Format(b, 'x') DESC" gives "a" and
        // "Format(b, 'x') DESC".
        if (c == u',' && profondita == 0) {
            termini << termine.trimmed();
            termine.clear();
        } else {
            termine += c;
        }
    }
    termini << termine.trimmed();
    return termini;
}

QString Formatta(const QVariant& valore, const QString& formato)
{
    switch (valore.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime data = valore.toDateTime();
        if (!formato.isEmpty()) {
            QString qt = formato;
            // The order of the two replacements matters: months become M first, then minutes (n)
            // become m. "dd/mm/yyyy hh:nn" becomes "dd/MM/yyyy hh:mm". Reversing them would turn
            // the minutes into months.
            qt.replace(u'm', u'M').replace(u'n', u'm');
            return data.toString(qt);
        }
        return qoGestioneStringhe::TestoData(data);
    }
    case QMetaType::Bool:
        return valore.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        if (formato.isEmpty())
            return valore.typeId() == QMetaType::Double ? kItaliano.toString(valore.toDouble()) : valore.toString();
        const qsizetype punto = formato.indexOf(u'.');
        // The number of decimals is the count of characters after the ".", and a "," keeps
        // grouping. With "#,##0.00", 1234.5 gives "1.234,50"; with "0.0", it gives "1234,5".
        const int decimali = punto < 0 ? 0 : int(formato.size() - punto - 1);
        QLocale locale = kItaliano;
        if (!formato.contains(u','))
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(valore.toDouble(), 'f', decimali);
    }
    default:
        return valore.toString();
    }
}

// The readings of lists in this process, by file and query, with the file's stamp before each.
struct LetturaTenuta
{
    QByteArray stampo;
    IdElenco id;
};

QHash<QString, LetturaTenuta>& LettureTenute()
{
    // A single table for the whole process, shared by every DatiElenco.
    static QHash<QString, LetturaTenuta> letture;
    return letture;
}

QString ChiaveLettura(const db::Connection& connessione, const QString& sql)
{
    // The newline keeps the file path and the query apart in the key.
    return connessione.path() + u'\n' + sql;
}

// The file's stamp for a reading of `sql`, taken before it: a write meanwhile leaves a stamp that
// no later one equals. Empty (never equal) for a query on the clock or on chance, which reads
// other rows on the same data.
QByteArray StampoLettura(const db::Connection& connessione, const QString& sql)
{
    static const QRegularExpression kVariabile(QStringLiteral("\\b(Date|Now|Time|Rnd)\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);
    return sql.contains(kVariabile) ? QByteArray() : connessione.contentStamp();
}

IdElenco LetturaGiaFatta(const QString& chiave, const QByteArray& stampo)
{
    const auto tenuta = LettureTenute().constFind(chiave);
    // An empty stamp never matches, so queries on Date, Now, Time or Rnd are always read again.
    if (stampo.isEmpty() || tenuta == LettureTenute().cend() || tenuta->stampo != stampo)
        return nullptr;
    return tenuta->id;
}

void TieniLettura(const QString& chiave, const QByteArray& stampo, const IdElenco& id)
{
    // The Ids held for lists no longer shown, at 8 bytes each.
    constexpr std::size_t kIdTenuti = 4'000'000;
    if (stampo.isEmpty())
        return;
    std::size_t tenuti = id->size();
    for (const LetturaTenuta& lettura : std::as_const(LettureTenute()))
        tenuti += lettura.id->size();
    // The held Ids, counted together with the new list, would pass the limit (about 32 MB), so
    // every held reading is dropped before the new one is stored. Storing under an existing key
    // replaces the older reading.
    if (tenuti > kIdTenuti)
        LettureTenute().clear();
    LettureTenute().insert(chiave, {stampo, id});
}

} // namespace

DatiElenco::DatiElenco(QObject* parent)
    : QAbstractTableModel(parent)
{
}

DatiElenco::~DatiElenco() = default;

QString DatiElenco::FileDatabase(const QString& cDatabase)
{
    // The check is case sensitive. "Clienti" becomes "Clienti.mdb", and a name that contains
    // ".USR" is used as it is.
    return cDatabase.contains(QStringLiteral(".USR")) ? cDatabase : cDatabase + QStringLiteral(".mdb");
}

void DatiElenco::ImpostaConnessione(const QString& file, const QString& password)
{
    // Only stored here. Refresh opens the file when no connection is open or when the connection's
    // path differs from m_file.
    m_file = file;
    m_password = password;
}

DatiElenco::Query DatiElenco::DividiOrdine(const QString& sql)
{
    const qsizetype order = UltimoOrderBy(sql);
    if (order < 0)
        return {sql.trimmed(), {}};
    // Skips the five characters of "ORDER", then, after trimming, the two of "BY". "SELECT * FROM
    // t ORDER BY Nome DESC" gives the base "SELECT * FROM t" and the order "Nome DESC".
    QString ordine = sql.mid(order + 5).trimmed();
    ordine = ordine.mid(2).trimmed(); // "BY"
    return {sql.left(order).trimmed(), ordine};
}

QString DatiElenco::InvertiOrdine(const QString& ordine)
{
    QStringList invertiti;
    // Each term gets the opposite direction, and a term without one becomes DESC. "Nome, Data
    // DESC" gives "Nome DESC, Data ASC".
    for (QString termine : TerminiOrdine(ordine)) {
        if (termine.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive))
            termine = termine.chopped(5).trimmed() + QStringLiteral(" ASC");
        else if (termine.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive))
            termine = termine.chopped(4).trimmed() + QStringLiteral(" DESC");
        else
            termine += QStringLiteral(" DESC");
        invertiti << termine;
    }
    return invertiti.join(QStringLiteral(", "));
}

void DatiElenco::Refresh()
{
    // The reset begins before anything can throw; both exits below end it.
    beginResetModel();
    m_avanti.reset();
    m_id.reset();
    m_valori.clear();
    m_righe = 0;
    m_corrente = -1;
    m_parziale = false;
    m_dallaFine = false;
    try {
        if (!m_connessione.isOpen() || m_connessione.path() != m_file)
            m_connessione = db::Connection::open(m_file, m_password);
        // The fields of the query.
        db::Recordset primo = db::Recordset::open(m_connessione, m_recordSource);
        m_campi.clear();
        for (int i = 0; i < primo.fieldCount(); ++i)
            m_campi.push_back(primo.field(i));
        m_campoId = primo.fieldIndex(QStringLiteral("Id"));
        if (m_campoId >= 0) {
            const Query query = DividiOrdine(m_recordSource);
            // The Id is appended by its 1-based column position, so equal sort keys are broken by
            // Id and the inverse order is the exact reverse. With Id as field 3 and the order
            // "Nome", the orders are "Nome, 3" and "Nome DESC, 3 DESC".
            const QString colonnaId = QString::number(m_campoId + 1);
            m_base = query.base;
            m_ordine = query.ordine.isEmpty() ? colonnaId : query.ordine + QStringLiteral(", ") + colonnaId;
            m_ordineInverso = query.ordine.isEmpty()
                                  ? colonnaId + QStringLiteral(" DESC")
                                  : InvertiOrdine(query.ordine) + QStringLiteral(", ") + colonnaId + QStringLiteral(" DESC");
            LeggiElenco();
        } else {
            FermaLettura();
            m_avanti = std::move(primo);
            m_righe = m_avanti->recordCount();
        }
    } catch (...) {
        FermaLettura();
        m_parziale = false;
        m_righe = 0;
        m_campi.clear();
        m_campoId = -1;
        m_id.reset();
        m_avanti.reset();
        endResetModel();
        throw;
    }
    if (m_colonneGriglia.empty())
        ColonneDaiCampi();
    else
        ColonneDallaGriglia();
    endResetModel();
    // The signal is emitted here without comparing with the old row, since the model was reset.
    m_corrente = m_righe > 0 ? 0 : -1;
    emit rigaCorrenteCambiata(m_corrente);
}

namespace {

// The Ids of `base` in the order `ordine`, the first `righe` only when given.
QString SqlId(const QString& base, const QString& campoId, const QString& ordine, std::optional<int> righe = {})
{
    // With righe 51, this gives "SELECT TOP 51 [Id] FROM (base ORDER BY order)".
    const QString top = righe ? QStringLiteral("TOP %1 ").arg(*righe) : QString();
    return QStringLiteral("SELECT %1[%2] FROM (%3 ORDER BY %4)").arg(top, campoId, base, ordine);
}

} // namespace

std::vector<qint64> DatiElenco::LeggiEstremo(bool dallaFine, int righe)
{
    // From the end, the inverse order is read; the reversal below puts the Ids back in list order.
    std::vector<qint64> id =
        LeggiId(m_connessione, SqlId(m_base, m_campi[std::size_t(m_campoId)].name,
                                     dallaFine ? m_ordineInverso : m_ordine, righe));
    if (!dallaFine)
        return id;
    std::reverse(id.begin(), id.end());
    if (std::any_of(id.begin(), id.end(), IdNullo)) {
        // Read from the end, the rows with a null Id were ranked from the end: from the top, as the
        // whole list ranks them.
        const qint64 nulli =
            db::Recordset::open(m_connessione, QStringLiteral("SELECT Count(*) FROM (%1) WHERE [%2] IS NULL")
                                                   .arg(m_base, m_campi[std::size_t(m_campoId)].name))
                .value(0)
                .toLongLong();
        for (qint64& valore : id)
            if (IdNullo(valore))
                valore = kIdNullo + nulli - 1 - (valore - kIdNullo);
    }
    return id;
}

void DatiElenco::LeggiElenco()
{
    const QString sql = SqlId(m_base, m_campi[std::size_t(m_campoId)].name, m_ordine);
    const QString chiave = ChiaveLettura(m_connessione, sql);
    const QByteArray stampo = StampoLettura(m_connessione, sql);
    // A matching held reading replaces any background read, and its Ids are shared, not read
    // again.
    if (IdElenco letti = LetturaGiaFatta(chiave, stampo)) {
        FermaLettura();
        m_id = std::move(letti);
        m_righe = int(m_id->size());
        return;
    }
    // One row more than kRigheSubito is asked for. Getting no more than kRigheSubito back means
    // the whole list has arrived, so it is held and shown whole.
    auto primi = std::make_shared<const std::vector<qint64>>(LeggiEstremo(false, kRigheSubito + 1));
    if (int(primi->size()) <= kRigheSubito) {
        FermaLettura();
        TieniLettura(chiave, stampo, primi);
        m_id = std::move(primi);
        m_righe = int(m_id->size());
        return;
    }
    // The same rows already being read (a reread before they arrived) go on being read.
    if (!m_lettura || stampo.isEmpty() || m_sqlLettura != sql || m_stampoLettura != stampo) {
        FermaLettura();
        m_sqlLettura = sql;
        m_stampoLettura = stampo;
        AvviaLettura();
    }
    // The extra Id only proved that more rows exist, so it is dropped from the rows shown.
    m_id = std::make_shared<const std::vector<qint64>>(primi->begin(), primi->end() - 1);
    m_righe = kRigheSubito;
    m_parziale = true;
}
void DatiElenco::AvviaLettura()
{
    // The reader is a child of this model, and FermaLettura gives it up.
    m_lettura = new LetturaId(m_file, m_password, m_sqlLettura, this);
    connect(m_lettura, &LetturaId::conclusa, this, &DatiElenco::LetturaConclusa);
}

void DatiElenco::FermaLettura()
{
    if (!m_lettura)
        return;
    // Disconnecting first keeps a stopped reader's conclusa from reaching LetturaConclusa through
    // this connection.
    m_lettura->disconnect(this);
    m_lettura->Ferma();
    std::exchange(m_lettura, nullptr)->deleteLater(); // it may be the sender of the signal being handled
}

void DatiElenco::LetturaConclusa()
{
    // Nothing is done with no read running, as when RecordCount or a late signal comes after
    // FermaLettura.
    if (!m_lettura)
        return;
    // Attendi blocks until the reader ends. A null result means the background read failed, so the
    // same query is run on this thread instead.
    IdElenco id = m_lettura->Attendi();
    FermaLettura();
    if (id) {
        TieniLettura(ChiaveLettura(m_connessione, m_sqlLettura), m_stampoLettura, id);
    } else {
        try {
            id = std::make_shared<const std::vector<qint64>>(LeggiId(m_connessione, m_sqlLettura)); // read here
        } catch (const db::Error&) {
            m_parziale = false; // the rows known so far stay the list
            m_dallaFine = false;
            return;
        }
    }
    // The full list replaces the partial one, as rows appended at the end or with a reset.
    MostraId(std::move(id), false, false);
}

void DatiElenco::MostraId(IdElenco id, bool parziale, bool dallaFine)
{
    const std::vector<qint64>& nuovi = *id;
    const std::vector<qint64>& mostrati = *m_id;
    const std::size_t n = mostrati.size();
    // The rows shown stay where they are when the new ones only add to them, at the end they hold.
    const bool stessoEstremo = !parziale || dallaFine == m_dallaFine;
    const bool aggiunte =
        stessoEstremo && nuovi.size() >= n &&
        (m_dallaFine ? std::equal(mostrati.begin(), mostrati.end(), nuovi.end() - std::ptrdiff_t(n))
                     : std::equal(mostrati.begin(), mostrati.end(), nuovi.begin()));
    const int nuove = int(nuovi.size() - n);
    if (aggiunte && nuove > 0) {
        if (m_dallaFine) {
            beginInsertRows({}, 0, nuove - 1);
            // Rows inserted above shift the current row down by the same number, so the same
            // record stays current.
            if (m_corrente >= 0)
                m_corrente += nuove;
        } else {
            beginInsertRows({}, int(n), int(nuovi.size()) - 1);
        }
    }
    if (!aggiunte) {
        const bool eraDallaFine = m_dallaFine;
        // The current row is remembered by Id across the reset, because its position may change.
        const std::optional<qint64> corrente =
            m_corrente >= 0 ? std::optional<qint64>(mostrati[std::size_t(m_corrente)]) : std::nullopt;
        beginResetModel();
        m_id = std::move(id);
        m_righe = int(m_id->size());
        m_parziale = parziale;
        m_dallaFine = parziale && dallaFine;
        m_corrente = -1;
        endResetModel();
        if (corrente) {
            const int riga = Cerca(*corrente);
            // The old current record is looked up again. If it is gone, the last row is chosen
            // when the list was held from the end, and the first otherwise.
            setRigaCorrente(riga >= 0 ? riga : eraDallaFine ? m_righe - 1 : 0);
        }
        return;
    }
    m_id = std::move(id);
    m_righe = int(m_id->size());
    m_parziale = parziale;
    m_dallaFine = parziale && dallaFine;
    // Additions of zero rows change only the flags, so no insertion is announced.
    if (nuove > 0)
        endInsertRows();
}

void DatiElenco::MostraEstremo(bool dallaFine, int righe)
{
    // Nothing to read when the list is whole, or when the same end already holds enough rows.
    if (!m_parziale || (dallaFine == m_dallaFine && righe <= m_righe))
        return;
    righe = std::max(righe, kRigheSubito);
    try {
        auto id = std::make_shared<const std::vector<qint64>>(LeggiEstremo(dallaFine, righe));
        // Fewer Ids than asked means the query ran out, so this end is the whole list.
        const bool tutte = int(id->size()) < righe;
        if (tutte)
            FermaLettura(); // read to the end: the list is whole
        MostraId(std::move(id), !tutte, dallaFine);
    } catch (const db::Error&) {
        // the rows shown stay
    }
}

int DatiElenco::Cerca(qint64 id, int vicino) const
{
    if (!m_id)
        return -1;
    const std::vector<qint64>& ids = *m_id;
    // The hint is checked first, then both ends inwards. With 5 Ids, positions 0, 4, 1, 3 and 2
    // are checked in turn.
    if (vicino >= 0 && vicino < m_righe && ids[std::size_t(vicino)] == id)
        return vicino;
    // From both ends inwards: a record looked for is most often near one of them.
    for (std::size_t primo = 0, ultimo = ids.size(); primo < ultimo; ++primo) {
        if (ids[primo] == id)
            return int(primo);
        if (ids[--ultimo] == id)
            return int(ultimo);
    }
    return -1;
}

int DatiElenco::RecordCount()
{
    // While a background read is running, this blocks until it ends, so the count is of the whole
    // list. If that read and the retry both fail, it is the count of the rows already known.
    if (m_lettura)
        LetturaConclusa();
    return m_righe;
}

void DatiElenco::Chiudi()
{
    beginResetModel();
    FermaLettura();
    m_parziale = false;
    m_dallaFine = false;
    m_avanti.reset();
    m_id.reset();
    m_valori.clear();
    m_righe = 0;
    m_corrente = -1;
    // The connection, file and password are cleared, so a later Refresh has to be given a
    // connection again through ImpostaConnessione.
    m_connessione.close();
    m_file.clear();
    m_password.clear();
    endResetModel();
}

void DatiElenco::setRigaCorrente(int riga)
{
    // The row is clamped to the list, and an empty list gives -1. Asking for row 100 of 40 rows
    // gives 39.
    const int nuova = m_righe == 0 ? -1 : std::clamp(riga, 0, m_righe - 1);
    if (nuova == m_corrente)
        return;
    m_corrente = nuova;
    emit rigaCorrenteCambiata(m_corrente);
}

void DatiElenco::MoveFirst()
{
    // A list held from the end is reread from the top before the first row is made current.
    if (m_dallaFine)
        MostraEstremo(false, kRigheSubito);
    setRigaCorrente(0);
}

void DatiElenco::MoveLast()
{
    if (!m_dallaFine)
        MostraEstremo(true, kRigheSubito);
    // On an empty list this gives -1, meaning no current row.
    setRigaCorrente(m_righe - 1);
}

void DatiElenco::MoveEOF()
{
    if (m_corrente < 0)
        return;
    // -1 stands for the position past the last row; the signal is emitted only when the row
    // changes.
    m_corrente = -1;
    emit rigaCorrenteCambiata(m_corrente);
}

void DatiElenco::LeggiPagina(int riga) const
{
    const std::vector<qint64>& ids = *m_id;
    // Values are read a page at a time, with pages aligned on kRighePagina. Row 2*kRighePagina+3
    // reads from row 2*kRighePagina to the end of that page, or to the last row.
    const int inizio = riga / kRighePagina * kRighePagina;
    const int fine = std::min(inizio + kRighePagina, m_righe);
    // The whole value cache is dropped when a further page could push it past kValoriTenuti.
    if (m_valori.size() + kRighePagina > kValoriTenuti)
        m_valori.clear();
    QStringList elenco;
    std::vector<qint64> nulli;
    for (int i = inizio; i < fine; ++i) {
        const qint64 id = ids[std::size_t(i)];
        // Rows already held are skipped, and null Ids are collected apart because IN cannot match
        // them.
        if (m_valori.contains(id))
            continue;
        if (IdNullo(id))
            nulli.push_back(id);
        else
            elenco << QString::number(id);
    }
    const QString& campoId = m_campi[std::size_t(m_campoId)].name;
    const auto tieni = [&](const db::Recordset& rs, qint64 id) {
        QVariantList valori;
        valori.reserve(rs.fieldCount());
        for (int campo = 0; campo < rs.fieldCount(); ++campo)
            valori << rs.value(campo);
        m_valori.insert(id, valori);
    };
    if (!elenco.isEmpty()) {
        // One IN query covers the page. Each row is stored under its own Id, so rows removed in
        // the meantime are simply missing.
        for (db::Recordset rs = db::Recordset::open(m_connessione, QStringLiteral("SELECT * FROM (%1) WHERE [%2] IN (%3)")
                                                                       .arg(m_base, campoId, elenco.join(u',')));
             !rs.isEOF(); rs.moveNext())
            tieni(rs, rs.value(m_campoId).toLongLong());
    }
    if (nulli.empty())
        return;
    // A row with a null Id, by its rank among those rows in the list's order.
    db::Recordset rs = db::Recordset::open(
        m_connessione, QStringLiteral("SELECT * FROM (%1 ORDER BY %2) WHERE [%3] IS NULL").arg(m_base, m_ordine, campoId));
    for (const qint64 id : nulli) {
        try {
            rs.setAbsolutePosition(int(id - kIdNullo) + 1);
            tieni(rs, id);
        } catch (const db::Error&) {
            // removed since the list was read
        }
    }
}

const QVariantList* DatiElenco::ValoriRiga(int riga) const
{
    const qint64 id = (*m_id)[std::size_t(riga)];
    auto valori = m_valori.constFind(id);
    if (valori == m_valori.cend()) {
        try {
            LeggiPagina(riga);
        } catch (const db::Error&) {
            return nullptr; // the file cannot be read now: the row is shown empty
        }
        valori = m_valori.constFind(id);
    }
    // Still missing after the page was read means the row has gone from the file, so nullptr is
    // returned.
    return valori == m_valori.cend() ? nullptr : &*valori;
}

db::Recordset* DatiElenco::Posiziona(int riga) const
{
    try {
        // Absolute positions count from 1.
        m_avanti->setAbsolutePosition(riga + 1);
        return &*m_avanti;
    } catch (const db::Error&) {
        return nullptr; // rows removed by another writer since the list was read: shown empty
    }
}

QVariant DatiElenco::ValoreCampo(int riga, int campo) const
{
    if (riga < 0 || riga >= m_righe)
        return {};
    if (!m_id) {
        db::Recordset* rs = Posiziona(riga);
        return rs ? rs->value(campo) : QVariant();
    }
    if (const QVariantList* valori = ValoriRiga(riga))
        return valori->at(campo);
    // A row removed since the list was read, whose values were never read: its Id alone.
    const qint64 id = (*m_id)[std::size_t(riga)];
    // Only the Id column can still show something for such a row, and only for a real Id.
    return campo == m_campoId && !IdNullo(id) ? QVariant(id) : QVariant();
}

QVariant DatiElenco::Valore(int riga, const QString& campo) const
{
    const db::FieldInfo* info = Campo(campo);
    if (!info)
        throw db::Error(db::errc::ItemNotFound, "Fields", "campo '" + campo.toStdString() + "' non trovato");
    // The field's index is its offset in m_campi.
    return ValoreCampo(riga, int(info - m_campi.data()));
}

const db::FieldInfo* DatiElenco::Campo(const QString& nome) const
{
    // Matched without case; the first field with that name is returned.
    for (const db::FieldInfo& campo : m_campi)
        if (campo.name.compare(nome, Qt::CaseInsensitive) == 0)
            return &campo;
    return nullptr;
}

int DatiElenco::TrovaId(int id)
{
    if (m_righe == 0)
        return -1;
    if (!m_id)
        return Trova(QStringLiteral("ID = %1").arg(id));
    if (const int riga = Cerca(id); riga >= 0)
        return riga;
    if (!m_parziale)
        return -1;
    // A row of the other end (where a new record usually lands); then one anywhere.
    MostraEstremo(!m_dallaFine, kRigheSubito);
    if (const int riga = Cerca(id); riga >= 0)
        return riga;
    RecordCount();
    return Cerca(id);
}

int DatiElenco::Trova(const QString& criterio)
{
    if (m_righe == 0)
        return -1;
    if (!m_id) {
        m_avanti->moveFirst();
        // A match's 1-based position is turned into a 0-based row.
        return m_avanti->find(criterio) ? m_avanti->absolutePosition() - 1 : -1;
    }
    // The whole query is read again in the list's order, so each match's position is the row it
    // holds in the list.
    db::Recordset righe = db::Recordset::open(m_connessione, m_base + QStringLiteral(" ORDER BY ") + m_ordine);
    for (bool trovata = righe.find(criterio); trovata; righe.moveNext(), trovata = righe.find(criterio)) {
        const QVariant id = righe.value(m_campoId);
        if (id.isNull())
            continue; // placed by its Id only
        const int posizione = righe.absolutePosition() - 1;
        if (m_parziale) {
            // A partial list is grown from the top to include the match's position. If the Id is
            // still missing, the list is read whole.
            MostraEstremo(false, posizione + 1);
            if (m_parziale && Cerca(id.toLongLong(), posizione) < 0)
                RecordCount();
        }
        // The match's position is given as the hint, so Cerca looks there first.
        if (const int riga = Cerca(id.toLongLong(), posizione); riga >= 0)
            return riga;
        // a row added since the list was read: the find goes on
    }
    return -1;
}

void DatiElenco::ImpostaColonne(const std::vector<colonneElenco::Colonna>& colonne)
{
    beginResetModel();
    // Grid columns whose field the query lacks keep the field -1 and show empty cells.
    m_colonneGriglia = colonne;
    ColonneDallaGriglia();
    endResetModel();
}

void DatiElenco::ColonneDaiCampi()
{
    m_colonne.clear();
    for (std::size_t i = 0; i < m_campi.size(); ++i)
        m_colonne.push_back({m_campi[i].name, int(i), Qt::AlignLeft, {}});
}

void DatiElenco::ColonneDallaGriglia()
{
    // Indexed by the grid column's alignment value: 0 is left, 1 is right, 2 is centre.
    static const Qt::Alignment allineamenti[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    m_colonne.clear();
    for (const colonneElenco::Colonna& colonna : m_colonneGriglia) {
        int campo = -1;
        for (std::size_t i = 0; i < m_campi.size(); ++i)
            if (m_campi[i].name.compare(colonna.campo, Qt::CaseInsensitive) == 0)
                campo = int(i);
        m_colonne.push_back({colonna.titolo, campo, allineamenti[int(colonna.allineamento)], colonna.formato});
    }
}

int DatiElenco::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no rows or columns.
    return parent.isValid() ? 0 : m_righe;
}

int DatiElenco::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_colonne.size());
}

bool DatiElenco::canFetchMore(const QModelIndex& parent) const
{
    // Views fetch only at the top end. A list held from the end grows through MostraEstremo
    // instead.
    return !parent.isValid() && m_parziale && !m_dallaFine;
}

void DatiElenco::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Each fetch asks for kRigheSubito more rows from the top.
    MostraEstremo(false, m_righe + kRigheSubito);
}

QVariant DatiElenco::data(const QModelIndex& indice, int ruolo) const
{
    if (!indice.isValid() || indice.column() >= int(m_colonne.size()))
        return {};
    const ColonnaModello& colonna = m_colonne[std::size_t(indice.column())];
    if (ruolo == Qt::TextAlignmentRole)
        return QVariant::fromValue(colonna.allineamento | Qt::AlignVCenter);
    if (ruolo != Qt::DisplayRole || colonna.campo < 0)
        return {};
    const QVariant valore = ValoreCampo(indice.row(), colonna.campo);
    // A null value shows an empty cell rather than formatted text.
    return valore.isNull() ? QVariant() : QVariant(Formatta(valore, colonna.formato));
}

QVariant DatiElenco::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || sezione < 0 || sezione >= int(m_colonne.size()))
        return {};
    if (ruolo == Qt::DisplayRole)
        return m_colonne[std::size_t(sezione)].titolo;
    if (ruolo == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_colonne[std::size_t(sezione)].allineamento | Qt::AlignVCenter);
    return {};
}
