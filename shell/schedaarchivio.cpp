/*
 * Builds the parts shared by the archive card windows: a grey input card, a masked password box,
 * and a modal run that destroys the dialog once it has closed.
 */
#include "shell/schedaarchivio.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>

namespace schedaArchivio {

QGroupBox* CorniceInput(QWidget* host, const QString& titolo)
{
    auto* cornice = new QGroupBox(titolo, host);
    cornice->setObjectName(QStringLiteral("corInput"));
    // The "index" property goes with the object name, so this card is named "corInput(0)".
    cornice->setProperty("index", 0);
    // Without auto-fill the palette's Window colour is not painted, so the grey would not show
    // behind the card.
    cornice->setAutoFillBackground(true);
    QPalette tavolozza = cornice->palette();
    tavolozza.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    cornice->setPalette(tavolozza);
    return cornice;
}

QLineEdit* CasellaPassword(QWidget* cornice, const QString& nome)
{
    auto* casella = new QLineEdit(cornice);
    casella->setObjectName(nome);
    casella->setEchoMode(QLineEdit::Password);
    casella->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    return casella;
}

void EseguiModale(QDialog* dialogo)
{
    // The guard becomes null if the dialog deletes itself during exec; deleting a null pointer
    // then does nothing.
    const QPointer<QDialog> vivo(dialogo);
    dialogo->setWindowModality(Qt::ApplicationModal);
    dialogo->exec();
    delete vivo.data(); // closed by now: nothing of it is left on the stack
}

} // namespace schedaArchivio
