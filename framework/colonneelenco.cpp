/*
 * Reads the "][" column descriptions of a browse list, turns their width parts into twips and
 * applies them to a QTableView. LeggiColonna builds one Colonna. LarghezzeColonne works out every
 * width in two passes through the helpers, with the proportional columns last. ImpostaGriglia
 * gives the view its read-only look, keeps the same rows in view when rows are inserted at the
 * top, and applies the widths again after each model reset.
 */
#include "framework/colonneelenco.h"

#include "framework/datielenco.h"
#include "framework/twips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <cmath>
#include <memory>

namespace colonneElenco {

namespace {

int Intero(double valore)
{
    return int(std::nearbyint(valore)); // the default rounding mode rounds halves to even
}

bool Proporzionale(const QString& larghezza)
{
    return larghezza.endsWith(u'%') && !larghezza.startsWith(u'-');
}

// A quoted sample counts as fixed here, so it reduces the space left for the "n%" columns; a "-n%"
// width does not.
bool Fissa(const QString& larghezza)
{
    return !larghezza.startsWith(u'-') && !larghezza.endsWith(u'%');
}

double Numero(const QString& testo, const QString& larghezza)
{
    bool ok = false;
    const double numero = testo.toDouble(&ok);
    if (!ok)
        throw ColonnaNonValida("larghezza di colonna non valida: \"" + larghezza.toStdString() + "\"");
    return numero;
}

} // namespace

Colonna LeggiColonna(const QString& descrizione)
{
    // Parts past the fifth are ignored.
    const QStringList parti = descrizione.split(QStringLiteral("]["));
    if (parti.size() < 5)
        throw ColonnaNonValida("la colonna \"" + descrizione.toStdString() + "\" non ha cinque parti");
    Colonna colonna;
    colonna.titolo = parti[0];
    colonna.campo = parti[1];
    colonna.larghezza = parti[2];
    const QString allineamento = parti[3];
    // The size check is needed because a text such as "SD" would be found in "SDC" at position 0
    // and pass as left alignment.
    const qsizetype posizione = allineamento.isEmpty() ? 0 : QStringLiteral("SDC").indexOf(allineamento);
    if (posizione < 0 || allineamento.size() > 1)
        throw ColonnaNonValida("allineamento di colonna non valido: \"" + allineamento.toStdString() + "\"");
    colonna.allineamento = Allineamento(posizione);
    // The first and last characters are the delimiters; a part shorter than two characters leaves
    // the format empty.
    if (parti[4].size() >= 2)
        colonna.formato = parti[4].mid(1, parti[4].size() - 2);
    return colonna;
}

int LarghezzaColonna(const QString& larghezza, const Griglia& griglia)
{
    if (larghezza.endsWith(u'%')) {
        if (!larghezza.startsWith(u'-'))
            return 100;
        // mid drops the leading '-' and the '%'; with a grid 9000 twips wide at 15 twips per
        // pixel, "-50%" gives (9000 - 240) * 0.5 = 4380.
        const double quota = Numero(larghezza.mid(1, larghezza.size() - 2), larghezza);
        return Intero(double(griglia.larghezza - 16 * griglia.twipPerPixel) * quota / 100.0);
    }
    // The quotes are measured with the text; with no measuring function the width is 0.
    if (larghezza.startsWith(u'"'))
        return griglia.misuraTesto ? griglia.misuraTesto(larghezza) : 0;
    return Intero(Numero(larghezza, larghezza));
}

std::vector<int> LarghezzeColonne(const std::vector<Colonna>& colonne, const Griglia& griglia)
{
    std::vector<int> larghezze;
    // Example: 9000 - 255 = 8745; fixed columns of 1200 and 900 leave 6645, so "50%" gives 3322.5,
    // rounded to 3322.
    int spazio = griglia.larghezza - 17 * griglia.twipPerPixel;
    for (const Colonna& colonna : colonne) {
        larghezze.push_back(LarghezzaColonna(colonna.larghezza, griglia));
        if (Fissa(colonna.larghezza))
            spazio -= larghezze.back();
    }
    // A second pass is needed because the space is known only after every fixed column has been
    // subtracted.
    for (std::size_t i = 0; i < colonne.size(); ++i)
        if (Proporzionale(colonne[i].larghezza))
            larghezze[i] = Intero(double(spazio) * Numero(colonne[i].larghezza.chopped(1), colonne[i].larghezza) / 100.0);
    // The check runs after both passes: when the fixed columns exceed the grid, the space is
    // negative and the proportional columns are negative too.
    for (std::size_t i = 0; i < colonne.size(); ++i)
        if (larghezze[i] < 0)
            throw ColonnaNonValida("la colonna \"" + colonne[i].titolo.toStdString() +
                                   "\" non entra nell'elenco (larghezza " + std::to_string(larghezze[i]) + ")");
    return larghezze;
}

void ImpostaGriglia(QTableView& griglia, DatiElenco& dati, const std::vector<Colonna>& colonne)
{
    griglia.setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia.setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia.setSelectionMode(QAbstractItemView::SingleSelection);
    griglia.setFrameShape(QFrame::NoFrame);
    griglia.setShowGrid(false);
    griglia.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    griglia.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    griglia.setWordWrap(false);
    griglia.verticalHeader()->hide();
    griglia.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    griglia.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    griglia.horizontalHeader()->setHighlightSections(false);
    QFont carattere(QStringLiteral("Arial"), 9);
    griglia.setFont(carattere);
    QFont intestazione = griglia.horizontalHeader()->font();
    intestazione.setPointSizeF(8.25);
    griglia.horizontalHeader()->setFont(intestazione);
    // The header is two text lines high plus 4 pixels.
    griglia.horizontalHeader()->setMinimumHeight(2 * QFontMetrics(intestazione).height() + 4);
    // Rows that join above those in view (the total of a list shown from its end) leave the same
    // rows in view: the view stays at the bottom, or keeps its top row.
    struct Vista
    {
        // -1 marks an insertion that does not start at row 0; the rowsInserted handler then leaves
        // the view alone.
        int primaRiga = -1;
        bool alFondo = false;
    };
    auto vista = std::make_shared<Vista>();
    QObject::connect(&dati, &QAbstractItemModel::rowsAboutToBeInserted, &griglia,
                     [&griglia, vista](const QModelIndex&, int primo, int) {
                         const QScrollBar* barra = griglia.verticalScrollBar();
                         *vista = {primo == 0 ? griglia.rowAt(0) : -1, barra->value() == barra->maximum()};
                     });
    QObject::connect(&dati, &QAbstractItemModel::rowsInserted, &griglia,
                     [&griglia, &dati, vista](const QModelIndex&, int primo, int ultimo) {
                         if (vista->primaRiga < 0)
                             return;
                         // The layout is refreshed first so that the scroll range and row
                         // positions already include the new rows; the old top row moves down by
                         // the inserted count, e.g. row 10 becomes row 13 after 3 rows arrive at
                         // the top.
                         griglia.doItemsLayout();
                         if (vista->alFondo)
                             griglia.scrollToBottom();
                         else
                             griglia.scrollTo(dati.index(vista->primaRiga + ultimo - primo + 1, 0),
                                              QAbstractItemView::PositionAtTop);
                     });
    // With no columns the scroll handlers are still connected, but no widths are set.
    if (colonne.empty())
        return;

    const int perPixel = twips::PerPixel();
    const QFontMetrics metrica(griglia.font());
    // The widths come from the view's pixel width at the moment of the call.
    const Griglia misure{twips::DaPixel(griglia.width(), perPixel), perPixel,
                         [&](const QString& testo) { return twips::DaPixel(metrica.horizontalAdvance(testo), perPixel); }};
    const std::vector<int> larghezze = LarghezzeColonne(colonne, misure);
    dati.ImpostaColonne(colonne);
    // The widths are captured by copy because the lambda outlives this call as the modelReset
    // slot; the view is the connection's context, so the connection ends with it.
    const auto applica = [&griglia, larghezze, perPixel] {
        for (std::size_t i = 0; i < larghezze.size(); ++i)
            griglia.setColumnWidth(int(i), twips::InPixel(larghezze[i], perPixel));
    };
    applica();
    QObject::connect(&dati, &QAbstractItemModel::modelReset, &griglia, applica);
}

} // namespace colonneElenco
