/*
 * Checks how user interface modifications are read from XML, compared, copied and searched in a
 * list, and how ID maps survive a trip through text and the registry. Expected values are
 * literals: action words combine as bits, and element kinds appear both as numbers and as concrete
 * classes found with dynamic_cast. Many cases start from an object that already holds data, so
 * that a read or load shows what it replaces, what it keeps and what a refused input leaves alone.
 * The two helpers build modifications in memory for the comparison and search tests, while the XML
 * tests parse a short description and pass its root or first child to the reader.
 */
#include "gui/uimanager/QoUIModification.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/uimanager/QoUIModificationSet.h"
#include "tests/gui/uimanager/UIManagerTestSupport.h"

namespace
{
// Takes ownership of element, so callers pass a fresh heap object or nullptr. A null element is a
// case of its own: it stands for a modification that names no element.
QoUIModification Modification(uint32_t action, QoUIElement* element)
{
    QoUIModification modification;
    modification.action = action;
    modification.element.reset(element);
    return modification;
}

// Builds a base class object with the kind set by hand, which allows kinds such as 7 to be used
// without a matching derived class. The caller owns the result and must hand it to a smart
// pointer.
QoUIElement* Plain(int32_t type, int32_t id)
{
    auto* element = new QoUIElement(id);
    element->type = type;
    return element;
}

TEST(QoUIModificationTest, ActionWordsAreExactAndSeparatedByCommasOrSpaces)
{
    // Each word contributes one bit: Add 1, Hide 2, Remove 4, Disable 8. "Hide, Disable" therefore
    // gives 2 + 8 = 10, and repeated separators add nothing. Matching is case sensitive, and a
    // semicolon or tab does not separate, so "Add;Hide" stays one unknown word and yields 0.
    struct Row
    {
        const char16_t* text;
        uint32_t expected;
    } const rows[] = {{u"Hide, Disable", 10}, {u"hide", 0},
                      {u"Add,,Remove", 5},    {u"", 0},
                      {u" Add  Hide ", 3},    {u"Add,Hide,Remove,Disable", 15},
                      {u"AddHide", 0},        {u"Add;Hide", 0},
                      {u"Add\tHide", 0}};
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, QoUIModification::ParseAction(QoString(row.text)))
            << Narrow(QoString(row.text));
}

TEST(QoUIModificationTest, ReadsActionElementAndPosition)
{
    // The unknown Other child comes last and must not make the read fail.
    Description description(u"<Modification><Action>Add</Action>"
                            u"<UIElement type='MenuItem' ID='32901' Name='Go' Parent=':Tools' Place='3'/>"
                            u"<Position type='ToolBar' ID='59392'/><Other/></Modification>");
    QoUIModification modification;
    ASSERT_TRUE(modification.ReadFromXML(description.Root()));
    EXPECT_EQ(QoUIModification::Add, modification.action);
    // The cast proves that the type attribute selected a derived class, since a base object with a
    // matching type number would give null here.
    auto* item = dynamic_cast<QoUIElementMenuItem*>(modification.element.get());
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(32901, item->id);
    EXPECT_EQ(QoString(u":Tools"), item->parent);
    ASSERT_NE(nullptr, dynamic_cast<QoUIElementToolBar*>(modification.position.get()));
    EXPECT_EQ(59392, modification.position->id);
    EXPECT_EQ(0, modification.applied);

    // A second reading drops the element but keeps the position.
    Description second(u"<Modification><Action>Hide</Action></Modification>");
    ASSERT_TRUE(modification.ReadFromXML(second.Root()));
    EXPECT_EQ(QoUIModification::Hide, modification.action);
    EXPECT_EQ(nullptr, modification.element);
    EXPECT_NE(nullptr, modification.position);

    // This root differs from the accepted one by a single letter and carries Add. If the reader
    // took the action before checking the root name, the Hide left by the previous read would be
    // overwritten.
    Description wrongRoot(u"<Modifications><Action>Add</Action></Modifications>");
    Description noChildren(u"<Modification/>");
    EXPECT_FALSE(modification.ReadFromXML(wrongRoot.Root()));
    EXPECT_FALSE(modification.ReadFromXML(noChildren.Root()));
    EXPECT_EQ(QoUIModification::Hide, modification.action) << "a refused node changes nothing";
}

// ReadChild has three outcomes: a known kind replaces the element, an unknown kind returns false
// and clears it, and a missing type returns false and leaves it as it was. Kind names are case
// sensitive, so "menu" is refused.
TEST(QoUIModificationTest, TheFactoryKnowsOnlyTheKindsAModificationCanName)
{
    struct Row
    {
        const char16_t* kind;
        bool made;
        int32_t type;
    } const rows[] = {{u"Menu", true, 1},        {u"MenuItem", true, 2},  {u"ToolBar", true, 3},
                      {u"ToolBarItem", true, 4}, {u"DialogBar", true, 5}, {u"ContextMenu", true, 8},
                      {u"MenuBar", false, 0},    {u"Command", false, 0},  {u"menu", false, 0}};
    for (const Row& row : rows)
    {
        // The text is kept in a named string declared before the description, so the pointer from
        // c_str stays valid for as long as the description exists.
        const std::u16string text =
            u"<Modification><UIElement type='" + std::u16string(row.kind) + u"' ID='4'/></Modification>";
        Description description(text.c_str());
        QoUIModification modification;
        // An element with id 99 is put in first, so a null element after an unknown kind shows
        // that the old one was removed and not merely that none was made.
        modification.element.reset(Plain(7, 99));
        const QoXMLData* child = description.Root()->GetFirstChildElement();
        EXPECT_EQ(row.made, modification.ReadChild(child)) << Narrow(QoString(row.kind));
        if (row.made)
        {
            ASSERT_NE(nullptr, modification.element);
            EXPECT_EQ(row.type, modification.element->type);
            EXPECT_EQ(4, modification.element->id);
        }
        else
            EXPECT_EQ(nullptr, modification.element) << "an unknown kind leaves no element";
    }
    // Without a type nothing changes.
    Description untyped(u"<Modification><UIElement ID='4'/></Modification>");
    QoUIModification modification;
    modification.element.reset(Plain(7, 99));
    EXPECT_FALSE(modification.ReadChild(untyped.Root()->GetFirstChildElement()));
    ASSERT_NE(nullptr, modification.element);
    EXPECT_EQ(99, modification.element->id);
}

// The comparison is not symmetric. Type 7 in the pattern accepts other kinds with the same id, and
// a null element accepts any element, but swapping the sides can turn a match into a mismatch.
// Code that calls Equals must keep the pattern on the left.
TEST(QoUIModificationTest, EqualsTakesThisSideAsThePattern)
{
    QoUIModification pattern = Modification(QoUIModification::Add, Plain(7, 5));
    QoUIModification same = Modification(QoUIModification::Add, Plain(3, 5));
    QoUIModification otherAction = Modification(QoUIModification::Hide, Plain(3, 5));
    QoUIModification bare = Modification(QoUIModification::Add, nullptr);
    QoUIModification menu = Modification(QoUIModification::Add, Plain(1, 5));
    EXPECT_TRUE(pattern.Equals(same));
    EXPECT_TRUE(pattern.Equals(menu)) << "any kind in the pattern";
    EXPECT_FALSE(same.Equals(menu)) << "a tool bar pattern does not take a menu of the same id";
    EXPECT_FALSE(pattern.Equals(otherAction));
    EXPECT_TRUE(bare.Equals(same)) << "no element here takes any element";
    EXPECT_FALSE(pattern.Equals(bare)) << "an element here needs one on the other side";
    // Even a position of the wildcard kind with id 0 is a demand, because the other side has no
    // position at all.
    pattern.position.reset(Plain(7, 0));
    EXPECT_FALSE(pattern.Equals(same)) << "a position here needs one on the other side";
}

// A copy must own separate elements of the same derived class. Sharing the pointer would tie two
// owners to one object, and copying through the base class would lose the Menu type that the cast
// looks for.
TEST(QoUIModificationTest, CopiesCloneTheirElements)
{
    QoUIModification original = Modification(QoUIModification::Add, new QoUIElementMenu);
    original.position.reset(Plain(3, 9));
    original.applied = 1;
    QoUIModification copy(original);
    EXPECT_NE(original.element.get(), copy.element.get());
    EXPECT_NE(nullptr, dynamic_cast<QoUIElementMenu*>(copy.element.get()));
    EXPECT_EQ(9, copy.position->id);
    EXPECT_EQ(1, copy.applied);

    // The bar lives on the stack, so the modification has to hold its own clone of it. This
    // constructor leaves the position null.
    QoUIElementDialogBar bar(7);
    bar.name = u"Plug";
    QoUIModification dialog(QoUIModification::Hide, bar);
    EXPECT_NE(nullptr, dynamic_cast<QoUIElementDialogBar*>(dialog.element.get()));
    EXPECT_EQ(7, dialog.element->id);
    EXPECT_EQ(nullptr, dialog.position);
}

TEST(QoUIModificationTest, FindFirstFiltersByTypeOnly)
{
    // The six entries have kinds 1, 2, none, 3, 4 and 3 in this order. The third has no element,
    // and the two tool bars differ in id and name, so that type filtering can be told apart from
    // full matching.
    QoUIModificationVec list;
    list.Add(Modification(1, new QoUIElementMenu));
    list.Add(Modification(1, new QoUIElementMenuItem));
    list.Add(Modification(1, nullptr));
    list.Add(Modification(1, new QoUIElementToolBar(500, nullptr, u"A")));
    list.Add(Modification(1, new QoUIElementToolBarItem(3, 0)));
    list.Add(Modification(1, new QoUIElementToolBar(600, nullptr, u"B")));

    // FindFirst starts a search and FindNext continues it from state held in the list, so one list
    // runs one search at a time and a new FindFirst starts over. The loop may dereference element
    // because entries without one are not returned, even for the Any pattern.
    auto walk = [&list](int32_t type, int32_t id)
    {
        QoUIElement pattern(id);
        pattern.type = type;
        std::vector<int32_t> types;
        for (QoUIModification* found = list.FindFirst(pattern); found != nullptr; found = list.FindNext())
            types.push_back(found->element->type);
        return types;
    };
    // Command acts as a group that covers menu items (2) and tool bar items (4), although no entry
    // has that kind itself.
    EXPECT_EQ((std::vector<int32_t>{2, 4}), walk(QoUIElementType::Command, 0));
    EXPECT_EQ((std::vector<int32_t>{3, 3}), walk(QoUIElementType::ToolBar, 500)) << "the id does not narrow";
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 3}), walk(QoUIElementType::Any, 0));
    EXPECT_EQ((std::vector<int32_t>{}), walk(QoUIElementType::ContextMenu, 0));
    EXPECT_EQ(nullptr, list.FindNext()) << "the cursor stays at the end";

    // FindMatching, unlike FindFirst, also looks at the id. A pattern with id 600 and no name
    // finds bar B, while id 0 with the right name B finds nothing.
    QoUIElementToolBar byName(0, nullptr, u"B");
    QoUIModification* matching = list.FindMatching(QoUIElementToolBar(600, nullptr, nullptr));
    ASSERT_NE(nullptr, matching);
    EXPECT_EQ(QoString(u"B"), matching->element->name);
    EXPECT_EQ(nullptr, list.FindMatching(byName)) << "an id-less pattern does not find a bar with an id";

    // Assign makes a deep copy, so the first elements are different objects. FindEqual also
    // compares the action: the same tool bar item is found with action 1 but not with 2.
    QoUIModificationVec copy;
    copy.Assign(list);
    ASSERT_EQ(list.size(), copy.size());
    EXPECT_NE(list.front().element.get(), copy.front().element.get());
    EXPECT_NE(nullptr, copy.FindEqual(Modification(1, new QoUIElementToolBarItem(3, 0))));
    EXPECT_EQ(nullptr, copy.FindEqual(Modification(2, new QoUIElementToolBarItem(3, 0))));
}

TEST(QoUIModificationTest, SetReadsNameTemporaryAndModifications)
{
    Description description(
        u"<ModificationSet><Name>Plug</Name><Temporary>2</Temporary>"
        u"<Modification><Action>Add</Action><UIElement type='ToolBar' ID='7'/></Modification>"
        u"<Modification><Action>Hide</Action><UIElement type='Menu' Name='Tools'/></Modification>"
        u"<Unknown/></ModificationSet>");
    // The set starts with a name, a map entry and a temporary modification. Reading replaces the
    // name and empties the temporary list, but leaves the map alone.
    QoUIModificationSet set(QoString(u"old"));
    set.idToLocalCommand.Insert(23804, CLocalCommand{3, QoString(u"Run")});
    set.temporaryModifications.Add(Modification(1, nullptr));
    ASSERT_TRUE(set.ReadFromXML(description.Root()));
    EXPECT_EQ(QoString(u"Plug"), set.name);
    // The text holds 2, yet the field becomes 1: a nonzero number is stored as a plain flag.
    EXPECT_EQ(1, set.temporary);
    ASSERT_EQ(2u, set.modifications.size());
    EXPECT_EQ(QoUIModification::Hide, set.modifications.back().action);
    EXPECT_TRUE(set.temporaryModifications.empty());
    EXPECT_EQ(1u, set.idToLocalCommand.entries.size()) << "the maps keep their entries";

    Description wrong(u"<Set><Name>x</Name></Set>");
    EXPECT_FALSE(set.ReadFromXML(wrong.Root()));
    EXPECT_EQ(QoString(u"Plug"), set.name);
}

TEST(QoUIModificationTest, MapTextsSkipWhatHasNoKeyAndKeepTheFirstValue)
{
    CMapTypeIDToID ids;
    ids.Insert(1, 1);
    // Of these four texts two become entries: ":9" has no key, and "5:8" comes after 5 was already
    // set to 7. "6:x" is kept with value 0 because its key is readable. The entry 1:1 from before
    // is dropped.
    const std::vector<QoString> texts = {QoString(u"5:7"), QoString(u":9"), QoString(u"5:8"),
                                         QoString(u"6:x")};
    // The result equals the number of texts passed in, not the two entries that were stored, so it
    // can't serve as the size of the map.
    EXPECT_EQ(4u, ids.FromStrings(texts));
    EXPECT_EQ((std::map<uint32_t, uint32_t>{{5, 7}, {6, 0}}), ids.entries);
    // The old content shows that ToStrings replaces the vector and does not append to it.
    std::vector<QoString> written = {QoString(u"stale")};
    ids.ToStrings(written);
    EXPECT_EQ((std::vector<QoString>{QoString(u"5:7"), QoString(u"6:0")}), written);
    uint32_t key = 0;
    EXPECT_TRUE(ids.FindKeyByValue(7, key));
    EXPECT_EQ(5u, key);

    CMapTypeIDToLocalCommand commands;
    // The form is key, local id and name. The name is optional and runs from the second colon to
    // the end, so "a:b" keeps its own colon.
    commands.FromStrings({QoString(u"40001:3:Run check"), QoString(u"40002:4"), QoString(u"40003:5:a:b")});
    CLocalCommand command;
    ASSERT_TRUE(commands.Find(40001, command));
    EXPECT_EQ(3u, command.localId);
    EXPECT_EQ(QoString(u"Run check"), command.name);
    ASSERT_TRUE(commands.Find(40002, command));
    EXPECT_EQ(4u, command.localId);
    EXPECT_TRUE(command.name.IsEmpty());
    ASSERT_TRUE(commands.Find(40003, command));
    EXPECT_EQ(QoString(u"a:b"), command.name);
    EXPECT_EQ(40003u, commands.MaxKey());
    EXPECT_TRUE(commands.FindKeyByLocalId(4, key));
    EXPECT_EQ(40002u, key);
    commands.ToStrings(written);
    EXPECT_EQ(QoString(u"40001:3:Run check"), written.front());
    // An empty map reports 0 as its largest key, so a caller can't tell it from a map whose
    // largest key is 0.
    EXPECT_EQ(0u, CMapTypeIDToLocalCommand().MaxKey());
}

// A save leaves only what it wrote: values of an earlier, longer map would otherwise come back as
// ids the description no longer has.
TEST(QoUIModificationTest, MapsInTheRegistryDropValuesBeyondThoseWritten)
{
    RegistrySandbox sandbox;
    // The base ends with a backslash because the subkey name, such as ImageIDMap, is appended to
    // it directly.
    const QoString base(u"Software\\Test\\PlugInsUIData\\Plug\\");
    CMapTypeIDToID ids;
    // Five entries are saved first and two afterwards to the same key. If saving merely overwrote
    // Value0 and Value1, the three remaining values would be loaded again as stale ids.
    for (uint32_t i = 0; i < 5; ++i)
        ids.Insert(100 + i, i);
    ASSERT_TRUE(ids.SaveToRegistry(base));
    CMapTypeIDToID two;
    two.Insert(1, 10);
    two.Insert(2, 20);
    ASSERT_TRUE(two.SaveToRegistry(base));
    RegistrySandbox::Restart();

    {
        QoUIRegistryKey key;
        ASSERT_TRUE(key.Open(QoString(base + u"ImageIDMap"), false));
        EXPECT_EQ((std::vector<QoString>{QoString(u"Value0"), QoString(u"Value1")}), key.ValueNames());
    }
    // A value of another type is no map text; garbage texts are skipped.
    SetNumber(QoString(base + u"ImageIDMap"), u"Number", 7);
    SetText(QoString(base + u"ImageIDMap"), u"Junk", u":::");
    SetText(QoString(base + u"ImageIDMap"), u"Junk2", u"no colon");
    // The map loads by content and not by value name, so the three foreign values are read past
    // and the two saved pairs remain.
    CMapTypeIDToID loaded;
    ASSERT_TRUE(loaded.LoadFromRegistry(base));
    EXPECT_EQ((std::map<uint32_t, uint32_t>{{1, 10}, {2, 20}}), loaded.entries);
    // Saving the same two entries again must also remove Number, Junk and Junk2, which brings the
    // count from five back to two.
    ASSERT_TRUE(two.SaveToRegistry(base));
    {
        QoUIRegistryKey key;
        ASSERT_TRUE(key.Open(QoString(base + u"ImageIDMap"), false));
        EXPECT_EQ(2u, key.ValueNames().size()) << "foreign values go too";
    }

    CMapTypeIDToID untouched;
    untouched.Insert(9, 9);
    EXPECT_FALSE(untouched.LoadFromRegistry(QoString(u"Software\\Test\\Missing\\")));
    EXPECT_EQ(1u, untouched.entries.size()) << "a missing key leaves the map";

    // The name contains a space, and it must come back whole together with its local id.
    CMapTypeIDToLocalCommand commands;
    commands.Insert(23804, CLocalCommand{7, QoString(u"Run check")});
    ASSERT_TRUE(commands.SaveToRegistry(base));
    CMapTypeIDToLocalCommand back;
    ASSERT_TRUE(back.LoadFromRegistry(base));
    CLocalCommand command;
    ASSERT_TRUE(back.Find(23804, command));
    EXPECT_EQ(7u, command.localId);
    EXPECT_EQ(QoString(u"Run check"), command.name);
}
} // namespace
