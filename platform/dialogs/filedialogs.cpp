/*
 * Sends the folder picker and the open-file dialog through one replaceable selector. A
 * function-local pointer starts at a QFileDialog-backed instance. Each RisposteProgrammate object
 * puts itself in on construction and puts back the pointer it found on destruction, so nested
 * scripted objects must end in reverse order of creation. DialogoApriFile converts its
 * Windows-form filter with filtroQt before asking.
 */
#include "platform/dialogs/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace dialoghi {
namespace {

class SelettoreQt : public Selettore
{
public:
    QString scegliCartella(QWidget* proprietario, const QString& cartellaIniziale, const QString& titolo) override
    {
        return QFileDialog::getExistingDirectory(proprietario, titolo, cartellaIniziale);
    }

    QString scegliFile(QWidget* proprietario, const QString& cartellaIniziale, const QString& filtro,
        const QString& titolo) override
    {
        return QFileDialog::getOpenFileName(proprietario, titolo, cartellaIniziale, filtro);
    }
};

// Returns the pointer by reference so the scripted answers can overwrite it; both statics are
// built on the first call, and the QFileDialog one lasts until exit.
Selettore*& selettoreInUso()
{
    static SelettoreQt qt;
    static Selettore* inUso = &qt;
    return inUso;
}

} // namespace

Selettore& selettore()
{
    return *selettoreInUso();
}

RisposteProgrammate::RisposteProgrammate(QList<QString> risposte)
    : m_risposte(std::move(risposte))
    , m_precedente(selettoreInUso())
{
    selettoreInUso() = this;
}

RisposteProgrammate::~RisposteProgrammate()
{
    selettoreInUso() = m_precedente;
}

QString RisposteProgrammate::prossima(Richiesta richiesta)
{
    m_richieste.append(std::move(richiesta));
    // Every request is recorded, even once the list is exhausted; from then on each answer is
    // empty, as a cancel is.
    return m_risposte.isEmpty() ? QString() : m_risposte.takeFirst();
}

QString RisposteProgrammate::scegliCartella(QWidget*, const QString& cartellaIniziale, const QString& titolo)
{
    // A folder request has no filter, so it is recorded with an empty one.
    return prossima({cartellaIniziale, {}, titolo});
}

QString RisposteProgrammate::scegliFile(QWidget*, const QString& cartellaIniziale, const QString& filtro,
    const QString& titolo)
{
    return prossima({cartellaIniziale, filtro, titolo});
}

QString filtroQt(const QString& filtroWindows)
{
    // Strips a trailing parenthesised pattern list from a description, e.g. "Descrizione (*.*)"
    // becomes "Descrizione", since the patterns are appended again below.
    static const QRegularExpression modelliInFondo(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parti = filtroWindows.split(u'|');
    QStringList filtri;
    // Walks the parts in description/pattern pairs; an odd last part has no patterns and is
    // dropped, e.g. "A|*.txt|B" gives only "A (*.txt)".
    for (qsizetype i = 0; i + 1 < parti.size(); i += 2) {
        QString descrizione = parti[i];
        descrizione.remove(modelliInFondo);
        QStringList modelli = parti[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& modello : modelli) {
            modello = modello.trimmed();
            if (modello == u"*.*")
                modello = QStringLiteral("*");
        }
        filtri.append(QStringLiteral("%1 (%2)").arg(descrizione.trimmed(), modelli.join(u' ')));
    }
    return filtri.join(QStringLiteral(";;"));
}

} // namespace dialoghi

QString QOFolderBrowser::Sfoglia() const
{
    return dialoghi::selettore().scegliCartella(Proprietario, CartellaIniziale, Titolo);
}

QString DialogoApriFile::ShowOpen()
{
    FileName = dialoghi::selettore().scegliFile(Proprietario, InitDir, dialoghi::filtroQt(Filter), DialogTitle);
    // Keeps only the name, e.g. "C:/x/a.txt" gives "a.txt"; on a cancel it is emptied too.
    FileTitle = FileName.isEmpty() ? QString() : QFileInfo(FileName).fileName();
    return FileName;
}
