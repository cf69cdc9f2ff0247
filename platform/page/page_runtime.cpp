/*
 * Carries out a task page's behaviour in C++: user events on elements become commands written into
 * the document title, and texts placed in the host input switch display modes, set macros or fill
 * value elements. handle() is the entry point. A click first updates checkbox and radio state,
 * then runs the host text, toggles a section group, or falls through to the data-on* attributes
 * that sendCommand writes into the title. runHostText dispatches to showMode, setMacro and
 * putValue, and showMode also replays the display statements of the page's script. shownValues_
 * remembers the last value put into each element and is pruned when enclosing content is replaced.
 */
#include "platform/page/page_runtime.h"

#include <QRegularExpression>

namespace platform::page {
namespace {

const QString hostInputId = QStringLiteral("txtInterfaceHost");
const QString searchBoxId = QStringLiteral("txtRicerca");

bool isInput(const Element& element, QStringView type)
{
    // The type is compared case-insensitively, so type="CheckBox" still counts as a checkbox.
    return element.tag() == u"input" && element.attribute(QStringLiteral("type")).compare(type, Qt::CaseInsensitive) == 0;
}

QString commandAttribute(UserEvent event)
{
    switch (event) {
    case UserEvent::Click:
        return QStringLiteral("data-onclick");
    case UserEvent::Blur:
        return QStringLiteral("data-onblur");
    case UserEvent::KeyUp:
        return QStringLiteral("data-onkeyup");
    case UserEvent::Enter:
        return QStringLiteral("data-onenter");
    }
    return {};
}

// A whole number from 1 in the text, or 0.
int cardNumber(const QString& text)
{
    // toInt fails on text such as "3a"; zero and negatives also give 0, e.g. "7" gives 7 while
    // "-2" and "x" give 0, and callers treat 0 as no card.
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number > 0 ? number : 0;
}

} // namespace

PageRuntime::PageRuntime(Document& document)
    : document_(document)
{
    // Value elements inside replaced content die with it.
    QObject::connect(&document_, &Document::contentAboutToBeReplaced, &document_, [this](const Element* replaced) {
        // The walk starts at the key's parent, so only elements strictly inside the replaced one
        // are forgotten, never the element whose content is replaced.
        shownValues_.removeIf([replaced](const auto& entry) {
            for (const Element* e = entry.key()->parent(); e; e = e->parent()) {
                if (e == replaced)
                    return true;
            }
            return false;
        });
    });
}

void PageRuntime::handle(Element& element, UserEvent event)
{
    // An injected element gets no behaviour at all: no state change and no command.
    if (element.isInjected())
        return;
    if (event == UserEvent::Click) {
        // A checkbox toggles and a radio is only ever set; this comes before the id checks, so the
        // state is already updated for any command sent below.
        if (isInput(element, u"checkbox"))
            element.setChecked(!element.checked());
        else if (isInput(element, u"radio"))
            element.setChecked(true);
        // A click on the host input runs the text the control left in its value and sends no
        // command of its own.
        if (element.id() == hostInputId) {
            runHostText(element.value());
            return;
        }
        // A section's title toggles its row "grp" + name.
        if (element.id().startsWith(u"title")) {
            // mid(5) strips "title", e.g. id "title3" looks up "grp3"; without such a group the
            // click falls through to the command attributes.
            if (Element* group = document_.elementById(QStringLiteral("grp") + element.id().mid(5))) {
                group->setDisplay(group->display() == u"none" ? QStringLiteral("block") : QStringLiteral("none"));
                sendCommand(QStringLiteral("#CMD:ExpandCollapse"), {});
                return;
            }
        }
    }
    QString command = element.attribute(commandAttribute(event));
    // An Enter with no data-onenter falls back to data-onkeyup, so fields that only declare a
    // key-up command still react to Enter.
    if (command.isEmpty() && event == UserEvent::Enter)
        command = element.attribute(commandAttribute(UserEvent::KeyUp));
    if (!command.isEmpty())
        sendCommand(command, element.attribute(QStringLiteral("data-option")));
}

void PageRuntime::sendCommand(const QString& command, const QString& option)
{
    // Besides the local effects below, every command, known or not, ends in the title.
    if (command == u"#CMD:Scheda") {
        // A non-numeric or non-positive option shows no card, but the title is still written.
        if (const int card = cardNumber(option))
            showMode(QStringLiteral("card"), card);
    } else if (command == u"#CMD:Ordine") {
        // The option names the choice, e.g. option "2" checks "opz2", and the search box then
        // takes the focus.
        if (Element* choice = document_.elementById(QStringLiteral("opz") + option))
            choice->setChecked(true);
        if (Element* searchBox = document_.elementById(searchBoxId))
            searchBox->focus(true);
    }
    // Command and option are joined with no separator, e.g. "#CMD:Scheda" and "4" give
    // "#CMD:Scheda4".
    document_.setTitle(command + option);
}

void PageRuntime::runHostText(const QString& text)
{
    // The exact texts are tested before the "EditMode" prefix, so "EditModeOFF" never reaches the
    // card-number branch.
    if (text == u"EditModeOFF") {
        showMode(QStringLiteral("list"), 0);
    } else if (text == u"InsertMode") {
        // Insert mode passes card 1, so the script statements and the marks for card 1 are
        // applied.
        showMode(QStringLiteral("insert"), 1);
    } else if (text.startsWith(u"EditMode")) {
        // mid(8) drops "EditMode", e.g. "EditMode12" shows card 12, while "EditModeX" does
        // nothing.
        if (const int card = cardNumber(text.mid(8)))
            showMode(QStringLiteral("card"), card);
    } else if (text.startsWith(u"macro") || text.startsWith(u"var")) {
        // Texts have the form name:value and are ignored without a colon; the value is everything
        // after the first colon, so it may itself hold colons.
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            return;
        const QString value = text.mid(colon + 1);
        // For "macroX:Vero" the macro name is the text between the prefix and the colon, "X"; for
        // "varTotal:5" the whole "varTotal" is the id that receives "5".
        if (text.startsWith(u"macro"))
            setMacro(text.mid(5, colon - 5), value);
        else
            putValue(text.left(colon), value);
    }
}

void PageRuntime::showMode(const QString& mode, int card)
{
    // Matches ids such as "itmScheda3" and "itmONScheda3"; group 1 is non-empty only for the ON
    // form.
    static const QRegularExpression cardEntry(QStringLiteral("^itm(ON)?Scheda\\d+$"));
    for (Element* element : document_.elements()) {
        if (element->hasAttribute(QStringLiteral("data-show"))) {
            // data-show holds space-separated mode names, e.g. "list card" shows the element in
            // both modes; elements without it keep their display.
            const bool shown = element->attribute(QStringLiteral("data-show")).split(u' ', Qt::SkipEmptyParts).contains(mode);
            element->setDisplay(shown ? QStringLiteral("block") : QStringLiteral("none"));
        }
        const QRegularExpressionMatch match = cardEntry.match(element->id());
        // In list mode no card entry shows; in card mode the current-card marks start hidden.
        if (match.hasMatch() && (card == 0 || match.capturedLength(1) > 0))
            element->setDisplay(QStringLiteral("none"));
    }
    // List mode stops here; card and insert modes go on to replay the script and mark the current
    // card.
    if (card == 0)
        return;
    // Runs after the hiding pass and before the marks, so script statements can override data-show
    // but not this card's marks.
    applyScriptStatements();
    // For card 3, "itmONScheda3" is shown and "itmScheda3" hidden.
    if (Element* current = document_.elementById(QStringLiteral("itmONScheda") + QString::number(card)))
        current->setDisplay(QStringLiteral("block"));
    if (Element* link = document_.elementById(QStringLiteral("itmScheda") + QString::number(card)))
        link->setDisplay(QStringLiteral("none"));
}

void PageRuntime::applyScriptStatements()
{
    // Only literal statements of the form id.style.display = "value"; are recognised, applied in
    // script order, so a later statement for the same id wins.
    static const QRegularExpression statement(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\.style\\.display\\s*=\\s*\"([^\"]*)\"\\s*;"));
    const QString script = document_.scriptText();
    for (auto it = statement.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (Element* element = document_.elementById(match.captured(1)))
            element->setDisplay(match.captured(2));
    }
}

void PageRuntime::setMacro(const QString& name, const QString& value)
{
    // Only "Vero" and "Falso" show or hide the elements whose data-macro equals the name; any
    // value is still put into the element with id "macro" plus the name.
    if (value == u"Vero" || value == u"Falso") {
        for (Element* element : document_.elements()) {
            if (element->attribute(QStringLiteral("data-macro")) == name)
                element->setDisplay(value == u"Vero" ? QStringLiteral("block") : QStringLiteral("none"));
        }
    }
    putValue(QStringLiteral("macro") + name, value);
}

void PageRuntime::putValue(const QString& id, const QString& value)
{
    Element* element = document_.elementById(id);
    // Unknown ids are ignored and nothing is remembered for them.
    if (!element)
        return;
    // The same value again (macros are sent after every command) leaves the element as it is.
    const auto shown = shownValues_.constFind(element);
    if (shown != shownValues_.constEnd() && *shown == value)
        return;
    // data-format="html" has the value parsed as markup; any other element receives it as text.
    if (element->attribute(QStringLiteral("data-format")) == u"html")
        element->setInnerHtml(value);
    else
        element->setInnerText(value);
    // Remembered only after writing, so the next identical value is skipped.
    shownValues_.insert(element, value);
}

} // namespace platform::page
