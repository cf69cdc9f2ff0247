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

const QLocale kItaliano(QLocale::Italian, QLocale::Italy);

// Where the last ORDER BY of a Jet text starts, outside quotes, brackets and parentheses; -1 when none.
qsizetype UltimoOrderBy(const QString& sql)
{
    qsizetype trovato = -1;
    int profondita = 0;
    QChar chiusura;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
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

// The counts of lists, by file and query, with the file's stamp when they were taken.
struct Conteggio
{
    QByteArray stampo;
    int righe = 0;
};

QHash<QString, Conteggio>& Conteggi()
{
    static QHash<QString, Conteggio> conteggi;
    return conteggi;
}

QString ChiaveConteggio(const db::Connection& connessione, const QString& base)
{
    return connessione.path() + u'\n' + base;
}

// The file's stamp for a count of `base`, taken before it: a write meanwhile leaves a stamp that
// no later one equals. Empty (never equal) for a query on the clock or on chance, which counts
// other rows on the same data.
QByteArray StampoConteggio(const db::Connection& connessione, const QString& base)
{
    static const QRegularExpression kVariabile(QStringLiteral("\\b(Date|Now|Time|Rnd)\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);
    return base.contains(kVariabile) ? QByteArray() : connessione.contentStamp();
}

std::optional<int> ConteggioTenuto(const QString& chiave, const QByteArray& stampo)
{
    const auto tenuto = Conteggi().constFind(chiave);
    if (stampo.isEmpty() || tenuto == Conteggi().cend() || tenuto->stampo != stampo)
        return std::nullopt;
    return tenuto->righe;
}

void TieniConteggio(const QString& chiave, const QByteArray& stampo, int righe)
{
    constexpr qsizetype kConteggiTenuti = 64;
    if (stampo.isEmpty())
        return;
    if (Conteggi().size() >= kConteggiTenuti)
        Conteggi().clear();
    Conteggi().insert(chiave, {stampo, righe});
}

// The Id of the row at `posizione` (from 1) of `rs`, or nothing when there is no such row.
std::optional<int> IdAllaPosizione(db::Recordset& rs, int campoId, int posizione)
{
    try {
        rs.setAbsolutePosition(posizione);
        return rs.value(campoId).toInt();
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

} // namespace

DatiElenco::DatiElenco(QObject* parent)
    : QAbstractTableModel(parent)
{
}

DatiElenco::~DatiElenco() = default;

QString DatiElenco::FileDatabase(const QString& cDatabase)
{
    return cDatabase.contains(QStringLiteral(".USR")) ? cDatabase : cDatabase + QStringLiteral(".mdb");
}

void DatiElenco::ImpostaConnessione(const QString& file, const QString& password)
{
    m_file = file;
    m_password = password;
}

DatiElenco::Query DatiElenco::DividiOrdine(const QString& sql)
{
    const qsizetype order = UltimoOrderBy(sql);
    if (order < 0)
        return {sql.trimmed(), {}};
    QString ordine = sql.mid(order + 5).trimmed();
    ordine = ordine.mid(2).trimmed(); // "BY"
    return {sql.left(order).trimmed(), ordine};
}

QString DatiElenco::InvertiOrdine(const QString& ordine)
{
    QStringList invertiti;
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
    Riapri(std::nullopt);
}

bool DatiElenco::Contiene(int id)
{
    if (m_campoId < 0 || !m_connessione.isOpen())
        return false;
    db::Recordset riga = db::Recordset::open(
        m_connessione,
        QStringLiteral("SELECT Count(*) FROM (%1) WHERE [%2] = ?").arg(m_base, m_campi[std::size_t(m_campoId)].name),
        {id});
    return riga.value(0).toInt() > 0;
}

void DatiElenco::RiapriDopo(int id, bool presentePrima)
{
    // While counting the count may or may not hold the record: the list is counted afresh.
    if (m_parziale || m_campoId < 0 || id <= 0 || !m_connessione.isOpen() || m_connessione.path() != m_file) {
        Refresh();
        return;
    }
    int righe = m_righe - (presentePrima ? 1 : 0);
    const std::optional<qint64> letti = m_idLetti;
    try {
        m_idLetti = IdLetti();
        if (letti && m_idLetti) {
            // The record, and the rows other workstations added since the list was read, which join
            // now: new records take higher Ids, so the rows are those after the list's Ids.
            const QString base = DividiOrdine(m_recordSource).base;
            db::Recordset conteggio = db::Recordset::open(
                m_connessione,
                QStringLiteral("SELECT Count(*) FROM (%1) WHERE [%2] = ? OR ([%2] > ? AND [%2] <= ?)")
                    .arg(base, m_campi[std::size_t(m_campoId)].name),
                {id, *letti, *m_idLetti});
            righe += conteggio.value(0).toInt();
        } else {
            righe += Contiene(id) ? 1 : 0;
        }
    } catch (const db::Error&) {
        Refresh();
        return;
    }
    Riapri(std::max(righe, 0));
}

std::optional<qint64> DatiElenco::IdLetti()
{
    const db::FieldInfo& id = m_campi[std::size_t(m_campoId)];
    // The table's highest Id is found through its key; an Id the query computes, through the rows.
    const QString sql = id.originTable.isEmpty()
                            ? QStringLiteral("SELECT Max([%1]) FROM (%2)").arg(id.name, DividiOrdine(m_recordSource).base)
                            : QStringLiteral("SELECT Max([%1]) FROM [%2]").arg(id.originColumn, id.originTable);
    const QVariant massimo = db::Recordset::open(m_connessione, sql).value(0);
    if (massimo.isNull())
        return 0; // no rows yet
    if (massimo.typeId() != QMetaType::Int && massimo.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return massimo.toLongLong();
}

QString DatiElenco::Delimita(const QString& sql) const
{
    if (!m_idLetti)
        return sql;
    // "+ 0": the bound only filters, so that the order is still read through its index.
    return QStringLiteral("SELECT * FROM (%1) WHERE [%2] + 0 <= %3")
        .arg(sql, m_campi[std::size_t(m_campoId)].name)
        .arg(*m_idLetti);
}

void DatiElenco::Riapri(std::optional<int> righe)
{
    beginResetModel();
    m_avanti.reset();
    m_indietro.reset();
    m_sqlIndietro.clear();
    m_righe = 0;
    m_corrente = -1;
    m_parziale = false;
    m_dallaFine = false;
    try {
        if (!m_connessione.isOpen() || m_connessione.path() != m_file)
            m_connessione = db::Connection::open(m_file, m_password);
        const Query query = DividiOrdine(m_recordSource);
        std::optional<db::Recordset> primo;
        if (!righe) {
            // The fields of the query.
            primo = db::Recordset::open(m_connessione, m_recordSource);
            m_campi.clear();
            for (int i = 0; i < primo->fieldCount(); ++i)
                m_campi.push_back(primo->field(i));
            m_campoId = primo->fieldIndex(QStringLiteral("Id"));
            m_idLetti = m_campoId >= 0 ? IdLetti() : std::nullopt;
        }
        m_base = Delimita(query.base);
        if (m_campoId >= 0) {
            const QString colonnaId = QString::number(m_campoId + 1);
            const QString avanti = query.ordine.isEmpty() ? colonnaId : query.ordine + QStringLiteral(", ") + colonnaId;
            const QString indietro = query.ordine.isEmpty()
                                         ? colonnaId + QStringLiteral(" DESC")
                                         : InvertiOrdine(query.ordine) + QStringLiteral(", ") + colonnaId + QStringLiteral(" DESC");
            // The order inside the bound: SQLite keeps a subquery's order for the rows it filters.
            m_avanti = db::Recordset::open(m_connessione, Delimita(query.base + QStringLiteral(" ORDER BY ") + avanti));
            m_sqlIndietro = Delimita(query.base + QStringLiteral(" ORDER BY ") + indietro);
        } else {
            m_avanti = std::move(primo);
        }
        if (!righe && m_campoId >= 0) {
            righe = RigheDaMostrare(m_base);
        } else {
            FermaConteggio();
            if (!righe)
                righe = ContaRighe(m_base);
        }
        m_righe = *righe;
    } catch (...) {
        FermaConteggio();
        m_parziale = false;
        m_righe = 0;
        m_campi.clear();
        m_campoId = -1;
        m_idLetti.reset();
        m_base.clear();
        m_avanti.reset();
        endResetModel();
        throw;
    }
    if (m_colonneGriglia.empty())
        ColonneDaiCampi();
    else
        ColonneDallaGriglia();
    endResetModel();
    m_corrente = m_righe > 0 ? 0 : -1;
    emit rigaCorrenteCambiata(m_corrente);
}

int DatiElenco::ContaRighe(const QString& base)
{
    const QString chiave = ChiaveConteggio(m_connessione, base);
    const QByteArray stampo = StampoConteggio(m_connessione, base);
    if (const std::optional<int> tenuto = ConteggioTenuto(chiave, stampo))
        return *tenuto;
    db::Recordset conteggio = db::Recordset::open(m_connessione, QStringLiteral("SELECT Count(*) FROM (%1)").arg(base));
    const int righe = conteggio.value(0).toInt();
    TieniConteggio(chiave, stampo, righe);
    return righe;
}

int DatiElenco::RigheDaMostrare(const QString& base)
{
    const QString chiave = ChiaveConteggio(m_connessione, base);
    const QByteArray stampo = StampoConteggio(m_connessione, base);
    if (const std::optional<int> tenuto = ConteggioTenuto(chiave, stampo)) {
        FermaConteggio();
        return *tenuto;
    }
    // The same rows already being counted (a reread before the total arrived) go on being counted.
    if (!m_conteggio || stampo.isEmpty() || m_baseConteggio != base || m_stampoConteggio != stampo) {
        FermaConteggio();
        const int righe = RigheFinoA(kRigheSubito + 1);
        if (righe <= kRigheSubito) {
            TieniConteggio(chiave, stampo, righe);
            return righe;
        }
        m_stampoConteggio = stampo;
        AvviaConteggio(base);
    }
    m_parziale = true;
    return kRigheSubito;
}

void DatiElenco::AvviaConteggio(const QString& base)
{
    m_baseConteggio = base;
    m_conteggio = new ConteggioRighe(m_file, m_password, base, this);
    connect(m_conteggio, &ConteggioRighe::concluso, this, &DatiElenco::ConteggioConcluso);
}

void DatiElenco::FermaConteggio()
{
    if (!m_conteggio)
        return;
    m_conteggio->disconnect(this);
    std::exchange(m_conteggio, nullptr)->deleteLater();
}

void DatiElenco::ConteggioConcluso()
{
    if (!m_conteggio)
        return;
    const std::optional<int> righe = m_conteggio->Attendi();
    FermaConteggio();
    // The count holds the rows as they were when it ran; rows written later join at a reread.
    int totale = m_righe;
    if (righe) {
        totale = *righe;
        TieniConteggio(ChiaveConteggio(m_connessione, m_baseConteggio), m_stampoConteggio, totale);
    } else {
        try {
            totale = ContaRighe(m_baseConteggio); // the worker could not count: counted here
        } catch (const db::Error&) {
            // the rows known so far stay the list
        }
    }
    MostraTotale(totale);
}

void DatiElenco::ConcludiConteggio()
{
    if (m_conteggio)
        ConteggioConcluso();
}

void DatiElenco::MostraTotale(int righe)
{
    if (righe >= m_righe) {
        AggiungiRighe(righe - m_righe, m_dallaFine, true);
        return;
    }
    // Fewer rows than were shown (removed by another writer): the list is shown afresh.
    const bool dallaFine = m_dallaFine;
    beginResetModel();
    m_righe = righe;
    m_corrente = -1;
    m_parziale = false;
    m_dallaFine = false;
    endResetModel();
    setRigaCorrente(dallaFine ? righe - 1 : 0);
}

void DatiElenco::AggiungiRighe(int nuove, bool inCima, bool tutte)
{
    if (nuove <= 0) {
        m_parziale = m_parziale && !tutte;
        m_dallaFine = m_dallaFine && m_parziale;
        return;
    }
    if (inCima) {
        beginInsertRows({}, 0, nuove - 1);
        if (m_corrente >= 0)
            m_corrente += nuove;
    } else {
        beginInsertRows({}, m_righe, m_righe + nuove - 1);
    }
    m_righe += nuove;
    m_parziale = m_parziale && !tutte;
    m_dallaFine = m_dallaFine && m_parziale;
    endInsertRows();
}

void DatiElenco::Ancora(bool dallaFine)
{
    if (!m_parziale || m_dallaFine == dallaFine)
        return;
    beginResetModel();
    m_dallaFine = dallaFine;
    m_corrente = -1;
    endResetModel();
}

int DatiElenco::RigaDallInizio(int posizione)
{
    if (!m_parziale)
        return posizione;
    Ancora(false);
    AggiungiRighe(posizione + 1 - m_righe, false);
    return posizione;
}

int DatiElenco::RigaDallaFine(int posizione)
{
    if (m_parziale) {
        Ancora(true);
        AggiungiRighe(posizione + 1 - m_righe, true);
    }
    return m_righe - 1 - posizione;
}

int DatiElenco::RigheFinoA(int limite)
{
    try {
        m_avanti->setAbsolutePosition(limite);
        return limite;
    } catch (const db::Error&) {
        return m_avanti->recordCount(); // fewer rows: the recordset has read them all
    }
}

int DatiElenco::RecordCount()
{
    ConcludiConteggio();
    return m_righe;
}

void DatiElenco::Chiudi()
{
    beginResetModel();
    FermaConteggio();
    m_parziale = false;
    m_dallaFine = false;
    m_avanti.reset();
    m_indietro.reset();
    m_sqlIndietro.clear();
    m_base.clear();
    m_idLetti.reset();
    m_righe = 0;
    m_corrente = -1;
    m_connessione.close();
    m_file.clear();
    m_password.clear();
    endResetModel();
}

void DatiElenco::setRigaCorrente(int riga)
{
    const int nuova = m_righe == 0 ? -1 : std::clamp(riga, 0, m_righe - 1);
    if (nuova == m_corrente)
        return;
    m_corrente = nuova;
    emit rigaCorrenteCambiata(m_corrente);
}

void DatiElenco::MoveFirst()
{
    Ancora(false);
    setRigaCorrente(0);
}

void DatiElenco::MoveLast()
{
    Ancora(true);
    setRigaCorrente(m_righe - 1);
}

void DatiElenco::MoveEOF()
{
    if (m_corrente < 0)
        return;
    m_corrente = -1;
    emit rigaCorrenteCambiata(m_corrente);
}

db::Recordset* DatiElenco::Posiziona(int riga) const
{
    if (riga < 0 || riga >= m_righe || !m_avanti)
        return nullptr;
    try {
        // Each recordset reads the rows nearer its own start: a row is reached by stepping over at
        // most half of the list, and its page is held around it. While counting, the rows known
        // are those of one end.
        const int dallaFine = m_righe - 1 - riga;
        const bool indietro = !m_sqlIndietro.isEmpty() && (m_parziale ? m_dallaFine : riga > dallaFine);
        if (!indietro) {
            m_avanti->setAbsolutePosition(riga + 1);
            return &*m_avanti;
        }
        db::Recordset* rs = Indietro();
        rs->setAbsolutePosition(dallaFine + 1);
        return rs;
    } catch (const db::Error&) {
        return nullptr; // rows removed by another writer since the count: shown empty
    }
}

db::Recordset* DatiElenco::Indietro() const
{
    if (!m_indietro)
        m_indietro = db::Recordset::open(m_connessione, m_sqlIndietro);
    return &*m_indietro;
}

QVariant DatiElenco::Valore(int riga, const QString& campo) const
{
    db::Recordset* rs = Posiziona(riga);
    return rs ? rs->value(campo) : QVariant();
}

const db::FieldInfo* DatiElenco::Campo(const QString& nome) const
{
    for (const db::FieldInfo& campo : m_campi)
        if (campo.name.compare(nome, Qt::CaseInsensitive) == 0)
            return &campo;
    return nullptr;
}

int DatiElenco::TrovaId(int id)
{
    if (!m_avanti || m_righe == 0)
        return -1;
    if (const std::optional<int> riga = CercaAgliEstremi(id))
        return *riga;
    ConcludiConteggio(); // a row in the middle is placed among all the rows
    try {
        if (const std::optional<int> riga = PosizioneId(id))
            return *riga;
    } catch (const db::Error&) {
        // an order the count cannot follow: the rows are scanned instead
    }
    return Trova(QStringLiteral("ID = %1").arg(id));
}

std::optional<int> DatiElenco::CercaAgliEstremi(int id)
{
    if (m_campoId < 0)
        return std::nullopt;
    const int estremi = std::min(kRigheAgliEstremi, m_righe);
    for (int i = 0; i < estremi; ++i) {
        if (IdAllaPosizione(*Indietro(), m_campoId, i + 1) == id)
            return RigaDallaFine(i);
        if (IdAllaPosizione(*m_avanti, m_campoId, i + 1) == id)
            return RigaDallInizio(i);
    }
    return std::nullopt;
}

std::optional<int> DatiElenco::PosizioneId(int id)
{
    if (m_sqlIndietro.isEmpty() || m_campoId < 0)
        return std::nullopt;
    const Query query = DividiOrdine(m_recordSource);
    struct Termine
    {
        QString campo;
        bool discendente;
    };
    std::vector<Termine> termini;
    if (!query.ordine.isEmpty()) {
        for (QString termine : TerminiOrdine(query.ordine)) {
            bool discendente = false;
            if (termine.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
                discendente = true;
                termine.chop(5);
            } else if (termine.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
                termine.chop(4);
            }
            termine = termine.trimmed();
            termine = termine.mid(termine.lastIndexOf(u'.') + 1); // the list's column, without its table
            const db::FieldInfo* campo = Campo(termine);
            if (!campo)
                return std::nullopt; // an expression, or a column the list does not show
            termini.push_back({campo->name, discendente});
        }
    }
    const QString nomeId = m_campi[std::size_t(m_campoId)].name;
    termini.push_back({nomeId, false});

    // The row's own values in the order's columns; none: the Id is not in the list.
    QStringList colonne;
    for (const Termine& termine : termini)
        colonne << termine.campo;
    db::Recordset riga =
        db::Recordset::open(m_connessione, QStringLiteral("SELECT %1 FROM (%2) WHERE %3 = %4")
                                               .arg(colonne.join(QStringLiteral(", ")), m_base, nomeId)
                                               .arg(id));
    if (riga.isEOF())
        return -1;

    // The rows before it: equal on the first terms and before it on the next one (a null comes
    // first in an ascending order, last in a descending one).
    QStringList prima;
    QStringList uguali;
    for (std::size_t i = 0; i < termini.size(); ++i) {
        const QString& campo = termini[i].campo;
        const QVariant valore = riga.value(int(i));
        const std::optional<QString> letterale = Letterale(valore);
        if (!valore.isNull() && !letterale)
            return std::nullopt;
        QString condizione;
        if (valore.isNull())
            condizione = termini[i].discendente ? campo + QStringLiteral(" IS NOT NULL") : QString();
        else if (termini[i].discendente)
            condizione = campo + QStringLiteral(" > ") + *letterale;
        else
            condizione = QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(campo, *letterale);
        if (!condizione.isEmpty())
            prima << u'(' + (uguali + QStringList{condizione}).join(QStringLiteral(" AND ")) + u')';
        uguali << (valore.isNull() ? campo + QStringLiteral(" IS NULL") : campo + QStringLiteral(" = ") + *letterale);
    }
    int posizione = 0;
    if (!prima.isEmpty()) {
        db::Recordset conteggio = db::Recordset::open(
            m_connessione,
            QStringLiteral("SELECT Count(*) FROM (%1) WHERE %2").arg(m_base, prima.join(QStringLiteral(" OR "))));
        posizione = conteggio.value(0).toInt();
    }
    // The count follows the comparisons of the database; the row found there proves it.
    if (posizione >= m_righe || Valore(posizione, nomeId).toInt() != id)
        return std::nullopt;
    return posizione;
}

std::optional<QString> DatiElenco::Letterale(const QVariant& valore)
{
    switch (valore.typeId()) {
    case QMetaType::QString:
        return u'\'' + valore.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    case QMetaType::Int:
    case QMetaType::LongLong:
        return valore.toString();
    case QMetaType::Double:
        return QString::number(valore.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return valore.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    default:
        return std::nullopt; // dates and the rest: the rows are scanned
    }
}

int DatiElenco::Trova(const QString& criterio)
{
    if (!m_avanti || m_righe == 0)
        return -1;
    m_avanti->moveFirst();
    if (!m_avanti->find(criterio))
        return -1;
    return RigaDallInizio(m_avanti->absolutePosition() - 1);
}

void DatiElenco::ImpostaColonne(const std::vector<colonneElenco::Colonna>& colonne)
{
    beginResetModel();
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
    return parent.isValid() ? 0 : m_righe;
}

int DatiElenco::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_colonne.size());
}

bool DatiElenco::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_parziale && !m_dallaFine;
}

void DatiElenco::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        const int limite = m_righe + kRigheSubito;
        const int righe = RigheFinoA(limite);
        if (righe < limite)
            FermaConteggio(); // read to the end: the list is whole
        AggiungiRighe(righe - m_righe, false, righe < limite);
    } catch (const db::Error&) {
        // rows that cannot be read are not added
    }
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
    db::Recordset* rs = Posiziona(indice.row());
    if (!rs)
        return {};
    const QVariant valore = rs->value(colonna.campo);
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
