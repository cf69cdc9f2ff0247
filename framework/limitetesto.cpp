#include "framework/limitetesto.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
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

// The start of `testo` up to `fine`, cut between visible characters.
QString Inizio(const QString& testo, qsizetype fine)
{
    return testo.left(Confine(testo, fine));
}

// The start of `testo` that takes at most `spazio` characters once in a document ("\r\n" becomes
// one line break there), cut between visible characters.
QString InizioNelDocumento(const QString& testo, int spazio)
{
    qsizetype fine = 0;
    for (int presi = 0; presi < spazio && fine < testo.size(); ++presi)
        fine += testo[fine] == u'\r' && fine + 1 < testo.size() && testo[fine + 1] == u'\n' ? 2 : 1;
    return Inizio(testo, fine);
}

// Catches each way the user brings text into a box, but a line break typed in a multi-line one,
// before the box takes it: when what arrives does not fit, what fits goes in here, in the box's
// stead; when it fits the box goes its own way.
class Ingresso : public QObject
{
protected:
    Ingresso(QWidget* casella, QWidget* superficie)
        : QObject(casella)
    {
        casella->installEventFilter(this);
        if (superficie != casella)
            superficie->installEventFilter(this);
    }

    // Whether the bound holds and the user can change the text.
    virtual bool Attivo() const = 0;
    // What of `testo` goes in where `sostituiti` characters give way to it.
    virtual QString Adatta(const QString& testo, int sostituiti) const = 0;
    // What fits of `testo` where `sostituiti` characters give way to it, when not all of it fits.
    std::optional<QString> Ridotto(const QString& testo, int sostituiti) const
    {
        QString adatto = Adatta(testo, sostituiti);
        if (adatto.size() == testo.size())
            return std::nullopt;
        return adatto;
    }
    // The characters the selection holds.
    virtual int Selezionati() const = 0;
    // Puts `testo` in place of the selection, one undo step of its own as the box's own paste is: it
    // does not join the typing around it.
    virtual void Inserisci(const QString& testo) = 0;
    // The box's own context menu, the Paste in it cut loose from the box, and the box's own paste.
    virtual QMenu* MenuProprio() = 0;
    virtual QAction* IncollaDelMenu(QMenu* menu) = 0;
    virtual void IncollaProprio() = 0;
    // The middle button pastes the mouse selection; true when it was done here.
    virtual bool Clic(QMouseEvent* clic) = 0;
    virtual bool Rilascio(QDropEvent* rilascio) = 0;

private:
    // Only the events that bring text in reach the box: others come while it is being destroyed.
    bool eventFilter(QObject*, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::KeyPress:
            return Attivo() && Tasto(static_cast<QKeyEvent*>(evento));
        case QEvent::ContextMenu:
            return Attivo() && static_cast<QWidget*>(parent())->contextMenuPolicy() == Qt::DefaultContextMenu &&
                   Menu(static_cast<QContextMenuEvent*>(evento));
        case QEvent::MouseButtonRelease:
            return Attivo() && static_cast<QMouseEvent*>(evento)->button() == Qt::MiddleButton &&
                   QGuiApplication::clipboard()->supportsSelection() && Clic(static_cast<QMouseEvent*>(evento));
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

    // Puts in what fits of the clipboard, true, when not all of it fits; false leaves the work to the box.
    bool Incolla(QClipboard::Mode modalita)
    {
        const std::optional<QString> ridotto = Ridotto(QGuiApplication::clipboard()->text(modalita), Selezionati());
        if (ridotto)
            Inserisci(*ridotto);
        return ridotto.has_value();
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
        // A character typed where there is no room for it whole is not taken, as in a line edit:
        // taken and cut after, it would not join the typing before it in one undo step, and undoing
        // the cut would bring it back only to cut it again.
        const QString testo = tasto->text();
        const bool carattere = QChar::isPrint(testo.toUcs4().value(0)) && // a character beyond the basic plane too
                               !(tasto->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        return carattere && Adatta(testo, Selezionati()).isEmpty();
    }

    // The box's own menu, but for its Paste, which goes through the bound; true, as it is shown.
    bool Menu(QContextMenuEvent* richiesta)
    {
        QMenu* menu = MenuProprio();
        if (QAction* incolla = IncollaDelMenu(menu)) {
            connect(incolla, &QAction::triggered, this, [this] {
                if (!Incolla(QClipboard::Clipboard))
                    IncollaProprio();
            });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(richiesta->globalPos());
        return true;
    }

    // The text an input method commits replaces the selection and the range the method names.
    void MetodoDiInput(QInputMethodEvent* immissione)
    {
        if (const std::optional<QString> ridotto =
                Ridotto(immissione->commitString(), Selezionati() + immissione->replacementLength()))
            immissione->setCommitString(*ridotto, immissione->replacementStart(), immissione->replacementLength());
    }
};

// Watches one box's document: the range each change brought in, and, once the change is complete,
// the characters beyond the maximum taken away from the end of that range (a line break typed,
// the box's paste called by the program). What else brings text in is cut before it goes in:
// laying out megabytes only to take them away again freezes the window.
class Limite : public Ingresso
{
public:
    int massimo = 0;

protected:
    Limite(QWidget* casella, QWidget* superficie, QTextDocument* documento)
        : Ingresso(casella, superficie)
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

    QString Adatta(const QString& testo, int sostituiti) const override
    {
        const int caratteri = m_documento->characterCount() - 1; // less the closing paragraph mark
        return InizioNelDocumento(testo, std::max(0, massimo - caratteri + sostituiti));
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

// The bound on a QPlainTextEdit or a QTextEdit; what fits goes in as plain text.
template <class Casella>
class LimiteCasella final : public Limite
{
public:
    explicit LimiteCasella(Casella* casella)
        : Limite(casella, casella->viewport(), casella->document())
        , m_casella(casella)
    {
    }

private:
    bool Attivo() const override { return massimo > 0 && (m_casella->textInteractionFlags() & Qt::TextEditable); }

    int Selezionati() const override
    {
        const QTextCursor cursore = m_casella->textCursor();
        return cursore.selectionEnd() - cursore.selectionStart();
    }

    void Inserisci(const QString& testo) override { Inserisci(testo, m_casella->textCursor()); }

    void Inserisci(const QString& testo, QTextCursor cursore)
    {
        cursore.beginEditBlock();
        cursore.insertText(testo);
        cursore.endEditBlock();
        m_casella->setTextCursor(cursore);
        m_casella->ensureCursorVisible();
    }

    QMenu* MenuProprio() override { return m_casella->createStandardContextMenu(); }
    void IncollaProprio() override { m_casella->paste(); }

    QAction* IncollaDelMenu(QMenu* menu) override
    {
        auto* incolla = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        if (incolla)
            QObject::disconnect(incolla, &QAction::triggered, nullptr, nullptr);
        return incolla;
    }

    // What fits of `dati` where `cursore` would put it, when not all of it fits.
    std::optional<QString> RidottoDove(const QMimeData* dati, const QTextCursor& cursore) const
    {
        if (!dati)
            return std::nullopt;
        return Ridotto(dati->text(), cursore.selectionEnd() - cursore.selectionStart());
    }

    // The box pastes where the button is let go.
    bool Clic(QMouseEvent* clic) override
    {
        const QTextCursor cursore = m_casella->cursorForPosition(clic->position().toPoint());
        const std::optional<QString> ridotto =
            RidottoDove(QGuiApplication::clipboard()->mimeData(QClipboard::Selection), cursore);
        if (ridotto)
            Inserisci(*ridotto, cursore);
        return ridotto.has_value();
    }

    bool Rilascio(QDropEvent* rilascio) override
    {
        // Text moved within the box leaves its place first: it always fits.
        if (rilascio->source() == m_casella->viewport() && rilascio->dropAction() == Qt::MoveAction)
            return false;
        const QTextCursor cursore = m_casella->cursorForPosition(rilascio->position().toPoint());
        const std::optional<QString> ridotto = RidottoDove(rilascio->mimeData(), cursore);
        if (!ridotto)
            return false;
        // The box forgets the drag as when it leaves, and with it the caret shown where it would fall.
        QDragLeaveEvent uscita;
        QCoreApplication::sendEvent(m_casella->viewport(), &uscita);
        Inserisci(*ridotto, cursore);
        rilascio->acceptProposedAction();
        return true;
    }

    Casella* m_casella;
};

// The bound on a QLineEdit is its own maximum length, counted in UTF-16 units as it counts them; it
// cuts what comes in by units, so what comes in is cut here first, between visible characters.
class LimiteRiga final : public Ingresso
{
public:
    explicit LimiteRiga(QLineEdit* riga)
        : Ingresso(riga, riga)
        , m_riga(riga)
    {
    }

private:
    bool Attivo() const override { return !m_riga->isReadOnly(); }

    QString Adatta(const QString& testo, int sostituiti) const override
    {
        return Inizio(testo, std::max(0, m_riga->maxLength() - int(m_riga->text().size()) + sostituiti));
    }

    int Selezionati() const override { return m_riga->selectionLength(); }

    void Inserisci(const QString& testo) override
    {
        FineDelPasso();
        m_riga->insert(testo);
        FineDelPasso();
    }

    // QLineEdit::insert joins the typing around it in one undo step. The line edit ends a step where
    // its caret moves or where it is cleared, so its caret goes to the other end and back, or, with
    // nothing in it, it is cleared; a selection taken away ends the step by itself.
    void FineDelPasso()
    {
        if (m_riga->text().isEmpty()) {
            m_riga->clear();
        } else if (!m_riga->hasSelectedText()) {
            const int posizione = m_riga->cursorPosition();
            if (posizione < m_riga->text().size())
                m_riga->end(false);
            else
                m_riga->home(false);
            m_riga->setCursorPosition(posizione);
        }
    }

    QMenu* MenuProprio() override { return m_riga->createStandardContextMenu(); }
    void IncollaProprio() override { m_riga->paste(); }

    // The line edit's Paste has no name of its own: it is the action joined to its paste slot, by
    // the slot's name as the line edit joins it.
    QAction* IncollaDelMenu(QMenu* menu) override
    {
        for (QAction* azione : menu->actions())
            if (QObject::disconnect(azione, SIGNAL(triggered()), m_riga, SLOT(paste())))
                return azione;
        return nullptr;
    }

    // The line edit pastes where the press put the caret, in place of no selection.
    bool Clic(QMouseEvent*) override
    {
        const std::optional<QString> ridotto = Ridotto(QGuiApplication::clipboard()->text(QClipboard::Selection), 0);
        if (!ridotto)
            return false;
        m_riga->deselect();
        Inserisci(*ridotto);
        return true;
    }

    // The line edit takes the drop of what fits in the stead of what came, so that the caret, the
    // selection of what went in and the drop's answer are its own.
    bool Rilascio(QDropEvent* rilascio) override
    {
        // Text moved within the line edit is the line edit's own work.
        if (rilascio->source() == m_riga || !rilascio->mimeData() || !rilascio->mimeData()->hasText())
            return false;
        // The line edit drops in place of no selection.
        const std::optional<QString> adatto = Ridotto(rilascio->mimeData()->text(), 0);
        if (!adatto)
            return false;
        QMimeData dati;
        dati.setText(*adatto);
        QDropEvent ridotto(rilascio->position(), rilascio->possibleActions(), &dati, rilascio->buttons(),
                           rilascio->modifiers());
        ridotto.setDropAction(rilascio->dropAction());
        QCoreApplication::sendEvent(m_riga, &ridotto);
        rilascio->setDropAction(ridotto.dropAction());
        rilascio->setAccepted(ridotto.isAccepted());
        return true;
    }

    QLineEdit* m_riga;
};

template <class Tipo, class Casella>
Tipo* LimiteDi(Casella* casella)
{
    for (QObject* figlio : casella->children())
        if (auto* trovato = dynamic_cast<Tipo*>(figlio))
            return trovato;
    return new Tipo(casella);
}

} // namespace

bool Limita(QWidget* casella, int massimo)
{
    if (auto* riga = qobject_cast<QLineEdit*>(casella)) {
        LimiteDi<LimiteRiga>(riga);
        const int lunghezza = massimo > 0 ? massimo : 32767; // the line edit's own unbounded length
        if (riga->maxLength() != lunghezza)
            riga->setMaxLength(lunghezza);
        return true;
    }
    Limite* limite = nullptr;
    if (auto* semplice = qobject_cast<QPlainTextEdit*>(casella))
        limite = LimiteDi<LimiteCasella<QPlainTextEdit>>(semplice);
    else if (auto* ricco = qobject_cast<QTextEdit*>(casella))
        limite = LimiteDi<LimiteCasella<QTextEdit>>(ricco);
    if (!limite)
        return false;
    limite->massimo = massimo;
    return true;
}

} // namespace limiteTesto
