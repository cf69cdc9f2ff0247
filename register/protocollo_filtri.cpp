// The list's filter commands and the detail block of the task page.
#include "register/frmprotocollo.h"

#include "core/datiglobali.h"
#include "core/tabelle.h"
#include "platform/db/recordset.h"
#include "shell/mainmodulo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

namespace {

const QString kDb = QStringLiteral("dbProtocollo");

// Ends an event loop when the window it watches is hidden (closed) or destroyed.
class FineFinestra : public QObject
{
public:
    // Watches both hiding and destruction, so the loop ends whether the window only hides or
    // deletes itself.
    FineFinestra(QWidget* finestra, QEventLoop& ciclo) : m_ciclo(ciclo)
    {
        finestra->installEventFilter(this);
        connect(finestra, &QObject::destroyed, this, &FineFinestra::Concludi);
    }
    bool concluso = false;

protected:
    bool eventFilter(QObject* /*oggetto*/, QEvent* evento) override
    {
        if (evento->type() == QEvent::Hide)
            Concludi();
        // The Hide event still goes on to the window; the filter only observes it.
        return false;
    }

private:
    void Concludi()
    {
        // The flag lets MostraModale skip exec when the window already hid or died during show(),
        // where a quit before exec would be lost.
        concluso = true;
        m_ciclo.quit();
    }
    QEventLoop& m_ciclo;
};

// Shows the window registered as `cNome` modal over `proprietario` until it closes, then lets it
// go. A name nobody registered acts as a dialog closed without a choice.
void MostraModale(const QString& cNome, QWidget* proprietario)
{
    // Held by QPointer because a window with WA_DeleteOnClose can delete itself while the loop
    // runs.
    QPointer<QWidget> finestra = MainModulo::CreaFinestra(cNome);
    if (!finestra)
        return;
    finestra->setWindowModality(Qt::ApplicationModal);
    // winId() on both windows creates their native windows, so windowHandle() is not null for
    // setTransientParent.
    finestra->winId();
    proprietario->window()->winId();
    finestra->windowHandle()->setTransientParent(proprietario->window()->windowHandle());
    QEventLoop ciclo;
    FineFinestra fine(finestra, ciclo);
    finestra->show();
    if (!fine.concluso)
        ciclo.exec();
    if (!finestra)
        return;
    // A window that closes itself goes on its own; one that only hides is unloaded here.
    if (finestra->isVisible())
        finestra->close();
    // close() may already have deleted a WA_DeleteOnClose window, so the pointer is checked again
    // before any delete.
    if (finestra && !finestra->testAttribute(Qt::WA_DeleteOnClose))
        delete finestra.data();
}

// The rows of the query a filter dialog left (FiltroDettaglio), each through `riga`; nothing when
// the dialog left none or the query does not open.
void RigheFiltro(const QString& cQuery, const QString& cAlias, const std::function<void(const db::Recordset&)>& riga)
{
    // An empty query means the dialog left no selection: no rows, and the callback never runs.
    if (cQuery.isEmpty())
        return;
    qoGestioneTabelle::GuardiaTabella tabella(cAlias);
    if (!qoGestioneTabelle::ApriTabella(kDb, cQuery, tabella.alias()))
        return;
    for (db::Recordset& righe = qoGestioneTabelle::colTabelle(tabella.alias()); !righe.isEOF(); righe.moveNext())
        riga(righe);
}

// "intestazione<B>name</B>" with the first row's name, or nothing.
QString DidascaliaNome(const QString& cQuery, const QString& cAlias, const QString& cIntestazione)
{
    QString cNome;
    bool lTrovato = false;
    // Only the first row's name is kept; lTrovato records that any row existed, so a first row
    // with an empty name still gives the heading with an empty bold name.
    RigheFiltro(cQuery, cAlias, [&](const db::Recordset& righe) {
        if (!lTrovato)
            cNome = righe.value(0).toString();
        lTrovato = true;
    });
    return lTrovato ? cIntestazione + QStringLiteral("<B>") + cNome.toHtmlEscaped() + QStringLiteral("</B>") : QString();
}

QString DidascaliaChiavi(const QString& cQuery, bool lTutte)
{
    QString cChiavi;
    RigheFiltro(cQuery, QStringLiteral("rsFiltroChiave"), [&](const db::Recordset& righe) {
        // One bold line per key row, in the order the query returns them.
        cChiavi += QStringLiteral("<B> ") + righe.value(0).toString().toHtmlEscaped() + QStringLiteral("</B><BR>");
    });
    if (cChiavi.isEmpty())
        return {};
    // The heading follows the session's TutteChiavi value: all keys, or at least one.
    return (lTutte ? QStringLiteral("<b>Tutte le</b> Chiavi di ricerca:<BR>")
                   : QStringLiteral("<b>Almeno</b> una Chiave di ricerca:<BR>")) +
           cChiavi;
}

} // namespace

void frmProtocollo::MenuComando(std::int32_t& nTipo, QString& cComando, std::uint8_t& /*nScheda*/,
                                bool& /*AnnullaComando*/)
{
    static const QStringList kParole{"Nominativo", "Classificazione", "Chiave", "Oggetto",
                                     "Entrata",    "Uscita",          "Riservati", "Tutti"};
    // Only menu events of type 2 whose command is one of these exact, case-sensitive words start a
    // filter; all others pass untouched.
    if (nTipo == 2 && kParole.contains(cComando, Qt::CaseSensitive))
        EseguiFiltro(cComando);
}

void frmProtocollo::EseguiFiltro(const QString& cComando)
{
    using mDittaInLinea::ImpostaDatoGlobale;
    // Each command starts from Filtro "True", an empty FiltroDettaglio and no caption; Entrata,
    // Uscita and Riservati then replace Filtro with their own condition.
    ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral("True"));
    ImpostaDatoGlobale(QStringLiteral("FiltroDettaglio"), QString());
    cFiltroHTML.clear();
    // Guards against the window being destroyed while the dialog's loop or processEvents runs.
    QPointer<frmProtocollo> vivo(this);
    // What the dialog of the command left.
    const auto dialogo = [this](const char* cNome) {
        MostraModale(QString::fromLatin1(cNome), this);
        // The value is read back from the session after the dialog closes; a dialog closed without
        // a choice leaves it empty, and no caption follows.
        return Sessione(QStringLiteral("FiltroDettaglio")).toString();
    };
    if (cComando == QLatin1String("Nominativo")) {
        cFiltroHTML = DidascaliaNome(dialogo("frmIndirizziF4"), QStringLiteral("rsFiltroIndirizzo"),
                                     QStringLiteral("Filtro Mittente-destinatario:<BR>"));
    } else if (cComando == QLatin1String("Classificazione")) {
        cFiltroHTML = DidascaliaNome(dialogo("frmClassificazioniF4"), QStringLiteral("rsFiltroClass"),
                                     QStringLiteral("Filtro Tipo classificazione:<BR>"));
    } else if (cComando == QLatin1String("Chiave")) {
        const QString cQuery = dialogo("frmChiaviRicercaF4");
        cFiltroHTML = DidascaliaChiavi(cQuery, Sessione(QStringLiteral("TutteChiavi")).toBool());
    } else if (cComando == QLatin1String("Oggetto")) {
        const QString cParola = dialogo("frmOggettoFiltro");
        if (!cParola.isEmpty())
            cFiltroHTML = QStringLiteral("Filtro: <B>Oggetto:</B><BR>") + cParola.toHtmlEscaped();
    } else if (cComando == QLatin1String("Entrata")) {
        ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral(" Entrata"));
        cFiltroHTML = QStringLiteral("Filtro: <B>Documenti in Entrata</B>");
    } else if (cComando == QLatin1String("Uscita")) {
        ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral(" NOT Entrata"));
        cFiltroHTML = QStringLiteral("Filtro: <B>Documenti in Uscita</B>");
    } else if (cComando == QLatin1String("Riservati")) {
        ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral(" Riservato"));
        cFiltroHTML = QStringLiteral("Filtro: <B>Documenti riservati</B>");
    }
    // Pending events run before the list is reread; if they destroyed the window, nothing more is
    // touched.
    QCoreApplication::processEvents();
    if (!vivo)
        return;
    // The list is reread under the new Filtro before the detail block is rebuilt with the caption.
    qoExplorerBar1->RileggeDatabase();
    AggiornaDettaglio();
    QCoreApplication::processEvents();
}

void frmProtocollo::AggiornaDettaglio()
{
    // Nothing is rebuilt while the search field is active or before the task bar exists.
    if (lCampoRicercaAttivo || !qoExplorerBar1)
        return;
    QString cOggetto;
    {
        qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("rsOggetto"));
        if (qoGestioneTabelle::ApriTabella(kDb, QStringLiteral("SELECT Oggetto, Riservato FROM Protocollo WHERE ID=?"),
                                           tabella.alias(), false, {qoExplorerBar1->IDRecord()})) {
            const db::Recordset& riga = qoGestioneTabelle::colTabelle(tabella.alias());
            if (!riga.isEOF()) {
                // A reserved entry shows "Documento riservato" instead of its subject while
                // RiservatiProtetti() is true.
                const QString cTesto = riga.value(1).toBool() && RiservatiProtetti() ? QStringLiteral("Documento riservato")
                                                                                      : riga.value(0).toString();
                cOggetto = QStringLiteral("Oggetto: ") + cTesto.toHtmlEscaped() + QStringLiteral("<BR>");
            }
        }
    }
    // The row is left open: the task page closes the table around the block.
    const QString cBlocco = QStringLiteral("<div align=\"center\">"
                                           "  <center>"
                                           "  <table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"
                                           "    <tr>"
                                           "      <td width=\"5%\" class=\"TestoTitolo\">"
                                           "      </td>"
                                           "      <td width=\"90%\" class=\"TestoNormale\">"
                                           "        <p align=\"center\">") +
                            cOggetto + cFiltroHTML +
                            QStringLiteral("</p>"
                                           "      </td>"
                                           "      <td width=\"5%\" class=\"TestoTitolo\">"
                                           "      </td>"
                                           "    </tr>");
    // The block is stored as the global HTMLDettaglio, and RisolviMacro then refreshes the task
    // page from it.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("HTMLDettaglio"), cBlocco);
    qoExplorerBar1->RisolviMacro();
}
