#pragma once

#include "platform/page/element.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace platform::page {

// Turns HTML into Element trees with libxml2's HTML parser, which accepts the usual HTML of
// pages (unclosed elements, bare attributes) as a browser would.
class HtmlTreeBuilder {
public:
    // The whole document under a "#document" element. Throws PageError when nothing parses.
    static std::unique_ptr<Element> parseDocument(const QByteArray& html);
    // The nodes of a fragment, as they would stand inside a <body>.
    static std::vector<std::unique_ptr<Element>> parseFragment(const QString& html);
};

} // namespace platform::page
