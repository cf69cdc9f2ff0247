#include "framework/limitetesto.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace limiteTesto {

namespace {

// Watches one document: the range each change brought in, and, once the change is complete, the
// characters beyond the maximum taken away from the end of that range.
class Limite : public QObject
{
public:
    explicit Limite(QTextDocument* documento)
        : QObject(documento)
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

    int massimo = 0;

private:
    void Taglia()
    {
        const int caratteri = m_documento->characterCount() - 1; // less the closing paragraph mark
        // A change of the whole document reaches past its closing paragraph mark.
        const int fine = std::min(m_fine, caratteri);
        const int aggiunti = std::min(std::exchange(m_aggiunti, 0), fine);
        const int eccesso = caratteri - massimo;
        // Text the program sets whole leaves nothing to undo: it is kept, a longer value being for
        // the field's own check to refuse.
        if (massimo <= 0 || aggiunti <= 0 || eccesso <= 0 || !m_documento->isUndoAvailable())
            return;
        int taglio = std::min(eccesso, aggiunti);
        // Half of a character outside the basic plane does not stay behind.
        if (taglio < aggiunti && m_documento->characterAt(fine - taglio - 1).isHighSurrogate())
            ++taglio;
        QTextCursor cursore(m_documento);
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

QTextDocument* Documento(QWidget* casella)
{
    if (auto* semplice = qobject_cast<QPlainTextEdit*>(casella))
        return semplice->document();
    if (auto* ricco = qobject_cast<QTextEdit*>(casella))
        return ricco->document();
    return nullptr;
}

} // namespace

bool Limita(QWidget* casella, int massimo)
{
    QTextDocument* documento = Documento(casella);
    if (!documento)
        return false;
    Limite* limite = nullptr;
    for (QObject* figlio : documento->children())
        if (auto* trovato = dynamic_cast<Limite*>(figlio))
            limite = trovato;
    if (!limite)
        limite = new Limite(documento);
    limite->massimo = massimo;
    return true;
}

} // namespace limiteTesto
