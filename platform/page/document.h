#pragma once

#include "platform/page/element.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::page {

class PageRuntime;

// A page that cannot be read or parsed.
class PageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the user does to an element of the page; the runtime answers each one as the page's
// markup asks (resources/menu/README.md).
enum class UserEvent {
    Click,
    Blur,   // the element lost the keyboard focus
    KeyUp,  // a key other than Enter was released in it
    Enter,  // Enter was released in it
};

// The document of a task page: the single source of truth for what the page holds and shows.
//
// It is parsed from the page's HTML (libxml2's HTML parser) and then changed only through its
// own members and those of its elements. The page's behaviour (what its script would do in a
// browser) is carried out by a runtime that the document owns, driven by the page's markup:
// clicks, the hidden input "txtInterfaceHost", card modes, sections, macros and variables.
class Document : public QObject {
    Q_OBJECT
public:
    // Reads and parses a page file (UTF-8). Throws PageError when the file cannot be read or
    // holds no HTML. The file's folder is kept as folder(), where the page's pictures are.
    static std::unique_ptr<Document> fromFile(const QString& path);
    // Parses a page held in memory (for instance unpacked from the page archive).
    // Throws PageError when the text holds no HTML.
    static std::unique_ptr<Document> fromHtml(const QByteArray& html, const QString& folder = {});
    ~Document() override;

    // The document's title: at first the page's <title>. The page sends its commands by
    // writing the title; titleChanged is emitted on every write, the same text included.
    QString title() const { return title_; }
    void setTitle(const QString& title);

    // The first element of the page with this id (case-sensitive), or nullptr.
    Element* elementById(const QString& id) const;
    // The page's elements (not the text nodes, not injected content) in document order.
    const std::vector<Element*>& elements() const { return elements_; }
    // The <body> element; an empty one when the page has none.
    Element& body() const { return *body_; }

    // The text of the page's first <script> element; "" when it has none. Writing it back
    // changes what the runtime applies from then on; without a script element it is ignored.
    QString scriptText() const;
    void setScriptText(const QString& text);

    // The width in pixels of the area the page is drawn in, as the panel that draws it
    // reports it; 0 while no panel draws the page.
    int bodyClientWidth() const { return bodyClientWidth_; }
    void setBodyClientWidth(int pixels) { bodyClientWidth_ = pixels; }

    // The folder of the page file ("" for a page parsed from memory without one).
    QString folder() const { return folder_; }

    // A user's action on an element, reported by the panel that draws the page.
    void dispatch(Element& element, UserEvent event);

signals:
    void titleChanged(const QString& title);
    // Something shown changed: a display style, a value, a tick, a content. It is emitted in the
    // middle of the runtime's work: a receiver redraws, and it does not change the document.
    void changed();
    // element's content is about to be replaced: pointers to what lies inside it die.
    void contentAboutToBeReplaced(platform::page::Element* element);
    void focusRequested(platform::page::Element* element, bool selectText);

private:
    friend class Element;

    explicit Document(const QString& folder);
    void setTree(std::unique_ptr<Element> root);
    void reindex();
    Element* firstScript() const;

    std::unique_ptr<Element> root_;
    Element* body_ = nullptr;
    std::vector<Element*> elements_;
    QHash<QString, Element*> ids_;
    QString title_;
    QString folder_;
    int bodyClientWidth_ = 0;
    std::unique_ptr<PageRuntime> runtime_;
};

} // namespace platform::page
