/*
 * Checks loading, setting and nesting of cursors, comparing handles with wx stock cursors through
 * QoGetCursorStockId. The current cursor and the wait depth are shared by the whole program, so
 * the tests that change them bring them back before they end.
 */
#include <set>

#include <gtest/gtest.h>
#include <wx/cursor.h>
#include <wx/utils.h>

#include "platform/mfc/Wnd.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
TEST(Cursors, StandardCursorsAreSharedAndDistinct)
{
    struct Case
    {
        LPCWSTR id;
        wxStockCursor stock;
    };
    const Case cases[] = {{IDC_ARROW, wxCURSOR_ARROW},        {IDC_IBEAM, wxCURSOR_IBEAM},
                          {IDC_WAIT, wxCURSOR_WAIT},          {IDC_CROSS, wxCURSOR_CROSS},
                          {IDC_SIZEWE, wxCURSOR_SIZEWE},      {IDC_SIZENS, wxCURSOR_SIZENS},
                          {IDC_SIZEALL, wxCURSOR_SIZING},     {IDC_NO, wxCURSOR_NO_ENTRY},
                          {IDC_HAND, wxCURSOR_HAND},          {IDC_APPSTARTING, wxCURSOR_ARROWWAIT},
                          {IDC_HELP, wxCURSOR_QUESTION_ARROW}};
    // Insertion fails for a handle already present, which catches two ids that give the same
    // cursor.
    std::set<HCURSOR> seen;
    for (const Case& c : cases)
    {
        // Adds the numeric id to failure messages, as the loop shares its checks among the cases.
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(c.id));
        HCURSOR cursor = LoadCursorW(nullptr, c.id);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor, LoadCursorW(nullptr, c.id)) << "the system's cursors are shared";
        EXPECT_EQ(QoGetCursorStockId(cursor), int(c.stock));
        EXPECT_TRUE(seen.insert(cursor).second);
    }
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr) << "no such standard cursor";
    EXPECT_EQ(LoadCursorW(nullptr, u"IDC_ARROW"), nullptr) << "standard cursors have numbers, not names";
}

TEST(Cursors, ResourceCursorsOfTheProgram)
{
    // A null module asks for the system's cursors, so any other value selects the program's own;
    // this one is never dereferenced here.
    HINSTANCE module = reinterpret_cast<HINSTANCE>(uintptr_t(1));
    HCURSOR column = LoadCursorW(module, MAKEINTRESOURCEW(QO_IDC_RESIZE_COLUMN));
    HCURSOR row = LoadCursorW(module, MAKEINTRESOURCEW(QO_IDC_RESIZE_ROW));
    ASSERT_NE(column, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(QoGetCursorStockId(column), int(wxCURSOR_SIZEWE));
    EXPECT_EQ(QoGetCursorStockId(row), int(wxCURSOR_SIZENS));
    EXPECT_EQ(LoadCursorW(module, MAKEINTRESOURCEW(30999)), nullptr) << "a resource the program lacks";
    EXPECT_TRUE(DestroyCursor(column));
    EXPECT_EQ(QoGetCursorStockId(LoadCursorW(module, MAKEINTRESOURCEW(QO_IDC_RESIZE_COLUMN))),
              int(wxCURSOR_SIZEWE))
        << "destroying a shared cursor leaves it usable";
}

TEST(Cursors, SetCursorReturnsTheOneItReplaces)
{
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    // Kept so that the last call can put back the cursor found at the start.
    HCURSOR before = SetCursor(arrow);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(SetCursor(beam), arrow);
    EXPECT_EQ(GetCursor(), beam);
    EXPECT_EQ(SetCursor(before), beam);
}

TEST(Cursors, WaitCursorsNest)
{
    EXPECT_EQ(QoGetWaitCursorDepth(), 0);
    {
        CWaitCursor outer;
        EXPECT_TRUE(wxIsBusy());
        {
            CWaitCursor inner;
            EXPECT_EQ(QoGetWaitCursorDepth(), 2);
        }
        EXPECT_TRUE(wxIsBusy()) << "the outer one still shows the hourglass";
        // Ends the outer wait before its destructor runs. The depth goes 1, 2, 1, 0, and the
        // destructor must then leave it at 0, not take it to -1.
        outer.Restore();
        EXPECT_FALSE(wxIsBusy());
    }
    EXPECT_EQ(QoGetWaitCursorDepth(), 0) << "a restored wait cursor ends only once";
    EXPECT_FALSE(wxIsBusy());
}
} // namespace
