#include "framework/controlli.h"

#include <QGroupBox>
#include <QVariant>

namespace controlli {

QWidget* Elemento(const QWidget* finestra, const QString& nome, int indice)
{
    const QList<QWidget*> trovati = finestra->findChildren<QWidget*>(nome);
    for (QWidget* trovato : trovati) {
        const QVariant valore = trovato->property("index");
        if (valore.isValid() && valore.toInt() == indice)
            return trovato;
    }
    return nullptr;
}

int SchedaDellaCornice(int indice)
{
    return indice >= 10 ? indice / 10 - 1 : indice;
}

QWidget* CorniceDi(const QWidget* controllo)
{
    for (QWidget* contenitore = controllo ? controllo->parentWidget() : nullptr; contenitore;
         contenitore = contenitore->parentWidget()) {
        const QString nome = contenitore->objectName();
        if (nome == QLatin1String("corInput") || nome == QLatin1String("corScheda") || nome == QLatin1String("corStampa"))
            return contenitore;
    }
    return nullptr;
}

QString Titolo(const QWidget* cornice)
{
    if (const auto* gruppo = qobject_cast<const QGroupBox*>(cornice))
        return gruppo->title();
    return cornice->windowTitle();
}

void ImpostaTitolo(QWidget* cornice, const QString& titolo)
{
    if (auto* gruppo = qobject_cast<QGroupBox*>(cornice))
        gruppo->setTitle(titolo);
    else
        cornice->setWindowTitle(titolo);
}

void TogliBordo(QWidget* cornice)
{
    if (auto* gruppo = qobject_cast<QGroupBox*>(cornice))
        gruppo->setFlat(true);
    else if (auto* riquadro = qobject_cast<QFrame*>(cornice))
        riquadro->setFrameShape(QFrame::NoFrame);
}

QString Tag(const QWidget* controllo)
{
    return controllo->property("Tag").toString();
}

void ImpostaTag(QWidget* controllo, const QString& tag)
{
    controllo->setProperty("Tag", tag);
}

} // namespace controlli
