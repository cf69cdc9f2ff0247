#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

namespace platform::page {

class Document;

// One node of a page's document: an element, or a run of text (tag "#text").
//
// Elements belong to their Document, which owns the whole tree; a pointer to an element stays
// valid until the element's parent has its content replaced (setInnerText / setInnerHtml) or the
// document is destroyed. Every change made through the setters below is reported by the
// document's changed() signal, so whoever draws the page can follow it.
class Element {
public:
    Element(QString tag, Document* document);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    static std::unique_ptr<Element> makeText(const QString& text, Document* document);

    bool isText() const { return tag_ == QLatin1String("#text"); }
    // Lower-case tag name ("a", "input", "div" ...), "#text" for text.
    const QString& tag() const { return tag_; }
    QString id() const { return attribute(QStringLiteral("id")); }
    // The attribute as written in the page ("" when absent); names are lower case.
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    // The text of a text node.
    const QString& text() const { return text_; }

    Element* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Element>>& children() const { return children_; }
    Document* document() const { return document_; }
    // True for content put in by setInnerHtml / setInnerText: shown, but never found by id
    // and never driven by the page's runtime.
    bool isInjected() const { return injected_; }

    // The text the element shows: every text inside it, runs of blanks and line ends collapsed
    // to one blank, trimmed; a <br> gives a line end. Hidden elements have their text too.
    QString outerText() const;

    // The value of a form field (<input>); "" for other elements.
    QString value() const { return value_; }
    void setValue(const QString& value);

    // The ticked state of a check box or option button. Ticking an option button clears the
    // other option buttons of the page with the same name, as a browser does.
    bool checked() const { return checked_; }
    void setChecked(bool checked);

    // The inline display style ("none", "block", "" when the page sets none).
    QString display() const { return display_; }
    void setDisplay(const QString& display);
    // Neither this element nor any element around it has the display style "none".
    bool isShown() const;

    // A click, as the user's click would do: the page's runtime carries out what the page's
    // markup binds to it (see resources/menu/README.md).
    void click();
    // Asks whoever draws the page to give this element the keyboard focus (and select its text).
    void focus(bool selectText = false);

    // The content as HTML, for drawing the parts that a page shows as HTML.
    QString innerHtml() const;
    // Replaces the content with a text or with parsed HTML. The new content is only shown: the
    // ids in it are not looked up and the runtime does not act on it.
    void setInnerText(const QString& text);
    void setInnerHtml(const QString& html);

private:
    friend class Document;
    friend class TreeConverter;

    void appendChild(std::unique_ptr<Element> child);
    void takeStateFromAttributes();
    void replaceContent(std::vector<std::unique_ptr<Element>> children);
    // Sets a shown property and reports the change, if it is one.
    void change(QString& field, const QString& value);
    void appendText(QString& out) const;
    void appendHtml(QString& out) const;
    void adopt(Document* document, bool injected);

    QString tag_;
    QString text_;
    QList<QPair<QString, QString>> attributes_;
    QString display_;
    QString value_;
    bool checked_ = false;
    bool injected_ = false;
    Document* document_ = nullptr;
    Element* parent_ = nullptr;
    std::vector<std::unique_ptr<Element>> children_;
};

} // namespace platform::page
