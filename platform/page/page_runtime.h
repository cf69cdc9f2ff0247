#pragma once

#include "platform/page/document.h"

#include <QHash>
#include <QString>

namespace platform::page {

// What a task page's script does, carried out in C++ from the page's markup (the attributes and
// ids that resources/menu/README.md lists): commands written into the title, the hidden input
// "txtInterfaceHost" with the texts the control sends, card modes from the first script
// element's statements, sections, macros and variables. Owned by its Document.
class PageRuntime {
public:
    explicit PageRuntime(Document& document);

    void handle(Element& element, UserEvent event);

private:
    // The page's EventoHost: write a command into the title.
    void sendCommand(const QString& command, const QString& option);
    // The page's ComandoHost: act on a text that the control wrote into txtInterfaceHost.
    void runHostText(const QString& text);
    void showMode(const QString& mode, int card);
    void applyScriptStatements();
    void setMacro(const QString& name, const QString& value);
    void putValue(const QString& id, const QString& value);

    Document& document_;
    // The last value put into each value element.
    QHash<const Element*, QString> shownValues_;
};

} // namespace platform::page
