/*
 * Draws a Document as a column of native Qt widgets inside a scroll area and keeps them following
 * the document. rebuild() walks the body once through addChildren, addElement and addInput, and
 * addItem records each widget as an Item pairing it with its Element and Kind. sync() copies
 * visibility, text and check state from each element into its widget, and runs again on every
 * Document::changed. User actions go the other way through the element's click and setValue and
 * the document's dispatch. When content is about to be replaced, forgetContentOf detaches the
 * affected items and queues one rebuild, and changes are not synced until it runs.
 */
#include "platform/page/task_panel.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::page {
namespace {

// Link buttons are flat and left-aligned so they read as text links; the underline marks hover and
// keyboard focus.
const QString linkStyle = QStringLiteral(
    "QPushButton { text-align: left; border: none; padding: 2px 12px; color: #215dc6; background: transparent; }"
    "QPushButton:hover, QPushButton:focus { text-decoration: underline; }");
const QString headingStyle = QStringLiteral(
    "QPushButton { text-align: left; border: none; padding: 4px 6px; font-weight: bold; color: #1c3a6e;"
    " background: #deebef; }"
    "QPushButton:focus { text-decoration: underline; }");

bool isSkipped(const QString& tag)
{
    // Elements with these tags are dropped together with their subtree, so no script, style or
    // head text reaches the panel.
    static const QStringList skipped{"head", "script", "style", "title", "meta", "link", "noscript"};
    return skipped.contains(tag);
}

bool isBold(const Element& node)
{
    static const QStringList boldTags{"b", "strong", "h1", "h2", "h3", "h4", "h5", "h6", "th"};
    // Only ancestors are checked because the node is a text node; e.g. text inside
    // <td><b>…</b></td> is bold.
    for (const Element* e = node.parent(); e; e = e->parent()) {
        if (boldTags.contains(e->tag()))
            return true;
    }
    return false;
}

// The group of the section whose title this element is, or nullptr.
Element* sectionGroup(const Element& title)
{
    const QString id = title.id();
    // The group is looked up through the element's document; an element without one is never a
    // heading.
    if (!id.startsWith(u"title") || !title.document())
        return nullptr;
    return title.document()->elementById(QStringLiteral("grp") + id.mid(5));
}

// 4 << 20 is 4,194,304 bytes, the limit checked before reading and again on the read itself.
constexpr qint64 maxPictureBytes = 4 << 20;

// A picture of the page, read only from a regular file inside the page's own folder and of a
// bounded size; anything else (another folder, a device, a pipe, a link out) gives a null image.
// The file is opened without blocking and judged by what was opened, so a name swapped for a pipe
// after the look cannot hang the panel.
QImage pagePicture(const QString& folder, const QUrl& url)
{
    // Only relative or file: URLs with no query or fragment are considered; an empty folder turns
    // pictures off.
    if (folder.isEmpty() || !(url.isRelative() || url.isLocalFile()) || url.hasQuery() || url.hasFragment())
        return {};
    // canonicalFilePath resolves links and ".." and gives an empty string for a path that does not
    // exist.
    const QString base = QFileInfo(folder).canonicalFilePath();
    // QDir::filePath keeps an absolute path unchanged, so an absolute file: URL is not joined to
    // the folder but must still pass the prefix test below.
    const QString path = QFileInfo(QDir(folder).filePath(url.isLocalFile() ? url.toLocalFile() : url.path()))
                             .canonicalFilePath();
    // The trailing slash stops a sibling such as "/pages/a2" from passing for base "/pages/a"; a
    // missing file's empty path fails here too.
    if (base.isEmpty() || !path.startsWith(base + QLatin1Char('/')))
        return {};
    // O_NONBLOCK keeps open from waiting on a FIFO, O_NOFOLLOW refuses a final link placed after
    // canonicalization, and O_CLOEXEC keeps the descriptor out of child processes.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return {};
    QFile file;
    struct stat status {};
    // Type and size come from the opened descriptor, not the path; the short-circuit reaches
    // file.open only for a regular file within the limit, and each failing case closes the
    // descriptor by hand.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxPictureBytes ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {};
    }
    // The read is capped as well in case the file grew after fstat; QImage detects the format from
    // the bytes.
    return QImage::fromData(file.read(maxPictureBytes));
}

// The HTML of a value as the label may show it: a label would read every picture named in it
// from the file system itself, so each <img> of the page's folder is given inline (a data: URL)
// and any other is left out. The HTML is the document's own serialization: attributes in double
// quotes, text escaped.
QString withPagePictures(const QString& html, const QString& folder)
{
    // Matches the serialized form only: each attribute is a space, a name, = and a double-quoted
    // value, e.g. <img src="a.png" alt="x">.
    static const QRegularExpression image(QStringLiteral(R"re(<img((?: [^\s=>]+="[^"]*")*)>)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral(R"re( ([^\s=>]+)="([^"]*)")re"));
    QString out;
    qsizetype done = 0;
    // Text between tags is copied through unchanged; each matched tag is either rebuilt or
    // dropped.
    for (auto found = image.globalMatch(html); found.hasNext();) {
        const auto tag = found.next();
        out += html.mid(done, tag.capturedStart() - done);
        done = tag.capturedEnd();
        QString attributes;
        QImage picture;
        for (auto pair = attribute.globalMatch(tag.captured(1)); pair.hasNext();) {
            const auto item = pair.next();
            // Attributes other than src are kept verbatim with their leading space, still escaped.
            if (item.captured(1).compare(u"src", Qt::CaseInsensitive) != 0) {
                attributes += item.captured(0);
                continue;
            }
            // Undoes QString::toHtmlEscaped.
            const QString source = item.captured(2)
                                       .replace(QLatin1String("&quot;"), QLatin1String("\""))
                                       .replace(QLatin1String("&lt;"), QLatin1String("<"))
                                       .replace(QLatin1String("&gt;"), QLatin1String(">"))
                                       .replace(QLatin1String("&amp;"), QLatin1String("&"));
            // If several src attributes appear, the last one decides the picture.
            picture = pagePicture(folder, QUrl(source));
        }
        // A tag without a usable picture, including one whose src lies outside the folder, is
        // dropped from the output.
        if (picture.isNull())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Every picture is re-encoded as PNG whatever its source format, so the data URL's type
        // always matches.
        picture.save(&buffer, "PNG");
        // src comes first, then the kept attributes, giving e.g. <img
        // src="data:image/png;base64,…" alt="x">.
        out += QLatin1String("<img src=\"data:image/png;base64,") + QLatin1String(png.toBase64()) + u'"' + attributes + u'>';
    }
    return out + html.mid(done);
}

QLabel* makeLabel(Qt::TextFormat format)
{
    auto* label = new QLabel;
    label->setTextFormat(format);
    label->setWordWrap(true);
    label->setContentsMargins(12, 2, 6, 2);
    // Values may hold links; they are shown, never followed.
    label->setOpenExternalLinks(false);
    // With no text interaction, labels take neither mouse nor keyboard input for links or
    // selection.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

TaskPanel::TaskPanel(Document& document, QWidget* parent)
    : QScrollArea(parent)
    , document_(&document)
{
    // The content widget stretches to the viewport width and labels wrap, so no horizontal scroll
    // bar is needed.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundRole(QPalette::Base);
    // Tab goes straight to the panel's first link: the panel itself draws no focus, and it scrolls
    // to whichever of its controls takes the focus.
    setFocusPolicy(Qt::NoFocus);
    // While a rebuild is queued, syncing is skipped: replaced items are detached and everything
    // will be drawn anew anyway.
    connect(&document, &Document::changed, this, [this] {
        if (rebuildPending_)
            return;
        sync();
    });
    connect(&document, &Document::contentAboutToBeReplaced, this, &TaskPanel::forgetContentOf);
    connect(&document, &Document::focusRequested, this, &TaskPanel::giveFocus);
    // When the document goes, every item and widget goes with it, so no Item keeps a pointer into
    // the dead tree; document_, a QPointer, is cleared by Qt.
    connect(&document, &QObject::destroyed, this, [this] {
        items_.clear();
        optionGroups_.clear();
        delete takeWidget();
        content_ = nullptr;
    });
    rebuild();
}

TaskPanel::~TaskPanel() = default;

void TaskPanel::rebuild()
{
    // Clearing the flag first lets a change during or after the build sync and schedule normally.
    rebuildPending_ = false;
    items_.clear();
    optionGroups_.clear();
    // takeWidget hands back ownership, so the old content and the widgets and button groups
    // parented to it are deleted here, after items_ and optionGroups_ stopped pointing at them.
    delete takeWidget();
    content_ = nullptr;
    if (!document_)
        return;
    content_ = new QWidget;
    content_->setBackgroundRole(QPalette::Base);
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    addChildren(document_->body());
    // The stretch after the widgets keeps them packed at the top when the panel is taller than its
    // content.
    layout_->addStretch(1);
    setWidget(content_);
    // One sync sets the initial visibility, texts and check states.
    sync();
}

void TaskPanel::addChildren(Element& parent)
{
    for (const auto& child : parent.children()) {
        if (!child->isText()) {
            addElement(*child);
            continue;
        }
        const QString text = child->outerText();
        // Empty text makes no label.
        if (text.isEmpty())
            continue;
        auto* label = makeLabel(Qt::PlainText);
        label->setText(text);
        if (isBold(*child)) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        addItem(*child, Kind::Text, label);
    }
}

void TaskPanel::addElement(Element& element)
{
    const QString& tag = element.tag();
    if (isSkipped(tag))
        return;
    // A title with an existing group becomes a heading and its children are not walked; its text
    // is set in syncItem.
    if (sectionGroup(element)) {
        addItem(element, Kind::Heading, makeClickable(headingStyle, {}));
    } else if (tag == u"a") {
        addItem(element, Kind::Link, makeClickable(linkStyle, element.outerText()));
    } else if (tag == u"input") {
        addInput(element, {});
    } else if (tag == u"label") {
        // A label names the fields inside it.
        const QString caption = element.outerText();
        // Every input anywhere below the label gets the label's whole text as caption; the scan
        // over all elements checks ancestry, so inputs in nested wrappers are found, and the
        // label's other children are not drawn.
        for (Element* e : document_->elements()) {
            for (const Element* up = e->parent(); up; up = up->parent()) {
                if (up == &element && e->tag() == u"input") {
                    addInput(*e, caption);
                    break;
                }
            }
        }
    } else if (tag == u"img") {
        auto* picture = new QLabel;
        // A picture that fails the folder checks gives a null pixmap, so the label stays empty.
        picture->setPixmap(QPixmap::fromImage(pagePicture(document_->folder(), QUrl(element.attribute(QStringLiteral("src"))))));
        addItem(element, Kind::Picture, picture);
    } else if (element.hasAttribute(QStringLiteral("data-format"))) {
        const bool html = element.attribute(QStringLiteral("data-format")) == u"html";
        addItem(element, html ? Kind::HtmlValue : Kind::TextValue, makeLabel(html ? Qt::RichText : Qt::PlainText));
    } else {
        // Any other element is transparent: its children are drawn in its place.
        addChildren(element);
    }
}

QPushButton* TaskPanel::makeClickable(const QString& style, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setStyleSheet(style);
    button->setCursor(Qt::PointingHandCursor);
    // The element is looked up at click time, not captured, so a button whose item was detached
    // does nothing.
    connect(button, &QPushButton::clicked, this, [this, button] {
        if (Element* e = elementOf(button))
            e->click();
    });
    return button;
}

void TaskPanel::addInput(Element& input, const QString& caption)
{
    const QString type = input.attribute(QStringLiteral("type")).toLower();
    // A missing type, text and search make a line edit; input types other than these and checkbox
    // or radio draw nothing.
    if (type.isEmpty() || type == u"text" || type == u"search") {
        auto* box = new QLineEdit;
        box->setPlaceholderText(input.attribute(QStringLiteral("placeholder")));
        // The filter is on the line edit itself so its key and focus events reach eventFilter;
        // addItem also filters the frame.
        box->installEventFilter(this);
        // textEdited fires for user edits only, so setText in syncItem does not write back into
        // the element.
        connect(box, &QLineEdit::textEdited, this, [this, box](const QString& text) {
            if (Element* e = elementOf(box))
                e->setValue(text);
        });
        auto* frame = new QWidget;
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(12, 2, 6, 2);
        if (!caption.isEmpty())
            frameLayout->addWidget(new QLabel(caption));
        frameLayout->addWidget(box);
        // The id goes on the line edit, which is why addItem leaves a TextBox frame's name alone.
        box->setObjectName(input.id());
        addItem(input, Kind::TextBox, frame);
    } else if (type == u"checkbox" || type == u"radio") {
        QAbstractButton* button = nullptr;
        if (type == u"checkbox") {
            button = new QCheckBox(caption);
        } else {
            button = new QRadioButton(caption);
            // Radios sharing a name attribute share one exclusive group, created in place through
            // the hash reference and parented to the content widget so it is deleted with it.
            QButtonGroup*& group = optionGroups_[input.attribute(QStringLiteral("name"))];
            if (!group)
                group = new QButtonGroup(content_);
            group->addButton(button);
        }
        button->setContentsMargins(12, 0, 0, 0);
        button->setStyleSheet(QStringLiteral("QAbstractButton { padding-left: 12px; }"));
        // clicked is not emitted by setChecked, so only the user's own toggle reaches the
        // element's click.
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (Element* e = elementOf(button))
                e->click();
        });
        addItem(input, type == u"checkbox" ? Kind::CheckBox : Kind::OptionButton, button);
    }
}

QWidget* TaskPanel::addItem(Element& element, Kind kind, QWidget* widget)
{
    // Text nodes have no id to carry.
    if (!element.isText() && kind != Kind::TextBox)
        widget->setObjectName(element.id());
    widget->installEventFilter(this);
    layout_->addWidget(widget);
    // Lookups take the first item of an element, in document order.
    items_.push_back({&element, widget, kind});
    return widget;
}

void TaskPanel::sync()
{
    for (const Item& item : items_) {
        // Detached items have a null element and are skipped; their widgets stay hidden until the
        // rebuild.
        if (item.element)
            syncItem(item);
    }
}

void TaskPanel::syncItem(const Item& item)
{
    const Element& element = *item.element;
    item.widget->setVisible(element.isShown());
    switch (item.kind) {
    case Kind::Heading: {
        const Element* group = sectionGroup(element);
        // The arrow shows the group's state: ▾ while open, ▸ when its display is none or the group
        // is gone.
        const bool open = group && group->display() != u"none";
        static_cast<QPushButton*>(item.widget)->setText((open ? QStringLiteral("\u25be ") : QStringLiteral("\u25b8 ")) + element.outerText());
        break;
    }
    case Kind::TextBox: {
        auto* box = item.widget->findChild<QLineEdit*>();
        // Setting the text only when it differs keeps the cursor and selection while the user
        // types, since each edit comes back through the document.
        if (box->text() != element.value())
            box->setText(element.value());
        break;
    }
    case Kind::CheckBox:
    case Kind::OptionButton: {
        auto* button = static_cast<QAbstractButton*>(item.widget);
        // Signals are blocked so the change is not taken for a click, and exclusivity is lifted
        // for it because an exclusive group refuses to uncheck its checked button.
        const QSignalBlocker blocker(button);
        QButtonGroup* group = button->group();
        if (group)
            group->setExclusive(false);
        button->setChecked(element.checked());
        if (group)
            group->setExclusive(true);
        break;
    }
    case Kind::HtmlValue:
        // The HTML is rebuilt with inline pictures on every sync.
        static_cast<QLabel*>(item.widget)->setText(withPagePictures(element.innerHtml(), document_->folder()));
        break;
    case Kind::TextValue:
        static_cast<QLabel*>(item.widget)->setText(element.outerText());
        break;
    case Kind::Link:
    case Kind::Text:
    case Kind::Picture:
        break;
    }
}

void TaskPanel::forgetContentOf(const Element* replaced)
{
    // Value labels draw their element's content whole; anything else drawn from inside the
    // replaced content is drawn anew once the document has settled.
    bool lost = false;
    for (Item& item : items_) {
        // The walk starts at the parent, so only items strictly inside the replaced element are
        // detached; its own item, such as a value label, stays and is redrawn by sync.
        for (const Element* e = item.element ? item.element->parent() : nullptr; e; e = e->parent()) {
            if (e == replaced) {
                item.element = nullptr;
                item.widget->hide();
                lost = true;
                break;
            }
        }
    }
    if (lost && !rebuildPending_) {
        rebuildPending_ = true;
        // The rebuild is queued so it runs after the replacement has finished; the flag keeps
        // further replacements from queueing more.
        QMetaObject::invokeMethod(this, &TaskPanel::rebuild, Qt::QueuedConnection);
    }
}

void TaskPanel::giveFocus(const Element* element, bool selectText)
{
    for (const Item& item : items_) {
        if (item.element != element)
            continue;
        // A text box's focus goes to the line edit inside its frame, while the frame is what is
        // scrolled into view.
        QWidget* target = item.kind == Kind::TextBox ? item.widget->findChild<QLineEdit*>() : item.widget;
        ensureWidgetVisible(item.widget);
        target->setFocus(Qt::OtherFocusReason);
        // Only a line edit can select its text; the request is ignored for other widgets.
        if (auto* box = qobject_cast<QLineEdit*>(target); box && selectText)
            box->selectAll();
        return;
    }
}

Element* TaskPanel::elementOf(const QObject* widget) const
{
    for (const Item& item : items_) {
        // Both a text box's frame and its inner line edit map to the element; a detached item
        // yields null.
        if (item.widget == widget || (item.kind == Kind::TextBox && item.widget->findChild<QLineEdit*>() == widget))
            return item.element;
    }
    return nullptr;
}

bool TaskPanel::eventFilter(QObject* watched, QEvent* event)
{
    Element* element = elementOf(watched);
    // Widgets without a live element, or a panel whose document is gone, get only the default
    // handling.
    if (!element || !document_)
        return QScrollArea::eventFilter(watched, event);
    const bool isTextBox = qobject_cast<QLineEdit*>(watched) != nullptr;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isTextBox) {
            // Pressed keys are tracked for one box at a time; moving to another box starts a fresh
            // set.
            if (keysBox_ != watched) {
                keysBox_ = watched;
                keysDown_.clear();
            }
            keysDown_.insert(static_cast<QKeyEvent*>(event)->key());
        }
        break;
    case QEvent::KeyRelease: {
        // A key released in the box once it was pressed there: the Tab that brought the focus
        // in is released here too, and is no key of the box's.
        const auto* key = static_cast<QKeyEvent*>(event);
        // remove() is true only for a key pressed in this box, and auto-repeat releases are
        // ignored, so a held key sends one event on its final release.
        if (isTextBox && !key->isAutoRepeat() && keysBox_ == watched && keysDown_.remove(key->key())) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            document_->dispatch(*element, enter ? UserEvent::Enter : UserEvent::KeyUp);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // A mouse release in the text box counts as a click on its input element.
        if (isTextBox)
            element->click();
        break;
    case QEvent::FocusOut: {
        // Keys still held when focus leaves are forgotten, so their later release sends nothing.
        if (keysBox_ == watched)
            keysDown_.clear();
        // Leaving the window or opening a menu is no blur of the page's field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (isTextBox && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            document_->dispatch(*element, UserEvent::Blur);
        break;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void TaskPanel::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The viewport's width, which leaves out the vertical scroll bar, becomes the body's client
    // width in the document.
    if (document_)
        document_->setBodyClientWidth(viewport()->width());
}

} // namespace platform::page
