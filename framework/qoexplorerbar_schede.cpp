// The task-panel control: showing the browse list, the input cards, their internal cards and the
// print cards in turn, with heading, buttons, tab order and focus.
#include "framework/qoexplorerbar.h"

#include "framework/controlli.h"
#include "framework/qointernalbutton.h"
#include "framework/twips.h"
#include "platform/dialogs/collegamento.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>

namespace {

// A control's tab stop: on gives back the focus policy the control was made with, off takes Tab
// away from it (a click still focuses it). The first change records the policy it was made with.
Qt::FocusPolicy PoliticaOriginale(QWidget* controllo)
{
    // The policy a control was made with is kept on the control itself under this property, so
    // later calls read that first policy and not one a previous ImpostaTabStop already narrowed.
    static const char* const kProprieta = "qoPoliticaFuoco";
    QVariant originale = controllo->property(kProprieta);
    // An invalid variant means nothing has been recorded yet. Recording it now is what lets a
    // control whose Tab bit was cleared get its original policy back; without it, turning a tab
    // stop off and then on would leave it off.
    if (!originale.isValid()) {
        originale = int(controllo->focusPolicy());
        controllo->setProperty(kProprieta, originale);
    }
    return Qt::FocusPolicy(originale.toInt());
}

void ImpostaTabStop(QWidget* controllo, bool tabStop)
{
    const Qt::FocusPolicy originale = PoliticaOriginale(controllo);
    // Off clears only the TabFocus bit, so a StrongFocus control keeps its click focus and loses
    // only Tab; a NoFocus control stays NoFocus either way.
    controllo->setFocusPolicy(tabStop ? originale : Qt::FocusPolicy(originale & ~Qt::TabFocus));
}

// Widgets that only hold other controls, as opposed to controls the user works: whatever takes
// no focus (plain widgets, frames, group boxes, stacked pages, their subclasses), a scroll area
// (its content) and a tab widget (its pages).
bool Contenitore(QWidget* widget)
{
    // Going through PoliticaOriginale records the policy of every widget the walk tests, and
    // judges a control whose Tab bit this code already cleared by the policy it was made with.
    return PoliticaOriginale(widget) == Qt::NoFocus || qobject_cast<QScrollArea*>(widget) ||
           qobject_cast<QTabWidget*>(widget);
}

bool CorniceDellaScheda(const QWidget* cornice, const char* nome, int scheda)
{
    if (!cornice || cornice->objectName() != QLatin1String(nome))
        return false;
    // A frame with no "index" property belongs to no card, whatever its name.
    const QVariant indice = cornice->property("index");
    return indice.isValid() && controlli::SchedaDellaCornice(indice.toInt()) == scheda;
}

} // namespace

// Text narrower than the bar gets a leading newline and two trailing spaces, and the bar is raised
// by 150 twips. At 15 twips per pixel it is then placed at y = -10 px with height 10 + 32 = 42 px;
// wider text stays at y 0 with height 32. The argument is only read, and the result is always
// empty.
QString qoExplorerBar::Intestazione(QString& cIntestazione)
{
    QString testo = cIntestazione;
    int sollevamento = 0;
    if (QFontMetrics(m_barTitle->font()).horizontalAdvance(testo) < m_barTitle->width()) {
        testo = u'\n' + testo + QStringLiteral("  ");
        sollevamento = 150;
    }
    const int px = m_twipPerPixel;
    // On a control narrower than 3400 twips plus the images this goes negative, and std::max below
    // clamps the bar's width to 0.
    const int larghezza = twips::DaPixel(width(), px) - 3400 - nLarghezzaImmagini;
    m_barTitle->setGeometry(twips::InPixel(3400, px), twips::InPixel(-sollevamento, px),
                            std::max(0, twips::InPixel(larghezza, px)), twips::InPixel(sollevamento, px) + 32);
    m_barTitle->setText(testo);
    return {};
}

void qoExplorerBar::ImpostaPulsanti(Pulsanti vista)
{
    // Index 0 is OK and index 1 is close or cancel. In the list OK shows only while picking
    // (lRicerca) or when the page has no input cards; otherwise its caption comes back from its
    // Tag.
    QPushButton* ok = m_cmdButton[0];
    switch (vista) {
    case Pulsanti::Elenco:
        ok->setText(lRicerca ? QStringLiteral("&Seleziona") : controlli::Tag(ok));
        ok->setVisible(nTotaleSchedeInput == 0 || lRicerca);
        m_cmdButton[1]->setText(QStringLiteral("&Chiudi"));
        break;
    case Pulsanti::Input:
        ok->setText(controlli::Tag(ok));
        ok->show();
        m_cmdButton[1]->setText(QStringLiteral("&Annulla"));
        break;
    case Pulsanti::Stampa:
        ok->setText(QStringLiteral("&Stampa"));
        ok->show();
        m_cmdButton[1]->setText(QStringLiteral("&Annulla"));
        break;
    }
}

void qoExplorerBar::VisualizzaSchedaInput(std::uint8_t nScheda, QString& cTitolo)
{
    // Leaving the print card first calls VisualizzaSchedaStampa(1), which can run page code, so
    // the control and its host are checked again before anything else.
    QPointer<qoExplorerBar> vivo(this);
    if (m_Visualizza == 4)
        VisualizzaSchedaStampa(1);
    if (!vivo || !m_objForm)
        return;
    // 255 opens the first card; any other number is mapped to its card through SchedaDellaCornice.
    // cTitolo is an out parameter: an empty one is filled with the frame's title.
    const std::uint8_t n = nScheda == 255 ? 0 : std::uint8_t(controlli::SchedaDellaCornice(nScheda));
    QWidget* cornice = Cornice("corInput", n);
    if (cTitolo.isEmpty() && cornice)
        cTitolo = controlli::Titolo(cornice);
    // The frame is painted white and shown, and the internal rows hidden, only when the card
    // changes, so showing the same card again leaves an open internal card as it is.
    if (n != m_SchedaInput) {
        if (cornice) {
            cornice->setAutoFillBackground(true);
            cornice->setPalette(QPalette(Qt::white));
            cornice->show();
        }
        if (QWidget* righe = Cornice("corScheda", n))
            righe->hide();
        m_SchedaInput = n;
    }
    m_etcTitolo->setText(cTitolo);
    if (cornice)
        PortaDavanti(cornice);

    ImpostaPulsanti(Pulsanti::Input);
    PosizionaPulsantiGriglia();
    m_Visualizza = 2;
    // The menu command counts cards from one: card 0 sends "EditMode1".
    InviaComandoMenu(QStringLiteral("EditMode%1").arg(m_SchedaInput + 1));
    ImpostaFuoco();
    InviaMacroMenu();
    // InviaMacroMenu can destroy the control, so the event is raised only if it survives; it gets
    // view type 2 (input) and the card number.
    if (!vivo)
        return;
    std::int32_t nTipo = 2;
    std::uint8_t scheda = m_SchedaInput;
    m_eventi.SchedaVisualizza(m_aDati, nTipo, scheda);
}

void qoExplorerBar::VisualizzaSchedaStampa(std::int32_t nModo)
{
    // Modes: 0 shows the print card, 1 hides it and forgets which one it was (255), 2 hides it and
    // returns to the list or to the input card it covered. With no print cards only focus and
    // macro run.
    if (nTotaleSchedeStampa > 0 && m_objForm) {
        // 255 means no print card was chosen; the first one is used.
        if (m_SchedaStampa == 255)
            m_SchedaStampa = 0;
        QWidget* cornice = Cornice("corStampa", m_SchedaStampa);
        if (!cornice) {
            // A print card without a frame of its own prints at once.
            StampaScheda();
            m_objForm->setFocus();
            return;
        }
        cornice->setVisible(nModo == 0);
        if (nModo == 1) {
            m_SchedaStampa = 255;
        } else if (nModo == 2) {
            m_SchedaStampa = 255;
            // An input card of 255 means the print card was opened from the list.
            if (m_SchedaInput == 255) {
                m_etcTitolo->setText(objGrid ? controlli::Tag(objGrid) : QString());
                ImpostaPulsanti(Pulsanti::Elenco);
                m_Visualizza = 3;
            } else {
                QWidget* scheda = Cornice("corInput", m_SchedaInput);
                m_etcTitolo->setText(scheda ? controlli::Titolo(scheda) : QString());
                ImpostaPulsanti(Pulsanti::Input);
                m_Visualizza = 2;
            }
        } else {
            PortaDavanti(cornice);
            ImpostaPulsanti(Pulsanti::Stampa);
            m_Visualizza = 4;
            // The event may destroy the control or the frame. The title is read back from the
            // frame afterwards, and only if the frame still exists.
            QPointer<qoExplorerBar> vivo(this);
            QPointer<QWidget> stampa(cornice);
            std::int32_t nTipo = 4;
            std::uint8_t scheda = m_SchedaStampa;
            m_eventi.SchedaVisualizza(m_aDati, nTipo, scheda);
            if (!vivo)
                return;
            if (stampa)
                m_etcTitolo->setText(controlli::Titolo(stampa));
        }
    }
    ImpostaFuoco();
    InviaMacroMenu();
}

void qoExplorerBar::VisualizzaElenco(QString& cTitolo)
{
    if (lElenco && m_objForm) {
        QPointer<qoExplorerBar> vivo(this);
        if (m_Visualizza == 4)
            VisualizzaSchedaStampa(1);
        // Closing the print card can run page code that destroys the control, hence the check
        // before the list is shown.
        if (!vivo || !m_objForm)
            return;
        // 255 means no input card. ImpostaFuoco, ImpostaSchedaInterna and VisualizzaSchedaStampa
        // all read it as "the list is shown".
        m_SchedaInput = 255;
        if (objGrid)
            objGrid->raise();
        ImpostaPulsanti(Pulsanti::Elenco);
        m_Visualizza = 3;
        InviaComandoMenu(QStringLiteral("EditModeOFF"));
        // Intestazione takes a non-const reference, so the empty heading is passed through a named
        // string.
        QString vuota;
        Intestazione(vuota);
        std::int32_t nTipo = 3;
        std::uint8_t scheda = 255;
        m_eventi.SchedaVisualizza(m_aDati, nTipo, scheda);
        if (!vivo)
            return;
        if (cTitolo.isEmpty() && objGrid)
            cTitolo = controlli::Tag(objGrid);
        // cTitolo is filled for the caller even when m_MostraTitoliScheda hides it.
        m_etcTitolo->setText(m_MostraTitoliScheda ? cTitolo : QString());
    }
    ImpostaFuoco();
    InviaMacroMenu();
}

void qoExplorerBar::PosizionaPulsantiGriglia()
{
    // The bound check also rejects 255, so in the list the strip is left as it is.
    if (!m_cmdGrid || m_SchedaInput >= aPulsantiScheda.size())
        return;
    // 0 hides the strip. 1 shows only modify. 2 shows add and delete. Any higher count shows all
    // three.
    const int pulsanti = aPulsantiScheda[m_SchedaInput].numero;
    if (pulsanti == 0) {
        m_cmdGrid->hide();
    } else if (QWidget* cornice = Cornice("corInput", m_SchedaInput)) {
        // Reparented into the card's frame, the strip moves, shows and hides with it.
        if (m_cmdGrid->parentWidget() != cornice)
            m_cmdGrid->setParent(cornice);
        m_cmdGrid->setQoAggiungiVisible(pulsanti > 1);
        m_cmdGrid->setQoEliminaVisible(pulsanti > 1);
        m_cmdGrid->setQoModificaVisible(pulsanti != 2);
        const QWidget* griglia = GrigliaInput(m_SchedaInput);
        if (griglia) {
            // The strip's right edge is aligned with the grid's, 100 twips below it. A grid nested
            // inside the frame is mapped into frame coordinates; otherwise its position is taken
            // as already relative to the frame.
            const QPoint angolo = cornice->isAncestorOf(griglia) ? griglia->mapTo(cornice, QPoint()) : griglia->pos();
            m_cmdGrid->move(angolo.x() + griglia->width() - m_cmdGrid->width(),
                            angolo.y() + griglia->height() + twips::InPixel(100, m_twipPerPixel));
        }
        m_cmdGrid->show();
    }
    // Reached even when the strip is hidden, so the edit right is stored for the next time the
    // strip shows.
    m_cmdGrid->setQoAggiungiEnabled(lModificaAbilitata);
    m_cmdGrid->setQoModificaEnabled(lModificaAbilitata);
    m_cmdGrid->setQoEliminaEnabled(lModificaAbilitata);
}

void qoExplorerBar::ImpostaSchedaInterna(std::int32_t nOperazione)
{
    if (!m_objForm)
        return;
    QWidget* righe = m_SchedaInput == 255 ? nullptr : Cornice("corScheda", m_SchedaInput);
    // 1 and 2 enter the internal card and 0 and 3 leave it; any other value only resets focus.
    // nOperazioneInterna is 2 while inside, which makes ImpostaFuoco keep Tab within the rows
    // frame.
    if (nOperazione == 1 || nOperazione == 2 || nOperazione == 0 || nOperazione == 3) {
        const bool entra = nOperazione == 1 || nOperazione == 2;
        nOperazioneInterna = entra ? 2 : 0;
        for (QWidget* elemento : {m_picHelp, static_cast<QWidget*>(m_imgChiudi), static_cast<QWidget*>(m_imgMinimizza)})
            elemento->setEnabled(!entra);
        if (m_cmdGrid)
            m_cmdGrid->setEnabled(!entra);
        ImpostaImmagini(!entra);
        if (entra) {
            if (righe) {
                righe->show();
                righe->raise();
                righe->setCursor(Qt::ArrowCursor);
            }
            // While inside, the rest of the window shows a forbidden cursor and the rows frame an
            // arrow, with the window's help, close and minimise controls and the strip disabled.
            m_objForm->setCursor(Qt::ForbiddenCursor);
        } else {
            if (righe)
                righe->hide();
            m_objForm->unsetCursor();
        }
    }
    ImpostaFuoco();
    // Operation 2 moves the focus to cancel after ImpostaFuoco, overriding the field it chose.
    if (nOperazione == 2 && m_cmdButton[1]->isEnabled() && m_cmdButton[1]->isVisible())
        m_cmdButton[1]->setFocus();
}

void qoExplorerBar::ImpostaFuoco()
{
    // Values 2, 3 and 4 are the input, list and print views; any other value changes neither tab
    // stops nor focus.
    if (!m_objForm || (m_Visualizza != 2 && m_Visualizza != 3 && m_Visualizza != 4))
        return;
    const QWidget* righe = m_SchedaInput == 255 ? nullptr : Cornice("corScheda", m_SchedaInput);
    const auto disponibile = [this](const QWidget* controllo) {
        return controllo->isVisibleTo(m_objForm) && controllo->isEnabled();
    };
    const auto partecipa = [&](const QWidget* controllo) {
        const QWidget* contenitore = controlli::CorniceDi(controllo);
        switch (m_Visualizza) {
        case 2:
            if (nOperazioneInterna != 0)
                return righe && contenitore == righe;
            return CorniceDellaScheda(contenitore, "corInput", m_SchedaInput);
        case 3:
            return controllo == objGrid;
        default:
            return CorniceDellaScheda(contenitore, "corStampa", m_SchedaStampa);
        }
    };

    QWidget* asterisco = nullptr;
    QList<QWidget*> partecipanti;
    const std::function<void(QWidget*)> percorri = [&](QWidget* genitore) {
        for (QObject* figlio : genitore->children()) {
            auto* controllo = qobject_cast<QWidget*>(figlio);
            // Other windows and this control are skipped, so the control's own buttons keep their
            // tab stops.
            if (!controllo || controllo == this || controllo->isWindow())
                continue;
            // The strip's buttons never take Tab; they are still reached by click.
            if (controllo == m_cmdGrid) {
                for (int i = 0; i < 3; ++i)
                    ImpostaTabStop(m_cmdGrid->cmdButton(i), false);
                continue;
            }
            if (Contenitore(controllo)) {
                percorri(controllo); // a label or a picture has nothing inside: no tab stop to set
                continue;
            }
            const bool dentro = partecipa(controllo);
            ImpostaTabStop(controllo, dentro);
            if (dentro)
                partecipanti.append(controllo);
            // A later "*" control overwrites an earlier one, so the last one found in the walk
            // wins.
            if (dentro && disponibile(controllo) && controlli::Tag(controllo) == QLatin1String("*"))
                asterisco = controllo;
        }
    };
    percorri(m_objForm);
    // Tab goes through the card's controls as they lie on it, top to bottom and left to right,
    // whatever the order in which the window made them or declared its fields; the panel's
    // commands come after them. The card opens on its first field in that order, unless it names
    // its own ("*"); on its first link when it has only links.
    QWidget* precedente = nullptr;
    QWidget* bersaglio = asterisco;
    QWidget* primoCollegamento = nullptr;
    for (QWidget* controllo : controlli::OrdineDiLettura(partecipanti)) {
        // Every participant is chained into the tab order, hidden or disabled ones too, but only
        // available ones can receive the opening focus.
        if (precedente)
            QWidget::setTabOrder(precedente, controllo);
        precedente = controllo;
        if (!disponibile(controllo))
            continue;
        if (qobject_cast<dialoghi::Collegamento*>(controllo)) {
            if (!primoCollegamento)
                primoCollegamento = controllo;
        } else if (!bersaglio) {
            bersaglio = controllo;
        }
    }
    if (!bersaglio)
        bersaglio = primoCollegamento;
    // A card with nothing to fill in (a print of everything) opens on its OK, not on the list it
    // covers.
    if (!bersaglio && m_cmdButton[0]->isVisibleTo(m_objForm) && m_cmdButton[0]->isEnabled())
        bersaglio = m_cmdButton[0];
    // The list always opens on its grid, after the tab stops have been set.
    if (m_Visualizza == 3)
        bersaglio = objGrid;
    if (bersaglio)
        bersaglio->setFocus();
}
