/*
 * Builds the main window's menu bar from the flat menu table and then answers questions about the
 * items by their position in that table. A header row opens a menu, and later rows attach to the
 * header named in cIntestazione. Each item keeps its own copy of its table row next to its
 * QAction. The setters change both the row and the action, so the enabled flag and the caption
 * stay in step with what is shown.
 */
#include "shell/barramenu.h"

#include "shell/icone.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

namespace {

// The caption as the menu shows it: a right-aligned "F1" goes to the shortcut column.
QString TestoAzione(const QString& titolo)
{
    // The caption splits at the first double blank, so "&Indice    F1" becomes "&Indice\tF1".
    const qsizetype blanks = titolo.indexOf(QStringLiteral("  "));
    return blanks < 0 ? titolo : titolo.left(blanks) + QLatin1Char('\t') + titolo.mid(blanks).trimmed();
}

} // namespace

BarraMenu::BarraMenu(const QList<shell::VoceMenuPrincipale>& voci, QMenuBar* ToolbarMenu,
                     std::function<void(const QString&)> esegui)
    : QObject(ToolbarMenu)
{
    // Headers are looked up by key, so a header must come before its items. An item whose header
    // has not been seen gets no action but still takes its index.
    QHash<QString, QMenu*> menu;
    for (const shell::VoceMenuPrincipale& dati : voci) {
        Voce voce{dati, nullptr};
        if (dati.Intestazione()) {
            QMenu* intestazione = ToolbarMenu->addMenu(dati.cTitolo);
            intestazione->setObjectName(dati.cChiave);
            menu.insert(dati.cChiave, intestazione);
            voce.azione = intestazione->menuAction();
        } else if (QMenu* padre = menu.value(dati.cIntestazione)) {
            if (dati.Separatore())
                voce.azione = dati.cTitolo.size() > 1 ? padre->addSection(dati.cTitolo.mid(1)) : padre->addSeparator();
            else {
                voce.azione = padre->addAction(shell::IconaVoce(dati.cChiave), TestoAzione(dati.cTitolo));
                voce.azione->setObjectName(dati.cChiave);
                voce.azione->setVisible(!dati.cTitolo.isEmpty());
                const QString chiave = dati.cChiave;
                // The key is captured by value, so the connection does not depend on the table row
                // that is being read.
                connect(voce.azione, &QAction::triggered, this, [esegui, chiave] { esegui(chiave); });
            }
        }
        if (voce.azione)
            voce.azione->setEnabled(dati.lAbilitata);
        // Every row is added, headers and rows without actions included, so the indices match the
        // positions in the table.
        m_voci.append(voce);
    }
}

int BarraMenu::Indice(const QString& chiave) const
{
    if (chiave.isEmpty())
        return -1;
    for (int i = 0; i < Conteggio(); ++i)
        if (m_voci[i].dati.cChiave == chiave)
            return i;
    return -1;
}

long BarraMenu::Codice(int indice) const { return valido(indice) ? m_voci[indice].dati.nCodice : 0; }
QString BarraMenu::Chiave(int indice) const { return valido(indice) ? m_voci[indice].dati.cChiave : QString(); }
QString BarraMenu::Titolo(int indice) const { return valido(indice) ? m_voci[indice].dati.cTitolo : QString(); }
// The stored flag is read, not the action, so items without an action still report their state.
bool BarraMenu::Abilitata(int indice) const { return valido(indice) && m_voci[indice].dati.lAbilitata; }
QAction* BarraMenu::Azione(int indice) const { return valido(indice) ? m_voci[indice].azione : nullptr; }

void BarraMenu::ImpostaAbilitata(int indice, bool abilitata)
{
    if (!valido(indice))
        return;
    m_voci[indice].dati.lAbilitata = abilitata;
    if (QAction* azione = m_voci[indice].azione)
        azione->setEnabled(abilitata);
}

void BarraMenu::ImpostaTitolo(int indice, const QString& titolo)
{
    if (!valido(indice))
        return;
    m_voci[indice].dati.cTitolo = titolo;
    if (QAction* azione = m_voci[indice].azione) {
        azione->setText(TestoAzione(titolo));
        azione->setVisible(!titolo.isEmpty());
    }
}

void BarraMenu::ImpostaSegno(int indice, bool segno)
{
    // The mark exists only in the action's font, so an item with no action is never marked and
    // Segno reads false.
    if (QAction* azione = Azione(indice)) {
        QFont carattere = azione->font();
        carattere.setBold(segno);
        azione->setFont(carattere);
    }
}

bool BarraMenu::Segno(int indice) const
{
    const QAction* azione = Azione(indice);
    return azione && azione->font().bold();
}
