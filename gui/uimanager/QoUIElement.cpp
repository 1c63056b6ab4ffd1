/*
 * Matches interface elements against each other, fills them from XML and manages what they hold.
 * ReadFromXML first calls the virtual Reset, then offers each child node to the virtual
 * ReadProperty, where a derived kind lets its base try the key before testing its own. Reset works
 * the same way down the chain, base first. Menu items and tool-bar items own their button and copy
 * it with themselves, while bars and panes are plain pointers that clones share and Reset deletes.
 */
#include "gui/uimanager/QoUIElement.h"

#include <string_view>

#include "Libs/xmldata/src/QoXMLData.h"
#include "gui/uimanager/QoUIRegistry.h"

namespace
{
bool NameIs(const QoXMLData* child, const char16_t* key)
{
    return QoUINodeNameIs(child, key);
}

// The comparison is exact and case-sensitive. A text without an entry, such as "toolbar", gives
// Any, which as a pattern accepts every kind.
int32_t TypeFromText(const QoString& text)
{
    static constexpr struct
    {
        std::u16string_view name;
        int32_t type;
    } kTypes[] = {{u"MenuBar", QoUIElementType::MenuBar},
                  {u"MenuItem", QoUIElementType::MenuItem},
                  {u"ToolBar", QoUIElementType::ToolBar},
                  {u"ToolBarItem", QoUIElementType::ToolBarItem},
                  {u"DialogBar", QoUIElementType::DialogBar}};
    for (const auto& entry : kTypes)
        if (text.View() == entry.name)
            return entry.type;
    return QoUIElementType::Any;
}

// An element of another class counts as menu 0, so it can still equal a menu item whose menuId was
// never set.
int32_t MenuIdOf(const QoUIElement* element)
{
    const auto* item = dynamic_cast<const QoUIElementMenuItem*>(element);
    return item != nullptr ? item->menuId : 0;
}
} // namespace

QoString QoUINodeText(const QoXMLData* node)
{
    if (node == nullptr)
        return QoString();
    if (!node->HasChildren())
        return QoString(node->GetText() != nullptr ? node->GetText() : u"");
    // An element with content: its text and CDATA children in order.
    QoString text;
    // Only direct children count: the texts "Sa" and "ve" on either side of a nested element give
    // "Save", and the nested element's own text is skipped.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (child != nullptr &&
            (child->GetKind() == QoXMLDataKind::Text || child->GetKind() == QoXMLDataKind::CData))
            text += child->GetText();
    }
    return text;
}

bool QoUINodeNameIs(const QoXMLData* node, const char16_t* name)
{
    // The node's name is tested for null first because a string view cannot be built from a null
    // pointer; for the same reason the name argument must not be null.
    return node != nullptr && node->GetName() != nullptr && std::u16string_view(node->GetName()) == name;
}

bool QoUIElement::Matches(const QoUIElement* other) const
{
    if (other == nullptr)
        return false;
    // The name stands in for the id only when other has id 0: a pattern with id 5 and name "Open"
    // fits an other with id 0 and name "open", but not one with id 6 and the same name. An empty
    // name in other never agrees.
    const bool namesAgree = !other->name.IsEmpty() && QoUIEqualNoCase(name.c_str(), other->name.c_str());
    if (id != other->id && !(other->id == 0 && namesAgree))
        return false;
    if (type == QoUIElementType::Any)
        return true;
    if (type == other->type)
    {
        // For menus an equal id is not enough; the names must agree as well.
        if (type == QoUIElementType::Menu || type == QoUIElementType::ContextMenu)
            return namesAgree;
        if (type == QoUIElementType::MenuItem)
            return MenuIdOf(this) == MenuIdOf(other);
        return true;
    }
    return other->type == QoUIElementType::Any;
}

// A kind that does not override this, such as a plain command, is copied with type, id and name
// only; its handlers, macro name, info and image stay behind.
QoUIElement* QoUIElement::Clone() const
{
    auto* copy = new QoUIElement(id);
    copy->type = type;
    copy->name = name;
    return copy;
}

bool QoUIElement::ReadFromXML(const QoXMLData* node)
{
    if (node == nullptr || node->GetKind() != QoXMLDataKind::Element || !node->HasChildren())
        return false;
    // Runs after the checks, so a rejected node changes nothing. Keys absent from the XML keep the
    // values set here, and a live bar, pane or button of the element is deleted before the new
    // values are read.
    Reset();
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (pos->node != nullptr)
            ReadProperty(pos->node);
    return true;
}

void QoUIElement::Reset()
{
    type = QoUIElementType::Any;
    id = 0;
    name.Clear();
}

bool QoUIElement::ReadProperty(const QoXMLData* child)
{
    if (NameIs(child, u"ID"))
        id = QoUIParseSigned(QoUINodeText(child).c_str());
    else if (NameIs(child, u"Type"))
        type = TypeFromText(QoUINodeText(child));
    else if (NameIs(child, u"Name"))
        name = QoUINodeText(child);
    else
        return false;
    return true;
}

// The base call sets the type to Any, so each derived Reset must set its own type after it, not
// before.
void QoUIElementMenu::Reset()
{
    QoUIElement::Reset();
    type = QoUIElementType::Menu;
    place = -1;
}

bool QoUIElementMenu::ReadProperty(const QoXMLData* child)
{
    if (QoUIElement::ReadProperty(child))
        return true;
    if (!NameIs(child, u"Place"))
        return false;
    place = QoUIParseSigned(QoUINodeText(child).c_str());
    return true;
}

QoUIElementToolBar::QoUIElementToolBar(int32_t id, QoUIToolBar* bar, const char16_t* name)
    : QoUIElement(id), bar(bar)
{
    type = QoUIElementType::ToolBar;
    if (name != nullptr)
        this->name = name;
}

void QoUIElementToolBar::Reset()
{
    QoUIElement::Reset();
    type = QoUIElementType::ToolBar;
    QoUIDeleteToolBar(bar);
}

// No destructor deletes the pane, so dropping an element or a clone leaves it alive; only this
// call ends it.
void QoUIElementDialogBar::Reset()
{
    QoUIElement::Reset();
    type = QoUIElementType::DialogBar;
    QoUIDeletePane(pane);
}

void QoUIElementContextMenu::Reset()
{
    QoUIElement::Reset();
    type = QoUIElementType::ContextMenu;
}

void QoUIElementCommand::Reset()
{
    QoUIElement::Reset();
    type = QoUIElementType::Command;
    macroName.Clear();
    info.Clear();
    execute = nullptr;
    update = nullptr;
    imageId = -1;
}

bool QoUIElementCommand::ReadProperty(const QoXMLData* child)
{
    if (QoUIElement::ReadProperty(child))
        return true;
    if (NameIs(child, u"MacroName"))
        macroName = QoUINodeText(child);
    else if (NameIs(child, u"Info"))
        info = QoUINodeText(child);
    else if (NameIs(child, u"ImageID"))
        imageId = QoUIParseSigned(QoUINodeText(child).c_str());
    else
        return false;
    return true;
}

// The button is duplicated because each item deletes its own in the destructor; a shared pointer
// would be deleted twice.
QoUIElementMenuItem::QoUIElementMenuItem(const QoUIElementMenuItem& other)
    : QoUIElementCommand(other), menuId(other.menuId), parent(other.parent), place(other.place),
      button(QoUICopyButton(other.button))
{
}

QoUIElementMenuItem& QoUIElementMenuItem::operator=(const QoUIElementMenuItem& other)
{
    // Without this test, self-assignment would delete the button before it could be copied.
    if (this != &other)
    {
        QoUIElementCommand::operator=(other);
        menuId = other.menuId;
        parent = other.parent;
        place = other.place;
        QoUIDeleteButton(button);
        button = QoUICopyButton(other.button);
    }
    return *this;
}

QoUIElementMenuItem::~QoUIElementMenuItem()
{
    QoUIDeleteButton(button);
}

void QoUIElementMenuItem::Reset()
{
    QoUIElementCommand::Reset();
    type = QoUIElementType::MenuItem;
    place = -1;
    menuId = 0;
    parent.Clear();
    QoUIDeleteButton(button);
}

bool QoUIElementMenuItem::ReadProperty(const QoXMLData* child)
{
    if (QoUIElementCommand::ReadProperty(child))
        return true;
    if (NameIs(child, u"Place"))
        place = QoUIParseSigned(QoUINodeText(child).c_str());
    else if (NameIs(child, u"MenuID"))
        menuId = QoUIParseSigned(QoUINodeText(child).c_str());
    else if (NameIs(child, u"Parent"))
        parent = QoUINodeText(child);
    else
        return false;
    return true;
}

// With a copy constructor and no move constructor declared, a vector of items copies them when it
// grows, buttons included. A button pointer taken from an item earlier is then no longer valid.
QoUIElementToolBarItem::QoUIElementToolBarItem(const QoUIElementToolBarItem& other)
    : QoUIElementCommand(other), place(other.place), toolBarId(other.toolBarId),
      toolBarName(other.toolBarName), button(QoUICopyButton(other.button))
{
}

QoUIElementToolBarItem& QoUIElementToolBarItem::operator=(const QoUIElementToolBarItem& other)
{
    if (this != &other)
    {
        QoUIElementCommand::operator=(other);
        place = other.place;
        toolBarId = other.toolBarId;
        toolBarName = other.toolBarName;
        QoUIDeleteButton(button);
        button = QoUICopyButton(other.button);
    }
    return *this;
}

QoUIElementToolBarItem::~QoUIElementToolBarItem()
{
    QoUIDeleteButton(button);
}

void QoUIElementToolBarItem::Reset()
{
    QoUIElementCommand::Reset();
    type = QoUIElementType::ToolBarItem;
    place = -1;
    toolBarId = 0;
    toolBarName.Clear();
    QoUIDeleteButton(button);
}

bool QoUIElementToolBarItem::ReadProperty(const QoXMLData* child)
{
    // This call covers the keys of both base levels, from ID, Type and Name to MacroName, Info and
    // ImageID, leaving only the placement keys below.
    if (QoUIElementCommand::ReadProperty(child))
        return true;
    if (NameIs(child, u"Place"))
        place = QoUIParseSigned(QoUINodeText(child).c_str());
    else if (NameIs(child, u"ToolBarID"))
        toolBarId = QoUIParseSigned(QoUINodeText(child).c_str());
    else if (NameIs(child, u"ToolBarName"))
        toolBarName = QoUINodeText(child);
    else
        return false;
    return true;
}
