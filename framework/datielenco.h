#pragma once

#include "framework/colonneelenco.h"
#include "framework/letturaid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The browse list's data control: it opens the list's database from its connection (a file and
// the database password), runs its record source (a Jet SELECT) and offers the rows to the host's
// grid as a table model, with a current row.
//
// Each (re)read takes the Ids of the list's rows in the list's order (the Id breaking ties) in one
// consistent reading; their number is the total, and a row's values are read as it is shown, a
// page at a time, through its Id. Until the next reread the list shows those rows, each once,
// whatever other workstations write meanwhile: a row they change keeps its place, one they remove
// keeps its place with the values last read (its Id alone when none were), and the rows they add
// join at the next reread (Refresh, or the reread after the list's own card saved). A reading is
// shared by the lists of the process that read the same query on the same data.
//
// Opening does not wait for the reading of a long list: the list shows the first kRigheSubito
// rows, or the last ones once it is moved to its end, while the Ids are read on another thread;
// the rest of the list joins when they arrive (before the rows shown, for a list shown from its
// end, the current row staying the same record; the list is shown afresh, on the same record, when
// the rows shown meanwhile are no longer those at that end). Moving to a row found from either end
// works meanwhile; what needs the total (RecordCount, a find from an Id in the middle of the list)
// waits for it.
class DatiElenco : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatiElenco(QObject* parent = nullptr);
    ~DatiElenco() override;

    // The database file of a host's cDatabase: the path with ".mdb" added, or the text itself when
    // it holds ".USR".
    static QString FileDatabase(const QString& cDatabase);

    // The connection: the file and its key. Takes effect at the next Refresh.
    void ImpostaConnessione(const QString& file, const QString& password);
    QString FileConnessione() const { return m_file; }

    QString RecordSource() const { return m_recordSource; }
    void setRecordSource(const QString& sql) { m_recordSource = sql; }

    // Reopens the rows from the record source; the first row becomes the current one. Throws
    // db::Error when the database cannot be opened or the query cannot run.
    void Refresh();
    // Releases the rows and the connection, and empties the connection.
    void Chiudi();

    // The rows of the list, waiting for the reading when it is still running.
    int RecordCount();
    // Whether the Ids are still being read: until then rowCount() holds the rows known so far.
    bool ConteggioInCorso() const { return m_parziale; }
    // The current row, -1 when there is none (an empty list).
    int RigaCorrente() const { return m_corrente; }
    void setRigaCorrente(int riga);
    void MoveFirst();
    void MoveLast();
    // Leaves the list without a current row (after its last row).
    void MoveEOF();
    // No current row (ADO's EOF).
    bool FineElenco() const { return m_corrente < 0; }

    // A field of a row, by name (db::Error for an unknown field); null for a row that cannot be read.
    QVariant Valore(int riga, const QString& campo) const;
    QVariant ValoreCorrente(const QString& campo) const { return Valore(m_corrente, campo); }
    // The field's description, or nullptr.
    const db::FieldInfo* Campo(const QString& nome) const;
    // The row whose "Id" equals `id`, or -1. While the Ids are read, looked for among the rows of
    // either end before the reading is waited for.
    int TrovaId(int id);
    // The first row, from the top, that satisfies a Find criterion ("Descrizione >= 'D''Amico'"),
    // or -1. Throws db::Error for a criterion that cannot be evaluated.
    int Trova(const QString& criterio);

    // The grid's columns (caption, bound field, alignment, format); none: one column per field.
    void ImpostaColonne(const std::vector<colonneElenco::Colonna>& colonne);

    // The query split into its part before the last ORDER BY and the order list ("" when none).
    struct Query
    {
        QString base;
        QString ordine;
    };
    static Query DividiOrdine(const QString& sql);
    // The order list read the other way round ("A, B DESC" gives "A DESC, B ASC").
    static QString InvertiOrdine(const QString& ordine);

    int rowCount(const QModelIndex& parent = {}) const override;
    // While reading, a list shown from its top grows by a page as the grid scrolls to its bottom.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

signals:
    void rigaCorrenteCambiata(int riga);

private:
    struct ColonnaModello
    {
        QString titolo;
        int campo = -1;
        Qt::Alignment allineamento = Qt::AlignLeft;
        QString formato;
    };

    // The rows that opening reads before it leaves the reading to another thread.
    static constexpr int kRigheSubito = 1000;
    // The rows whose values are read at once: those of the page of the row shown.
    static constexpr int kRighePagina = 100;
    // The rows whose values are held: beyond them, they are read again as they are shown.
    static constexpr int kValoriTenuti = 20000;

    // The Ids of the first `righe` rows of the list from its top or from its end, in the list's order.
    std::vector<qint64> LeggiEstremo(bool dallaFine, int righe);
    // The Ids of the whole list (see LetturaConclusa), shared when the same query on the same data
    // was read already; otherwise the first rows, and the reading starts on another thread.
    void LeggiElenco();
    void AvviaLettura();
    void FermaLettura();
    void LetturaConclusa();
    // Shows `id`, the whole list or (`parziale`) the rows of one end: the rows join those shown
    // when these are still at that end of `id`, otherwise the list is shown afresh on the same record.
    void MostraId(IdElenco id, bool parziale, bool dallaFine);
    // While reading: shows the rows from the list's top, or from its end, at least `righe` of them.
    void MostraEstremo(bool dallaFine, int righe);
    // The row of `id` among those shown (`vicino`: the row where it is likely), or -1.
    int Cerca(qint64 id, int vicino = 0) const;
    // The values of a row, read with its page when they are not held; nullptr for a row removed
    // since the list was read.
    const QVariantList* ValoriRiga(int riga) const;
    void LeggiPagina(int riga) const;
    db::Recordset* Posiziona(int riga) const;
    QVariant ValoreCampo(int riga, int campo) const;
    void ColonneDaiCampi();
    void ColonneDallaGriglia();

    QString m_file;
    QString m_password;
    QString m_recordSource;
    mutable db::Connection m_connessione;
    std::vector<db::FieldInfo> m_campi;
    int m_campoId = -1; // the query's field "Id"
    // Without a field "Id", the rows are read forward through one recordset.
    mutable std::optional<db::Recordset> m_avanti;
    // With one: the query, its order and its order read the other way round, the Id breaking ties.
    QString m_base;
    QString m_ordine;
    QString m_ordineInverso;
    IdElenco m_id; // the Ids of the rows shown
    mutable QHash<qint64, QVariantList> m_valori; // by Id, as last read
    int m_righe = 0;
    int m_corrente = -1;
    // The reading running on another thread, with the file's stamp before it.
    LetturaId* m_lettura = nullptr;
    QString m_sqlLettura;
    QByteArray m_stampoLettura;
    bool m_parziale = false;  // the rows shown are those of one end, the whole list not read yet
    bool m_dallaFine = false; // while partial, the rows shown are the last ones
    std::vector<colonneElenco::Colonna> m_colonneGriglia;
    std::vector<ColonnaModello> m_colonne;
};
