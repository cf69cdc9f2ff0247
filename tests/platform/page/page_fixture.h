#pragma once

#include "tests/support/percorsi_di_prova.h"

#include "platform/page/document.h"

#include <QString>

#include <memory>

namespace platform::page::test {

inline QString samplePagePath()
{
    return PercorsoSorgenti(QStringLiteral("resources/menu/mnuEsempio.HTM"));
}

inline std::unique_ptr<Document> loadSamplePage()
{
    return Document::fromFile(samplePagePath());
}

// What the task-panel control does to talk to the page: write a text into the hidden input and
// click it.
inline void sendToPage(Document& page, const QString& text)
{
    Element* hostInput = page.elementById(QStringLiteral("txtInterfaceHost"));
    hostInput->setValue(text);
    hostInput->click();
}

inline bool shown(const Document& page, const char* id)
{
    const Element* element = page.elementById(QString::fromLatin1(id));
    return element && element->isShown();
}

} // namespace platform::page::test
