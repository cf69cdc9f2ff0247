#pragma once

#include "framework/colonneelenco.h"
#include "framework/conteggiorighe.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

// The browse list's data control: it opens the list's database from its connection (a file and
// the database password), runs its record source (a Jet SELECT) and offers the rows to the host's
// grid as a table model, with a current row.
//
// Rows are read as they are shown: a row in the second half is read through the same query in the
// opposite order, so the last rows (where the set-up leaves the list) cost no more than the first
// ones, whatever the size of the table, and each direction holds only the page around the row
// asked for. When the query has a field "Id", it breaks ties of the order, so that the two
// directions meet without a row shown twice.
//
// Other workstations write while the list is shown. The list holds the rows whose Id was already
// given out when it was read (new records take higher Ids): the rows added later are left out of
// every read and of the count, so that the two directions still meet on the rows counted and no
// row goes missing between them; they join at the next reread (Refresh, or the reread after the
// list's own card saved). A count holds the rows as they were when it ran, whatever is written
// meanwhile.
//
// Opening does not wait for the count of a long list (one the file as it still is has not counted
// already): the list shows the first kRigheSubito rows, or the last ones once it is moved to its
// end, while the rows are counted on another thread; the rest of the list joins when the total
// arrives (before the rows shown, for a list shown from its end, the current row staying the
// same record). Moving to a row found from either end works meanwhile; what needs the total
// (RecordCount, a find from an Id in the middle of the list) waits for it.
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
    // Reopens the rows after this list's own card added, changed or removed the record `id`, which
    // was one of the rows (`presentePrima`) or not: the count follows that record and the records
    // other workstations added since the list was read (which join now), so that the reread after
    // a confirm costs the same whatever the size of the table. Without an "Id" field, or without
    // an id, the rows are counted again.
    void RiapriDopo(int id, bool presentePrima);
    // Whether the record `id` is one of the list's rows (a look-up through its key).
    bool Contiene(int id);
    // Releases the rows and the connection, and empties the connection.
    void Chiudi();

    // The rows of the list, waiting for the count when it is still running.
    int RecordCount();
    // Whether the rows are still being counted: until then rowCount() holds the rows known so far.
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
    // The row whose "Id" equals `id`, or -1. Looked for first among the rows at both ends (where
    // a new record usually lands); then found by its position in the list's own order (the
    // rows that come before it, counted by the database) when the order is made of the list's
    // columns holding text, numbers or Booleans; otherwise by scanning from the first row.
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
    // While counting, a list shown from its top grows by a page as the grid scrolls to its bottom.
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

    // How many rows at each end TrovaId reads before it counts.
    static constexpr int kRigheAgliEstremi = 50;
    // The rows that opening reads before it leaves the count to another thread.
    static constexpr int kRigheSubito = 1000;

    void Riapri(std::optional<int> righe);
    // The highest Id given out in the list's table (the query's own, for an Id it computes); none
    // when the Ids are not whole numbers.
    std::optional<qint64> IdLetti();
    // `sql` limited to the rows whose Id is at most the highest read (unchanged without one).
    QString Delimita(const QString& sql) const;
    // The rows of the query `base`: counted by the database, unless the file holds the same data as
    // at the last count of the same query in this process (by any list).
    int ContaRighe(const QString& base);
    // The rows of the open query when the count is already known or the list is short; otherwise
    // kRigheSubito, and the count starts (or goes on) on another thread.
    int RigheDaMostrare(const QString& base);
    void AvviaConteggio(const QString& base);
    void FermaConteggio();
    void ConteggioConcluso();
    // Waits for a running count and shows the whole list.
    void ConcludiConteggio();
    void MostraTotale(int righe);
    // Shows `nuove` more rows, before those shown or after them; `tutte`: the list is then whole.
    void AggiungiRighe(int nuove, bool inCima, bool tutte = false);
    // While counting: shows the rows known from the list's top, or from its end.
    void Ancora(bool dallaFine);
    // The model's row of the row found at `posizione` (from 0) from the list's top or from its end.
    int RigaDallInizio(int posizione);
    int RigaDallaFine(int posizione);
    // The rows from the top, up to `limite`: fewer only when the list has fewer.
    int RigheFinoA(int limite);
    db::Recordset* Indietro() const;
    db::Recordset* Posiziona(int riga) const;
    std::optional<int> CercaAgliEstremi(int id);
    std::optional<int> PosizioneId(int id);
    static std::optional<QString> Letterale(const QVariant& valore);
    void ColonneDaiCampi();
    void ColonneDallaGriglia();

    QString m_file;
    QString m_password;
    QString m_recordSource;
    mutable db::Connection m_connessione; // reopened lazily by the reverse reads
    mutable std::optional<db::Recordset> m_avanti;
    mutable std::optional<db::Recordset> m_indietro;
    QString m_sqlIndietro;            // empty: the rows are read forward only
    QString m_base;                   // the query without its order, limited to the Ids read
    std::optional<qint64> m_idLetti;  // the highest Id when the list was read
    std::vector<db::FieldInfo> m_campi;
    int m_campoId = -1; // the query's field "Id"
    int m_righe = 0; // while counting, the rows known so far
    int m_corrente = -1;
    // The count running on another thread, with the query counted and the file's stamp before it.
    ConteggioRighe* m_conteggio = nullptr;
    QString m_baseConteggio;
    QByteArray m_stampoConteggio;
    bool m_parziale = false;  // the rows shown are those of one end, the total not known yet
    bool m_dallaFine = false; // while partial, the rows known are the last ones
    std::vector<colonneElenco::Colonna> m_colonneGriglia;
    std::vector<ColonnaModello> m_colonne;
};
