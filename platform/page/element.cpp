/*
 * Implements page nodes: attribute lookup over an ordered list, text and HTML written out by
 * recursive walks, and setters that store a shown state and emit the owning document's changed
 * signal. Content replacement emits contentAboutToBeReplaced first, then destroys the old
 * children, adopts the new ones as injected and has the document reindex. A node with no document
 * changes without any signal.
 */
#include "platform/page/element.h"

#include "platform/page/document.h"
#include "platform/page/html_parser.h"

#include <QStringList>

namespace platform::page {
namespace {

// Stands for a <br> while the text is being collapsed, so that its line end survives.
constexpr QChar lineBreakMark(0x2028);

// A void tag is written without children and without a closing tag.
bool isVoidTag(const QString& tag)
{
    static const QStringList voidTags{"area", "base", "br", "col", "hr", "img", "input", "link", "meta", "wbr"};
    return voidTags.contains(tag);
}

QString displayOfStyle(const QString& style)
{
    // The first display declaration wins and its name is matched without regard to case:
    // "color:red; Display: None" gives "none".
    for (const QString& declaration : style.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        // colon > 0 also rejects a declaration that begins with a colon.
        if (colon > 0 && declaration.left(colon).trimmed().compare(u"display", Qt::CaseInsensitive) == 0)
            return declaration.mid(colon + 1).trimmed().toLower();
    }
    return {};
}

// Each run of white space becomes one blank, and blanks at the start or after a line break are
// dropped: "a \n b<br> c" gives "a b\nc".
QString collapseBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (c.isSpace() && c != lineBreakMark) {
            // A blank is remembered only when text other than a line break comes before it;
            // otherwise leading blanks and blanks after a <br> vanish.
            pendingBlank = !out.isEmpty() && out.back() != lineBreakMark;
            continue;
        }
        if (pendingBlank && c != lineBreakMark)
            out += u' ';
        pendingBlank = false;
        out += c;
    }
    out.replace(lineBreakMark, u'\n');
    // trimmed() also drops a '\n' left by a <br> at either end.
    return out.trimmed();
}

} // namespace

Element::Element(QString tag, Document* document)
    : tag_(std::move(tag))
    , document_(document)
{
}

std::unique_ptr<Element> Element::makeText(const QString& text, Document* document)
{
    auto node = std::make_unique<Element>(QStringLiteral("#text"), document);
    node->text_ = text;
    return node;
}

QString Element::attribute(const QString& name) const
{
    for (const auto& [key, value] : attributes_) {
        if (key == name)
            return value;
    }
    return {};
}

bool Element::hasAttribute(const QString& name) const
{
    for (const auto& attribute : attributes_) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

QString Element::outerText() const
{
    QString text;
    appendText(text);
    return collapseBlanks(text);
}

void Element::appendText(QString& out) const
{
    if (isText()) {
        out += text_;
        return;
    }
    if (tag_ == u"br") {
        out += lineBreakMark;
        return;
    }
    for (const auto& child : children_)
        child->appendText(out);
}

void Element::setValue(const QString& value)
{
    change(value_, value);
}

void Element::setChecked(bool checked)
{
    if (checked_ == checked)
        return;
    checked_ = checked;
    // Without a document only the field changes, and no option buttons are cleared.
    if (!document_)
        return;
    // The other buttons are cleared directly, so one changed() covers the whole group. Only
    // buttons in elements() are visited, so injected content is untouched.
    if (checked && attribute(QStringLiteral("type")).compare(u"radio", Qt::CaseInsensitive) == 0) {
        const QString name = attribute(QStringLiteral("name"));
        for (Element* other : document_->elements()) {
            if (other != this && other->tag_ == u"input" && other->attribute(QStringLiteral("name")) == name
                && other->attribute(QStringLiteral("type")).compare(u"radio", Qt::CaseInsensitive) == 0)
                other->checked_ = false;
        }
    }
    emit document_->changed();
}

void Element::setDisplay(const QString& display)
{
    change(display_, display);
}

void Element::change(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    if (document_)
        emit document_->changed();
}

bool Element::isShown() const
{
    for (const Element* e = this; e; e = e->parent_) {
        if (e->display_ == u"none")
            return false;
    }
    return true;
}

void Element::click()
{
    if (document_)
        document_->dispatch(*this, UserEvent::Click);
}

void Element::focus(bool selectText)
{
    if (document_)
        emit document_->focusRequested(this, selectText);
}

QString Element::innerHtml() const
{
    QString html;
    for (const auto& child : children_)
        child->appendHtml(html);
    return html;
}

void Element::appendHtml(QString& out) const
{
    if (isText()) {
        // Text inside script or style is written as it is, because HTML does not decode entities
        // there; all other text and every attribute value are escaped.
        const bool raw = parent_ && (parent_->tag_ == u"script" || parent_->tag_ == u"style");
        out += raw ? text_ : text_.toHtmlEscaped();
        return;
    }
    out += u'<' + tag_;
    for (const auto& [name, value] : attributes_)
        out += u' ' + name + QLatin1String("=\"") + value.toHtmlEscaped() + u'"';
    out += u'>';
    if (isVoidTag(tag_))
        return;
    for (const auto& child : children_)
        child->appendHtml(out);
    out += QLatin1String("</") + tag_ + u'>';
}

void Element::setInnerText(const QString& text)
{
    std::vector<std::unique_ptr<Element>> content;
    // The text node is created without a document; replaceContent adopts it into this element's
    // document.
    content.push_back(makeText(text, nullptr));
    replaceContent(std::move(content));
}

void Element::setInnerHtml(const QString& html)
{
    replaceContent(HtmlTreeBuilder::parseFragment(html));
}

void Element::replaceContent(std::vector<std::unique_ptr<Element>> children)
{
    // The signal comes before the clear, so receivers can drop their pointers into the old content
    // while it still exists.
    if (document_)
        emit document_->contentAboutToBeReplaced(this);
    children_.clear();
    for (auto& child : children) {
        // The new subtree is marked injected, so the reindex below leaves it out of elements() and
        // the id map.
        child->adopt(document_, true);
        appendChild(std::move(child));
    }
    if (document_) {
        // Rebuilding the indexes removes the pointers to the children destroyed above.
        document_->reindex();
        emit document_->changed();
    }
}

void Element::appendChild(std::unique_ptr<Element> child)
{
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void Element::takeStateFromAttributes()
{
    display_ = displayOfStyle(attribute(QStringLiteral("style")));
    // Only <input> takes its value from the attribute; checked depends on whether the attribute is
    // present, so checked="" ticks the box.
    if (tag_ == u"input")
        value_ = attribute(QStringLiteral("value"));
    checked_ = hasAttribute(QStringLiteral("checked"));
}

void Element::adopt(Document* document, bool injected)
{
    document_ = document;
    injected_ = injected;
    for (const auto& child : children_)
        child->adopt(document, injected);
}

} // namespace platform::page
