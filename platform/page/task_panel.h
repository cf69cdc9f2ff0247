#pragma once

#include "platform/page/document.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <vector>

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

namespace platform::page {

// The task panel: draws a page's Document natively, top to bottom in document order, and keeps
// following it. Section titles become headings, links become link buttons, the text box, check
// boxes and option buttons become their widgets, value elements (data-format) become labels
// showing HTML or plain text, other text becomes plain labels. An element hidden in the DOM is
// hidden in the panel. Every widget drawn for an element with an id carries that id as its
// objectName. User actions go back to the document (Document::dispatch), never around it.
// Pictures (img elements, and img tags in HTML values) are read only from regular files of
// bounded size inside the document's folder; any other is left out.
//
// The document must outlive the panel or be destroyed first (the panel then empties itself).
class TaskPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit TaskPanel(Document& document, QWidget* parent = nullptr);
    ~TaskPanel() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Kind { Heading, Link, TextBox, CheckBox, OptionButton, HtmlValue, TextValue, Text, Picture };
    struct Item {
        Element* element;
        QWidget* widget;
        Kind kind;
    };

    void rebuild();
    void addChildren(Element& parent);
    void addElement(Element& element);
    void addInput(Element& input, const QString& caption);
    // A heading or link button whose click is the element's click.
    QPushButton* makeClickable(const QString& style, const QString& text);
    QWidget* addItem(Element& element, Kind kind, QWidget* widget);
    void sync();
    void syncItem(const Item& item);
    void forgetContentOf(const Element* replaced);
    void giveFocus(const Element* element, bool selectText);
    Element* elementOf(const QObject* widget) const;

    QPointer<Document> document_;
    std::vector<Item> items_;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QHash<QString, QButtonGroup*> optionGroups_;
    QPointer<QObject> keysBox_; // the text box the keys in keysDown_ were pressed in
    QSet<int> keysDown_;
    bool rebuildPending_ = false;
};

} // namespace platform::page
