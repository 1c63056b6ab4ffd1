/*
 * Checks the elements that describe menus, toolbars and their entries: how one matches another,
 * what constructors and Reset leave in them, how they are read from XML and how they are cloned.
 * The matching tests build their elements through one helper that sets type, id and name directly,
 * while the reading tests parse a small description and hand its root to ReadFromXML. A read that
 * is accepted starts from the reset values, but a refused node leaves the element as it was. The
 * tests share no state, so their order does not matter.
 */
#include "gui/uimanager/QoUIElement.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/gui/uimanager/UIManagerTestSupport.h"

namespace
{
std::unique_ptr<QoUIElement> Element(int32_t type, int32_t id, const char16_t* name, int32_t menuId = 0)
{
    std::unique_ptr<QoUIElement> element;
    // The menu id is a field of the menu item class, so that kind needs its real class. For the
    // other kinds a plain element carrying the type is enough here, and menuId is ignored.
    if (type == QoUIElementType::MenuItem)
    {
        auto item = std::make_unique<QoUIElementMenuItem>();
        item->menuId = menuId;
        element = std::move(item);
    }
    else
        element = std::make_unique<QoUIElement>();
    element->type = type;
    element->id = id;
    element->name = name;
    return element;
}

TEST(QoUIElementTest, MatchesTakesTheArgumentAsTheOtherSide)
{
    using T = QoUIElementType;
    struct Row
    {
        int32_t patternType, patternId;
        const char16_t* patternName;
        int32_t otherType, otherId;
        const char16_t* otherName;
        bool expected;
        const char* why;
    } const rows[] = {
        {T::Any, 0, u"", T::ToolBar, 0, u"", true, "an empty pattern finds id-less elements"},
        {T::Any, 0, u"", T::ToolBar, 59392, u"Main", false, "id 0 in the pattern is no wildcard"},
        {T::Any, 5, u"Go", T::MenuItem, 5, u"", true, "same id, any kind"},
        {T::Any, 5, u"Go", T::ToolBarItem, 0, u"GO", true, "an id-less element of the same name"},
        {T::Any, 5, u"", T::ToolBarItem, 0, u"", false, "an empty name never agrees"},
        {T::Any, 5, u"Go", T::ToolBarItem, 6, u"Go", false, "another id"},
        {T::ToolBar, 7, u"", T::ToolBar, 7, u"x", true, "equal kinds and ids"},
        {T::ToolBar, 7, u"", T::Menu, 7, u"", false, "kinds differ"},
        {T::ToolBar, 7, u"", T::Any, 7, u"", true, "the other is any kind"},
        {T::Command, 9, u"", T::MenuItem, 9, u"", false, "a command pattern is not a menu item"},
        {T::Menu, 3, u"File", T::Menu, 3, u"file", true, "menus agree by name, case ignored"},
        {T::Menu, 3, u"File", T::Menu, 3, u"Edit", false, "menus of the same id and other names"},
        {T::Menu, 3, u"File", T::Menu, 3, u"", false, "a menu without a name"},
        {T::ContextMenu, 0, u"File", T::ContextMenu, 0, u"FILE", true, "context menus by name"},
    };
    // For example, the pattern with id 5 and name Go accepts id 5 with an empty name, and also id
    // 0 named GO, because an element without an id is compared by name. Id 6 named Go fails, since
    // an id that is set decides.
    for (const Row& row : rows)
    {
        auto pattern = Element(row.patternType, row.patternId, row.patternName);
        auto other = Element(row.otherType, row.otherId, row.otherName);
        EXPECT_EQ(row.expected, pattern->Matches(other.get())) << row.why;
    }
    EXPECT_FALSE(Element(T::Any, 0, u"")->Matches(nullptr));
}

TEST(QoUIElementTest, MenuItemsMatchOnlyWithinTheSameMenu)
{
    // Names play no part here: item 32901 in menu 129 is found although the other side has an
    // empty name, and the same id in menu 128 is refused.
    auto pattern = Element(QoUIElementType::MenuItem, 32901, u"Go", 129);
    EXPECT_TRUE(pattern->Matches(Element(QoUIElementType::MenuItem, 32901, u"", 129).get()));
    EXPECT_FALSE(pattern->Matches(Element(QoUIElementType::MenuItem, 32901, u"", 128).get()));
    EXPECT_FALSE(pattern->Matches(Element(QoUIElementType::MenuItem, 32901, u"", 0).get()))
        << "menu id 0 is a value here, not a wildcard";
}

TEST(QoUIElementTest, ConstructorsAndResetGiveEachKindItsValues)
{
    QoUIElementToolBar bar(59392, nullptr, u"Main");
    EXPECT_EQ(QoUIElementType::ToolBar, bar.type);
    EXPECT_EQ(59392, bar.id);
    EXPECT_EQ(QoString(u"Main"), bar.name);
    // A null name is accepted and gives an empty string.
    EXPECT_TRUE(QoUIElementToolBar(1, nullptr, nullptr).name.IsEmpty());
    QoUIElementToolBarItem item(32901, 59392);
    EXPECT_EQ(QoUIElementType::ToolBarItem, item.type);
    EXPECT_EQ(59392, item.toolBarId);
    EXPECT_EQ(-1, item.place);
    EXPECT_EQ(-1, item.imageId);
    EXPECT_EQ(QoUIElementType::DialogBar, QoUIElementDialogBar(4).type);

    QoUIElementMenuBar menuBar(128, nullptr);
    EXPECT_EQ(QoUIElementType::MenuBar, menuBar.type);
    menuBar.Reset();
    EXPECT_EQ(QoUIElementType::Any, menuBar.type) << "a menu bar resets as a plain element";
    EXPECT_EQ(0, menuBar.id);
}

TEST(QoUIElementTest, ReadFromXMLTakesAttributesAndChildElementsByExactName)
{
    // The lower-case name attribute and the unknown Colour must both be passed over, so Name stays
    // Go.
    Description description(u"<UIElement ID='32901' Name='Go' MenuID='0' Parent=':Tools' Place='3' "
                            u"name='ignored' Colour='red'/>");
    ASSERT_NE(nullptr, description.Root());
    QoUIElementMenuItem item;
    // Set beforehand so that the read has something to reset; the description has no ImageID.
    item.imageId = 12;
    ASSERT_TRUE(item.ReadFromXML(description.Root()));
    EXPECT_EQ(QoUIElementType::MenuItem, item.type);
    EXPECT_EQ(32901, item.id);
    EXPECT_EQ(QoString(u"Go"), item.name);
    EXPECT_EQ(0, item.menuId);
    EXPECT_EQ(QoString(u":Tools"), item.parent);
    EXPECT_EQ(3, item.place);
    EXPECT_EQ(-1, item.imageId) << "reading starts from the reset values";

    // The same keys are accepted as child elements. A number takes the sign and the leading
    // digits, so -12x gives -12 and abc gives 0.
    Description elements(
        u"<UIElement><ID>-12x</ID><ToolBarName>Main</ToolBarName><ToolBarID>59392</ToolBarID>"
        u"<MacroName>Run</MacroName><Info>i</Info><ImageID>4</ImageID><Place>abc</Place>"
        u"</UIElement>");
    QoUIElementToolBarItem button;
    ASSERT_TRUE(button.ReadFromXML(elements.Root()));
    EXPECT_EQ(-12, button.id) << "the leading digits";
    EXPECT_EQ(QoString(u"Main"), button.toolBarName);
    EXPECT_EQ(59392, button.toolBarId);
    EXPECT_EQ(QoString(u"Run"), button.macroName);
    EXPECT_EQ(QoString(u"i"), button.info);
    EXPECT_EQ(4, button.imageId);
    EXPECT_EQ(0, button.place) << "no digits read as 0";
}

TEST(QoUIElementTest, TypeValuesOverwriteTheKindsCode)
{
    // Five texts in this table have a code of their own. Menu, ContextMenu and Command share 7
    // with the empty text, and so does the lower-case toolbar, because the comparison is exact:
    // ToolBar gives 3.
    struct Row
    {
        const char16_t* text;
        int32_t expected;
    } const rows[] = {{u"MenuBar", 0},   {u"MenuItem", 2}, {u"ToolBar", 3},     {u"ToolBarItem", 4},
                      {u"DialogBar", 5}, {u"Menu", 7},     {u"ContextMenu", 7}, {u"Command", 7},
                      {u"", 7},          {u"toolbar", 7}};
    for (const Row& row : rows)
    {
        const std::u16string text = u"<UIElement ID='1' Type='" + std::u16string(row.text) + u"'/>";
        Description description(text.c_str());
        QoUIElementMenu menu;
        ASSERT_TRUE(menu.ReadFromXML(description.Root()));
        EXPECT_EQ(row.expected, menu.type) << Narrow(QoString(row.text));
    }
    // Without a Type the kind keeps its own code; keys of other kinds are not taken.
    Description plain(u"<UIElement ID='1' Place='4' MenuID='9'/>");
    QoUIElementMenu menu;
    ASSERT_TRUE(menu.ReadFromXML(plain.Root()));
    EXPECT_EQ(QoUIElementType::Menu, menu.type);
    EXPECT_EQ(4, menu.place);
    // A toolbar reads the same node without failing, though Place and MenuID are keys of other
    // kinds.
    QoUIElementToolBar bar;
    ASSERT_TRUE(bar.ReadFromXML(plain.Root()));
    EXPECT_EQ(QoUIElementType::ToolBar, bar.type);
}

TEST(QoUIElementTest, ReadFromXMLRefusesNodesThatAreNoDescriptionAndKeepsTheElement)
{
    Description empty(u"<UIElement/>");
    Description withText(u"<UIElement ID='5'>text</UIElement>");
    QoUIElementMenu menu;
    // These values must survive each refusal; a read that is accepted would begin by resetting
    // them.
    menu.id = 9;
    menu.place = 2;
    EXPECT_FALSE(menu.ReadFromXML(nullptr));
    EXPECT_FALSE(menu.ReadFromXML(empty.Root())) << "no children";
    EXPECT_EQ(9, menu.id);
    EXPECT_EQ(2, menu.place);
    // An attribute node is not an element.
    const QoXMLData* attribute = withText.Root()->BeginChildren()->node;
    ASSERT_EQ(QoXMLDataKind::Attribute, attribute->GetKind());
    EXPECT_FALSE(menu.ReadFromXML(attribute));
    EXPECT_EQ(9, menu.id);
}

TEST(QoUIElementTest, CloneKeepsKindAndFields)
{
    QoUIElementMenuItem item;
    item.id = 32901;
    item.name = u"Go";
    item.macroName = u"m";
    item.info = u"i";
    item.imageId = 3;
    item.menuId = 129;
    item.parent = u":Tools";
    item.place = 2;
    // Clone hands back a new element through the base pointer, and the test owns it. The
    // dynamic_cast shows that the copy kept its class and not merely its type value.
    std::unique_ptr<QoUIElement> copy(item.Clone());
    auto* menuItem = dynamic_cast<QoUIElementMenuItem*>(copy.get());
    ASSERT_NE(nullptr, menuItem);
    EXPECT_EQ(QoUIElementType::MenuItem, menuItem->type);
    EXPECT_EQ(QoString(u":Tools"), menuItem->parent);
    EXPECT_EQ(129, menuItem->menuId);
    EXPECT_EQ(2, menuItem->place);
    EXPECT_EQ(3, menuItem->imageId);
    EXPECT_EQ(QoString(u"m"), menuItem->macroName);
    EXPECT_EQ(nullptr, menuItem->button);

    QoUIElementToolBarItem button(7, 59392);
    button.toolBarName = u"Main";
    std::unique_ptr<QoUIElement> buttonCopy(button.Clone());
    auto* toolBarItem = dynamic_cast<QoUIElementToolBarItem*>(buttonCopy.get());
    ASSERT_NE(nullptr, toolBarItem);
    EXPECT_EQ(59392, toolBarItem->toolBarId);
    EXPECT_EQ(QoString(u"Main"), toolBarItem->toolBarName);

    // The address of a local char serves as the toolbar pointer; it is only compared, never used
    // as a window.
    char window = 0;
    QoUIElementToolBar bar(59392, reinterpret_cast<QoUIToolBar*>(&window), u"Main");
    std::unique_ptr<QoUIElement> barCopy(bar.Clone());
    EXPECT_EQ(bar.bar, dynamic_cast<QoUIElementToolBar*>(barCopy.get())->bar) << "the same window";
    // The clone goes before the test's stand-in window could be freed by a reset.
    dynamic_cast<QoUIElementToolBar*>(barCopy.get())->bar = nullptr;
    // The original needs the same treatment, since bar is destroyed at the end of the test and
    // must not try to free a local char.
    bar.bar = nullptr;

    QoUIElementMenu menu;
    menu.place = 4;
    std::unique_ptr<QoUIElement> menuCopy(menu.Clone());
    EXPECT_EQ(4, dynamic_cast<QoUIElementMenu*>(menuCopy.get())->place);

    // A plain command has no clone of its own: its copy is a plain element with its type.
    Description description(u"<UIElement ID='12' Name='Cmd' MacroName='m'/>");
    QoUIElementCommand command;
    ASSERT_TRUE(command.ReadFromXML(description.Root()));
    // The cast back to QoUIElementCommand gives null, so code that holds a cloned command has to
    // go by its type value; id and name are carried over.
    std::unique_ptr<QoUIElement> commandCopy(command.Clone());
    EXPECT_EQ(nullptr, dynamic_cast<QoUIElementCommand*>(commandCopy.get()));
    EXPECT_EQ(QoUIElementType::Command, commandCopy->type);
    EXPECT_EQ(12, commandCopy->id);
    EXPECT_EQ(QoString(u"Cmd"), commandCopy->name);
}
} // namespace
