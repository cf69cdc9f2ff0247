#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBrowser>

class QDialog;
class QWidget;

// The program's help: HTML pages in a help folder (the program folder's "help/"), shown in one help
// window by topic (the page's file name, found without regard to case, optionally with "#anchor")
// or by help context, a number that the folder's "contesti.ini" maps to a page in its section
// "Contesti" ("12=Protocollo.htm"). While the viewer is on (`Attivo`), F1 in any window shows the
// page of the help context or topic of the focused widget or of its nearest parent that has one
// (`ImpostaContesto`, `ImpostaArgomentoWidget`), else the current topic.
class QOHelpViewer : public QObject
{
public:
    explicit QOHelpViewer(QObject* parent = nullptr);
    ~QOHelpViewer() override;

    QString CartellaGuida() const { return m_cartella; }
    void ImpostaCartellaGuida(const QString& cartella) { m_cartella = cartella; }

    bool Attivo() const { return m_attivo; }
    void ImpostaAttivo(bool attivo);

    QString Argomento() const { return m_argomento; }
    void ImpostaArgomento(const QString& argomento) { m_argomento = argomento; }

    // Shows the current topic. False, and nothing shown, when the viewer is off or the topic's
    // page does not exist.
    bool Mostra();
    // Shows the page of a help context. False when the viewer is off or the context has no page.
    bool MostraContesto(int contesto);

    // The page file of a topic, empty when the folder holds none: only plain file names inside the
    // help folder count.
    QString PaginaArgomento(const QString& argomento) const;

    // Gives a widget (and the widgets inside it that have none of their own) a help context.
    static void ImpostaContesto(QWidget* widget, int contesto);
    // Gives a widget (and the widgets inside it that have no context or topic of their own) its own
    // topic, which F1 shows whatever the current topic is.
    static void ImpostaArgomentoWidget(QWidget* widget, const QString& argomento);

    // The page browser of the help window (its window()), once a page has been shown.
    QTextBrowser* finestra() const { return m_finestra; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    bool mostraPagina(const QString& argomento);
    QString argomentoContesto(int contesto) const;

    QString m_cartella;
    QString m_argomento;
    bool m_attivo = false;
    QPointer<QDialog> m_cornice;
    QPointer<QTextBrowser> m_finestra;
};
