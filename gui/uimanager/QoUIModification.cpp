/*
 * Holds single UI modifications, reads them from XML and searches lists of them. A modification
 * joins a set of action bits with the element it concerns and an optional position, both owned and
 * deep-copied. Reading goes from the node to its children: action words become bits, and the type
 * attribute picks the element class, which then reads itself. The list keeps one search cursor
 * that FindFirst sets and FindNext advances, so two such searches on one list cannot overlap.
 */
#include "gui/uimanager/QoUIModification.h"

#include <string_view>

#include "Libs/xmldata/src/QoXMLData.h"

namespace
{
// Clone hands over a new object, which the unique_ptr takes; null stays null.
std::unique_ptr<QoUIElement> CloneOf(const std::unique_ptr<QoUIElement>& element)
{
    return element != nullptr ? std::unique_ptr<QoUIElement>(element->Clone()) : nullptr;
}

// The text of the node's first attribute of that name.
bool AttributeText(const QoXMLData* node, const char16_t* name, QoString& text)
{
    // Attributes sit among the node's children, so their kind is checked along with the name.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node != nullptr && pos->node->GetKind() == QoXMLDataKind::Attribute &&
            QoUINodeNameIs(pos->node, name))
        {
            text = QoUINodeText(pos->node);
            return true;
        }
    return false;
}
} // namespace

// Builds a QoUIElementDialogBar whatever class the source has, and copies only type, id, name and,
// for a dialog bar, the pane. Code that needs other fields cannot get them by a cast from this
// element.
QoUIModification::QoUIModification(uint32_t action, const QoUIElement& source) : action(action)
{
    auto bar = std::make_unique<QoUIElementDialogBar>(source.id);
    bar->type = source.type;
    bar->name = source.name;
    if (const auto* dialogBar = dynamic_cast<const QoUIElementDialogBar*>(&source))
        bar->pane = dialogBar->pane;
    element = std::move(bar);
}

QoUIModification::QoUIModification(const QoUIModification& other)
    : action(other.action), element(CloneOf(other.element)), position(CloneOf(other.position)),
      applied(other.applied)
{
}

QoUIModification& QoUIModification::operator=(const QoUIModification& other)
{
    if (this != &other)
    {
        action = other.action;
        element = CloneOf(other.element);
        position = CloneOf(other.position);
        applied = other.applied;
    }
    return *this;
}

// A null element or position on this side matches anything on the other, so swapping the two sides
// can change the answer. The applied mark is not compared.
bool QoUIModification::Equals(const QoUIModification& other) const
{
    if (action != other.action)
        return false;
    if (element != nullptr && !element->Matches(other.element.get()))
        return false;
    return position == nullptr || position->Matches(other.position.get());
}

// A node of the wrong kind or name is refused before anything is changed. After that the result is
// true even if a child could not be read, so the element may be null.
bool QoUIModification::ReadFromXML(const QoXMLData* node)
{
    if (node == nullptr || node->GetKind() != QoXMLDataKind::Element || !node->HasChildren() ||
        !QoUINodeNameIs(node, u"Modification"))
        return false;
    action = 0;
    element.reset();
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node != nullptr)
            ReadChild(pos->node);
    return true;
}

bool QoUIModification::ReadChild(const QoXMLData* child)
{
    if (QoUINodeNameIs(child, u"Action"))
    {
        action = ParseAction(QoUINodeText(child));
        return true;
    }
    if (QoUINodeNameIs(child, u"UIElement"))
        return ReadElement(child, element);
    if (QoUINodeNameIs(child, u"Position"))
        return ReadElement(child, position);
    return false;
}

bool QoUIModification::ReadElement(const QoXMLData* child, std::unique_ptr<QoUIElement>& slot)
{
    QoString kind;
    if (!child->HasChildren() || !AttributeText(child, u"type", kind) || kind.IsEmpty())
        return false;
    // An unknown kind empties the slot and gives false.
    slot.reset(CreateElement(kind));
    return slot != nullptr && slot->ReadFromXML(child);
}

// Words are split at commas and spaces and compared with case. "Add, Hide" yields "Add", an empty
// word between comma and space, and "Hide", so both bits are set; unknown words add nothing.
uint32_t QoUIModification::ParseAction(const QoString& text)
{
    static constexpr struct
    {
        std::u16string_view word;
        uint32_t bit;
    } kWords[] = {{u"Add", Add}, {u"Hide", Hide}, {u"Remove", Remove}, {u"Disable", Disable}};
    uint32_t bits = 0;
    std::u16string_view rest = text.View();
    while (!rest.empty())
    {
        const size_t end = rest.find_first_of(u", ");
        const std::u16string_view word = rest.substr(0, end);
        for (const auto& entry : kWords)
            if (word == entry.word)
                bits |= entry.bit;
        // The end test matters: npos + 1 wraps to 0, so the last word would be read again without
        // end.
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    }
    return bits;
}

// The caller takes ownership of the new element; null means the kind is not known.
QoUIElement* QoUIModification::CreateElement(const QoString& kind)
{
    const std::u16string_view name = kind.View();
    if (name == u"Menu")
        return new QoUIElementMenu;
    if (name == u"MenuItem")
        return new QoUIElementMenuItem;
    if (name == u"ToolBar")
        return new QoUIElementToolBar;
    if (name == u"ToolBarItem")
        return new QoUIElementToolBarItem;
    if (name == u"DialogBar")
        return new QoUIElementDialogBar;
    if (name == u"ContextMenu")
        return new QoUIElementContextMenu;
    return nullptr;
}

void QoUIModificationVec::Clear()
{
    clear();
    // The cursor no longer points to an entry, so FindNext must return null until a new FindFirst.
    searching = false;
}

void QoUIModificationVec::Assign(const QoUIModificationVec& other)
{
    // Clearing first would empty the source as well if a list were assigned to itself.
    if (this == &other)
        return;
    Clear();
    for (const QoUIModification& modification : other)
        Add(modification);
    cursor = begin();
}

// The pattern's type alone decides what is found; callers compare id and name themselves. The
// entry at the cursor must not be erased while the search goes on.
QoUIModification* QoUIModificationVec::FindFirst(const QoUIElement& pattern)
{
    if (!empty())
    {
        cursorType = pattern.type;
        cursorId = pattern.id;
        cursorName = pattern.name;
    }
    return Scan(begin());
}

QoUIModification* QoUIModificationVec::FindNext()
{
    if (!searching)
        return nullptr;
    return Scan(std::next(cursor));
}

// Type Any accepts all types, and Command accepts menu items and toolbar items alike. Entries
// without an element are passed over, so callers may use the element of a hit unchecked.
QoUIModification* QoUIModificationVec::Scan(iterator from)
{
    for (cursor = from; cursor != end(); ++cursor)
    {
        const QoUIElement* element = cursor->element.get();
        if (element == nullptr)
            continue;
        if (element->type == cursorType || cursorType == QoUIElementType::Any ||
            (cursorType == QoUIElementType::Command &&
             (element->type == QoUIElementType::MenuItem || element->type == QoUIElementType::ToolBarItem)))
        {
            searching = true;
            return &*cursor;
        }
    }
    // Ends the search, so a further FindNext does not step past the end.
    searching = false;
    return nullptr;
}

// Leaves the cursor alone and can therefore be called during a FindFirst walk.
QoUIModification* QoUIModificationVec::FindMatching(const QoUIElement& pattern)
{
    for (QoUIModification& modification : *this)
        if (pattern.Matches(modification.element.get()))
            return &modification;
    return nullptr;
}

QoUIModification* QoUIModificationVec::FindEqual(const QoUIModification& modification)
{
    // The stored entry is the side whose null fields match anything.
    for (QoUIModification& entry : *this)
        if (entry.Equals(modification))
            return &entry;
    return nullptr;
}
