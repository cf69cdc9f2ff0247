/*
 * Builds a Document from a file or from HTML bytes, gives it the parsed tree and keeps two indexes
 * over that tree: a document-order list of elements and a map from id to element. reindex rebuilds
 * both indexes whenever an element's content is replaced. setTree creates the runtime last, after
 * the body, the title and the indexes exist. Title writes, script text and user events all pass
 * through the document.
 */
#include "platform/page/document.h"

#include "platform/page/html_parser.h"
#include "platform/page/page_runtime.h"

#include <QFile>
#include <QFileInfo>

namespace platform::page {
namespace {

// Depth-first and pre-order: a child's whole subtree is searched before its later siblings, so the
// first match in document order wins.
Element* findFirst(const Element& element, const QString& tag)
{
    for (const auto& child : element.children()) {
        if (child->tag() == tag)
            return child.get();
        if (Element* found = findFirst(*child, tag))
            return found;
    }
    return nullptr;
}

void collectElements(Element& element, std::vector<Element*>& out)
{
    for (const auto& child : element.children()) {
        // Skipping an injected node also skips its subtree, so nothing inside setInnerHtml content
        // enters elements() or the id map.
        if (child->isText() || child->isInjected())
            continue;
        out.push_back(child.get());
        collectElements(*child, out);
    }
}

} // namespace

Document::Document(const QString& folder)
    : folder_(folder)
{
}

Document::~Document() = default;

std::unique_ptr<Document> Document::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PageError("cannot read the page " + path.toStdString() + ": " + file.errorString().toStdString());
    try {
        return fromHtml(file.readAll(), QFileInfo(path).absolutePath());
    } catch (const PageError& error) {
        // The path is prefixed so that a parse error names the file it came from.
        throw PageError(path.toStdString() + ": " + error.what());
    }
}

std::unique_ptr<Document> Document::fromHtml(const QByteArray& html, const QString& folder)
{
    std::unique_ptr<Document> document(new Document(folder));
    document->setTree(HtmlTreeBuilder::parseDocument(html));
    return document;
}

void Document::setTree(std::unique_ptr<Element> root)
{
    root_ = std::move(root);
    // Marks every parsed node as belonging to this document and as not injected, so the whole tree
    // is indexed.
    root_->adopt(this, false);
    body_ = findFirst(*root_, QStringLiteral("body"));
    if (!body_) {
        // A page without <body> gets an empty one appended to the root, so body() always has an
        // element to return.
        root_->appendChild(std::make_unique<Element>(QStringLiteral("body"), this));
        body_ = root_->children().back().get();
    }
    if (const Element* title = findFirst(*root_, QStringLiteral("title")))
        title_ = title->outerText();
    reindex();
    runtime_ = std::make_unique<PageRuntime>(*this);
}

void Document::reindex()
{
    elements_.clear();
    ids_.clear();
    collectElements(*root_, elements_);
    for (Element* element : elements_) {
        const QString id = element->id();
        // The first element with a given id keeps the entry; later duplicates are ignored, which
        // is what makes elementById return the first.
        if (!id.isEmpty() && !ids_.contains(id))
            ids_.insert(id, element);
    }
}

void Document::setTitle(const QString& title)
{
    title_ = title;
    emit titleChanged(title_);
}

Element* Document::elementById(const QString& id) const
{
    return ids_.value(id, nullptr);
}

Element* Document::firstScript() const
{
    for (Element* element : elements_) {
        if (element->tag() == u"script")
            return element;
    }
    return nullptr;
}

QString Document::scriptText() const
{
    const Element* script = firstScript();
    if (!script)
        return {};
    QString text;
    for (const auto& child : script->children())
        text += child->text();
    return text;
}

void Document::setScriptText(const QString& text)
{
    // The script is not drawn, so nobody needs to hear of the change.
    if (Element* script = firstScript()) {
        // The children are cleared directly rather than through replaceContent, so no signal is
        // sent, nothing is reindexed and the new text node is not marked injected.
        script->children_.clear();
        script->appendChild(Element::makeText(text, this));
    }
}

void Document::dispatch(Element& element, UserEvent event)
{
    runtime_->handle(element, event);
}

} // namespace platform::page
