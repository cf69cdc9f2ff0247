#include "platform/dialogs/griglie.h"

#include <QAbstractItemView>
#include <QEvent>

namespace dialoghi {

namespace {

class TabGriglie : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        // A table takes Tab for its cells unless told otherwise.
        if (evento->type() == QEvent::Polish)
            if (auto* vista = qobject_cast<QAbstractItemView*>(oggetto))
                vista->setTabKeyNavigation(false);
        return false;
    }
};

} // namespace

QObject* NuovoTabGriglie(QObject* padre)
{
    return new TabGriglie(padre);
}

} // namespace dialoghi
