/*
 * Parses HTML bytes with libxml2's lenient HTML reader and copies the resulting libxml tree into
 * owned Element trees, after which XmlDocPtr frees the libxml document. Both public calls enter
 * libxml only through parse(). TreeConverter walks the node list recursively: text and CDATA nodes
 * become text elements, element nodes get lower-cased tag and attribute names, and other node
 * kinds such as comments are dropped. parseDocument wraps the root element in a "#document"
 * element. parseFragment wraps the input in html/body markup and returns the converted children of
 * each body element.
 */
#include "platform/page/html_parser.h"

#include "platform/page/document.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

namespace platform::page {
namespace {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// Null libxml strings, such as a missing content pointer, become a null QString instead of being
// dereferenced.
QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

XmlDocPtr parse(const QByteArray& html)
{
    // Errors and warnings are silenced and network access is refused, so malformed markup is
    // repaired quietly and nothing external is fetched while parsing.
    constexpr int options = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    // The encoding is forced to UTF-8 whatever the markup declares; a null result from libxml
    // becomes an empty XmlDocPtr, which both callers check.
    return XmlDocPtr(htmlReadMemory(html.constData(), static_cast<int>(html.size()), nullptr, "UTF-8", options));
}

} // namespace

class TreeConverter {
public:
    static std::unique_ptr<Element> convert(const xmlNode* node)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            return Element::makeText(fromXml(node->content), nullptr);
        if (node->type != XML_ELEMENT_NODE)
            return nullptr;
        // Lower-casing makes later comparisons such as tag() == "input" match however the page
        // spelled the tag.
        auto element = std::make_unique<Element>(fromXml(node->name).toLower(), nullptr);
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            // xmlNodeGetContent returns a newly allocated join of the attribute's text, which is
            // copied into a QString and then released with xmlFree.
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
            element->attributes_.append({fromXml(attribute->name).toLower(), fromXml(value)});
            xmlFree(value);
        }
        // Runs after the attribute loop, so it sees every attribute of the element.
        element->takeStateFromAttributes();
        appendChildren(*element, node);
        return element;
    }

    static void appendChildren(Element& parent, const xmlNode* node)
    {
        for (const xmlNode* child = node->children; child; child = child->next) {
            if (auto converted = convert(child))
                parent.appendChild(std::move(converted));
        }
    }

    static std::unique_ptr<Element> documentOf(const xmlNode* top)
    {
        // Only the root element is converted; nodes beside the root at document level are not
        // reached.
        auto root = std::make_unique<Element>(QStringLiteral("#document"), nullptr);
        if (auto converted = convert(top))
            root->appendChild(std::move(converted));
        return root;
    }
};

std::unique_ptr<Element> HtmlTreeBuilder::parseDocument(const QByteArray& html)
{
    const XmlDocPtr doc = parse(html);
    const xmlNode* top = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!top)
        throw PageError("the page holds no HTML");
    return TreeConverter::documentOf(top);
}

std::vector<std::unique_ptr<Element>> HtmlTreeBuilder::parseFragment(const QString& html)
{
    std::vector<std::unique_ptr<Element>> nodes;
    // The wrapper makes libxml place the fragment inside a body, e.g. "<li>a</li>" comes back as
    // the body's only child, and only the body's children are returned.
    const XmlDocPtr doc = parse("<html><body>" + html.toUtf8() + "</body></html>");
    const xmlNode* top = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!top)
        return nodes;
    for (const xmlNode* section = top->children; section; section = section->next) {
        // Only element children named body, compared case-insensitively, are read; the head and
        // anything between sections are skipped.
        if (section->type != XML_ELEMENT_NODE || xmlStrcasecmp(section->name, BAD_CAST "body") != 0)
            continue;
        for (const xmlNode* child = section->children; child; child = child->next) {
            if (auto converted = TreeConverter::convert(child))
                nodes.push_back(std::move(converted));
        }
    }
    return nodes;
}

} // namespace platform::page
