#pragma once

#include <QList>
#include <QString>

class QWidget;

// The folder picker and the open-file dialog of the program. Both ask one small interface, the
// `Selettore` in use: QFileDialog in the program, scripted answers in tests.
namespace dialoghi {

class Selettore
{
public:
    virtual ~Selettore() = default;
    // The chosen folder, empty when the user cancels.
    virtual QString scegliCartella(QWidget* proprietario, const QString& cartellaIniziale, const QString& titolo) = 0;
    // The chosen file, empty when the user cancels. `filtro` is in Qt's form ("Testi (*.txt)").
    virtual QString scegliFile(QWidget* proprietario, const QString& cartellaIniziale, const QString& filtro,
        const QString& titolo) = 0;
};

// The selector that the pickers ask; the QFileDialog one unless a test has put its own in place.
Selettore& selettore();

// Scripted answers for tests: while an object lives, every picker takes its answers, in order, from
// the list given (an empty text answers as a cancel; an exhausted list cancels too) and records
// what it was asked.
class RisposteProgrammate : public Selettore
{
public:
    struct Richiesta
    {
        QString cartellaIniziale;
        QString filtro;
        QString titolo;
    };

    explicit RisposteProgrammate(QList<QString> risposte);
    ~RisposteProgrammate() override;
    RisposteProgrammate(const RisposteProgrammate&) = delete;
    RisposteProgrammate& operator=(const RisposteProgrammate&) = delete;

    const QList<Richiesta>& richieste() const { return m_richieste; }

    QString scegliCartella(QWidget*, const QString& cartellaIniziale, const QString& titolo) override;
    QString scegliFile(QWidget*, const QString& cartellaIniziale, const QString& filtro, const QString& titolo) override;

private:
    QString prossima(Richiesta richiesta);

    QList<QString> m_risposte;
    QList<Richiesta> m_richieste;
    Selettore* m_precedente;
};

// A filter in the Windows form "Descrizione (*.*)|*.*|Testi|*.txt;*.doc" in Qt's form
// ("Descrizione (*);;Testi (*.txt *.doc)"). "*.*" means every file, so it becomes "*": names
// without a dot are included, as on Windows.
QString filtroQt(const QString& filtroWindows);

} // namespace dialoghi

// The folder picker: the chosen folder, or the empty text when the user cancels.
struct QOFolderBrowser
{
    QWidget* Proprietario = nullptr;
    QString CartellaIniziale;
    QString Titolo;

    QString Sfoglia() const;
};

// The open-file dialog: `ShowOpen` gives the chosen file (empty when the user cancels) and keeps
// it in `FileName`, with its name alone in `FileTitle`. `Filter` takes the Windows form.
struct DialogoApriFile
{
    QWidget* Proprietario = nullptr;
    QString InitDir;
    QString Filter;
    QString DialogTitle;
    QString FileName;
    QString FileTitle;

    QString ShowOpen();
};
