#include "framework/limitetesto.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <optional>
#include <utility>

namespace limiteTesto {

namespace {

// `fine` pulled back to the last boundary between the visible characters of `testo` at or before
// it, so that a character made of several (an accent combined with its letter, a flag, an emoji with
// its skin tone or a joined emoji sequence) goes whole or not at all. Only the text up to `fine` is
// read, however long `testo` is: the boundary there depends on what comes before it and on the
// character after it alone.
qsizetype Confine(QStringView testo, qsizetype fine)
{
    if (fine >= testo.size())
        return testo.size();
    const QStringView letto = testo.left(fine + 2); // the character after, whole when it is a surrogate pair
    QTextBoundaryFinder confini(QTextBoundaryFinder::Grapheme, letto);
    confini.setPosition(fine);
    return confini.isAtBoundary() ? fine : confini.toPreviousBoundary();
}

// The start of `testo` that takes at most `spazio` characters once in a document ("\r\n" becomes
// one line break there), cut between visible characters.
QString Inizio(const QString& testo, int spazio)
{
    qsizetype fine = 0;
    for (int presi = 0; presi < spazio && fine < testo.size(); ++presi)
        fine += testo[fine] == u'\r' && fine + 1 < testo.size() && testo[fine + 1] == u'\n' ? 2 : 1;
    return testo.left(Confine(testo, fine));
}

// Watches one box's document: the range each change brought in, and, once the change is complete,
// the characters beyond the maximum taken away from the end of that range (a line break typed,
// the box's paste called by the program). A paste, a drop, an input method's text and a typed
// character are cut before they go in by the box's own `LimiteCasella`: laying out megabytes only
// to take them away again freezes the window.
class Limite : public QObject
{
public:
    int massimo = 0;

protected:
    Limite(QObject* casella, QTextDocument* documento)
        : QObject(casella)
        , m_documento(documento)
    {
        connect(documento, &QTextDocument::contentsChange, this, [this](int posizione, int, int aggiunti) {
            m_fine = posizione + aggiunti;
            m_aggiunti = aggiunti;
        });
        // The document is whole again only here: a change cannot be undone from within its own
        // notice of the range.
        connect(documento, &QTextDocument::contentsChanged, this, &Limite::Taglia);
    }

    // What of `testo` goes in where `sostituiti` characters give way to it.
    QString Adatta(const QString& testo, int sostituiti) const
    {
        const int caratteri = m_documento->characterCount() - 1; // less the closing paragraph mark
        return Inizio(testo, std::max(0, massimo - caratteri + sostituiti));
    }

private:
    void Taglia()
    {
        const int caratteri = m_documento->characterCount() - 1;
        // A change of the whole document reaches past its closing paragraph mark.
        const int fine = std::min(m_fine, caratteri);
        const int aggiunti = std::min(std::exchange(m_aggiunti, 0), fine);
        const int eccesso = caratteri - massimo;
        // Text the program sets whole leaves nothing to undo: it is kept, a longer value being for
        // the field's own check to refuse.
        if (massimo <= 0 || aggiunti <= 0 || eccesso <= 0 || !m_documento->isUndoAvailable())
            return;
        // What stays of the text that came in, read up to just past the cut, ends between visible characters.
        QTextCursor cursore(m_documento);
        const int inizio = fine - aggiunti;
        const int resta = aggiunti - std::min(eccesso, aggiunti);
        cursore.setPosition(inizio);
        cursore.setPosition(std::min(fine, inizio + resta + 2), QTextCursor::KeepAnchor);
        const int taglio = aggiunti - int(Confine(cursore.selectedText(), resta));
        cursore.joinPreviousEditBlock();
        cursore.setPosition(fine - taglio);
        cursore.setPosition(fine, QTextCursor::KeepAnchor);
        cursore.removeSelectedText();
        cursore.endEditBlock();
    }

    QTextDocument* m_documento;
    int m_fine = 0;
    int m_aggiunti = 0;
};

// The bound on a QPlainTextEdit or a QTextEdit. Each way the user brings text in, but a line break,
// is caught before the box takes it: when what arrives does not fit, what fits goes in here, as
// plain text, in the box's stead; when it fits the box goes its own way.
template <class Casella>
class LimiteCasella final : public Limite
{
public:
    explicit LimiteCasella(Casella* casella)
        : Limite(casella, casella->document())
        , m_casella(casella)
    {
        casella->installEventFilter(this);
        casella->viewport()->installEventFilter(this);
    }

protected:
    // Only the events that bring text in reach the box: others come while it is being destroyed.
    bool eventFilter(QObject*, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::KeyPress:
            return Attivo() && Tasto(static_cast<QKeyEvent*>(evento));
        case QEvent::ContextMenu:
            return Attivo() && m_casella->contextMenuPolicy() == Qt::DefaultContextMenu &&
                   Menu(static_cast<QContextMenuEvent*>(evento));
        case QEvent::MouseButtonRelease:
            return Attivo() && Clic(static_cast<QMouseEvent*>(evento));
        case QEvent::Drop:
            return Attivo() && Rilascio(static_cast<QDropEvent*>(evento));
        case QEvent::InputMethod:
            if (Attivo())
                MetodoDiInput(static_cast<QInputMethodEvent*>(evento));
            return false;
        default:
            return false;
        }
    }

private:
    bool Attivo() const { return massimo > 0 && (m_casella->textInteractionFlags() & Qt::TextEditable); }

    // What fits of `dati` where `cursore` would put it, when not all of it fits.
    std::optional<QString> Ridotto(const QMimeData* dati, const QTextCursor& cursore) const
    {
        if (!dati)
            return std::nullopt;
        const QString testo = dati->text();
        QString adatto = Adatta(testo, cursore.selectionEnd() - cursore.selectionStart());
        if (adatto.size() == testo.size())
            return std::nullopt;
        return adatto;
    }

    // One undo step of its own, as the box's own paste is: it does not join the typing before it.
    void Inserisci(const QString& testo, QTextCursor cursore)
    {
        cursore.beginEditBlock();
        cursore.insertText(testo);
        cursore.endEditBlock();
        m_casella->setTextCursor(cursore);
        m_casella->ensureCursorVisible();
    }

    // Puts in what fits of `dati`, true, when not all of it fits; false leaves the work to the box.
    bool InserisciRidotto(const QMimeData* dati, const QTextCursor& cursore)
    {
        const std::optional<QString> ridotto = Ridotto(dati, cursore);
        if (ridotto)
            Inserisci(*ridotto, cursore);
        return ridotto.has_value();
    }

    bool Incolla(QClipboard::Mode modalita)
    {
        return InserisciRidotto(QGuiApplication::clipboard()->mimeData(modalita), m_casella->textCursor());
    }

    bool Tasto(QKeyEvent* tasto)
    {
        if (tasto->matches(QKeySequence::Paste)) {
            // Shift+Ctrl+Insert pastes the mouse selection where there is one, as the box does.
            const bool selezione = QGuiApplication::clipboard()->supportsSelection() &&
                                   tasto->key() == Qt::Key_Insert &&
                                   tasto->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
            return Incolla(selezione ? QClipboard::Selection : QClipboard::Clipboard);
        }
        // A character typed where there is no room is not taken, as in a line edit: taken and cut
        // after, it would not join the typing before it in one undo step, and undoing the cut would
        // bring it back only to cut it again.
        const QString testo = tasto->text();
        const bool carattere = !testo.isEmpty() && testo.front().isPrint() &&
                               !(tasto->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const QTextCursor cursore = m_casella->textCursor();
        return carattere && Adatta(testo, cursore.selectionEnd() - cursore.selectionStart()).isEmpty();
    }

    // The box's own menu, but for its Paste, which goes through the bound; true, as it is shown.
    bool Menu(QContextMenuEvent* richiesta)
    {
        QMenu* menu = m_casella->createStandardContextMenu();
        if (QAction* incolla = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
            QObject::disconnect(incolla, &QAction::triggered, nullptr, nullptr);
            connect(incolla, &QAction::triggered, this, [this] {
                if (!Incolla(QClipboard::Clipboard))
                    m_casella->paste();
            });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(richiesta->globalPos());
        return true;
    }

    // The middle button pastes the mouse selection where it is let go.
    bool Clic(QMouseEvent* clic)
    {
        if (clic->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        return InserisciRidotto(QGuiApplication::clipboard()->mimeData(QClipboard::Selection),
                                m_casella->cursorForPosition(clic->position().toPoint()));
    }

    bool Rilascio(QDropEvent* rilascio)
    {
        // Text moved within the box leaves its place first: it always fits.
        if (rilascio->source() == m_casella->viewport() && rilascio->dropAction() == Qt::MoveAction)
            return false;
        const QTextCursor cursore = m_casella->cursorForPosition(rilascio->position().toPoint());
        const std::optional<QString> ridotto = Ridotto(rilascio->mimeData(), cursore);
        if (!ridotto)
            return false;
        // The box forgets the drag as when it leaves, and with it the caret shown where it would fall.
        QDragLeaveEvent uscita;
        QCoreApplication::sendEvent(m_casella->viewport(), &uscita);
        Inserisci(*ridotto, cursore);
        rilascio->acceptProposedAction();
        return true;
    }

    // The text an input method commits replaces the selection and the range the method names.
    void MetodoDiInput(QInputMethodEvent* immissione)
    {
        const QTextCursor cursore = m_casella->textCursor();
        const QString testo = immissione->commitString();
        const QString adatto =
            Adatta(testo, cursore.selectionEnd() - cursore.selectionStart() + immissione->replacementLength());
        if (adatto.size() != testo.size())
            immissione->setCommitString(adatto, immissione->replacementStart(), immissione->replacementLength());
    }

    Casella* m_casella;
};

template <class Casella>
Limite* LimiteDi(Casella* casella)
{
    for (QObject* figlio : casella->children())
        if (auto* trovato = dynamic_cast<LimiteCasella<Casella>*>(figlio))
            return trovato;
    return new LimiteCasella<Casella>(casella);
}

} // namespace

bool Limita(QWidget* casella, int massimo)
{
    Limite* limite = nullptr;
    if (auto* semplice = qobject_cast<QPlainTextEdit*>(casella))
        limite = LimiteDi(semplice);
    else if (auto* ricco = qobject_cast<QTextEdit*>(casella))
        limite = LimiteDi(ricco);
    if (!limite)
        return false;
    limite->massimo = massimo;
    return true;
}

} // namespace limiteTesto
