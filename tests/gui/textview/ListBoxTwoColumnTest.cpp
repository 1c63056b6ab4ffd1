// The two-column list box: its desired size, the second column cut with "..." and the description tip,
// the typed word's two passes, the single click that picks, and the popup that outlives the box.

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/popupwin.h>
#include <wx/settings.h>

#include "gui/textview/ListBoxTwoColumn.h"
#include "gui/textview/QoCompletionIcons.h"

namespace listboxtwocolumn_test
{
// Builds the entries from pairs of first and second column text. The other fields keep their
// defaults; tests that need a match offset or an icon name set it afterwards, before the list is
// handed over.
std::vector<QoCompletionRecord>
Records(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows)
{
    std::vector<QoCompletionRecord> records;
    for (const auto& [text, second] : rows)
    {
        QoCompletionRecord record;
        record.text = text;
        record.second = second;
        records.push_back(record);
    }
    return records;
}

class ListBoxTwoColumnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(50, 50), wxSize(600, 400));
        frame->Show();
        font = wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
    }
    void TearDown() override
    {
        // The box was created with the frame as its parent, so it goes first. Destroying a frame
        // only schedules its deletion, and the pending events are run so that it doesn't linger
        // into the next test.
        list.reset();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    // Each call replaces the box of the call before, so a reference returned earlier dangles after
    // the next call. The records are passed on by address, not copied here, and must stay alive
    // while the box is used.
    ListBoxTwoColumn& Make(std::vector<QoCompletionRecord>& records, int rows = 10, int lineHeight = 16)
    {
        list = std::make_unique<ListBoxTwoColumn>();
        list->SetVisibleRows(rows);
        list->SetFont(font);
        list->Create(frame, wxPoint(0, 0), lineHeight);
        list->SetList(&records, frame, font, 0);
        return *list;
    }

    wxFrame* frame = nullptr;
    wxFont font;
    std::unique_ptr<ListBoxTwoColumn> list;
};

TEST_F(ListBoxTwoColumnTest, DesiredHeightFollowsTheRowsAndTheScrollBarComesWithTheEleventhEntry)
{
    std::vector<QoCompletionRecord> none;
    // The height is rows times line height plus two: 162 for the ten visible rows here, 50 for the
    // three entries below.
    EXPECT_EQ(10 * 16 + 2, Make(none).GetDesiredRect().height) << "no entries: the visible rows";
    std::vector<QoCompletionRecord> three = Records({{u"a", u""}, {u"b", u""}, {u"c", u""}});
    EXPECT_EQ(3 * 16 + 2, Make(three).GetDesiredRect().height);

    std::vector<QoCompletionRecord> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Records({{u"a-rather-long-element-name", u""}}).front());
    std::vector<QoCompletionRecord> eleven = ten;
    // The extra entry copies the first, so the text widths are equal and only the scroll bar can
    // make the second box wider. The height stays at ten rows.
    eleven.push_back(ten.front());
    const wxRect tenRect = Make(ten).GetDesiredRect();
    const wxRect elevenRect = Make(eleven).GetDesiredRect();
    EXPECT_EQ(tenRect.height, elevenRect.height);
    EXPECT_EQ(tenRect.width + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X), elevenRect.width);

    // Narrow entries still get eight average characters (the component's width plus a third).
    std::vector<QoCompletionRecord> narrow = Records({{u"a", u""}});
    ListBoxTwoColumn& box = Make(narrow);
    // Set after the list, yet it still counts, because the width is worked out on request: 9 plus
    // a third is 12, and eight of those are 96.
    box.SetAverageCharWidth(9);
    EXPECT_EQ(8 * 12, box.GetDesiredRect().width);
}

TEST_F(ListBoxTwoColumnTest, SecondTextIsCutToItsColumnWithThreeDots)
{
    // Ten pixels a character.
    const auto measure = [](const QoString& text) { return static_cast<int>(text.View().size()) * 10; };
    struct Case
    {
        const char16_t* text;
        int room;
        const char16_t* shown;
    };
    // A text exactly as wide as its room stays whole (five characters in 50). Otherwise two
    // characters fewer than fit are kept before the dots; with room for only two, nothing but the
    // dots is left.
    const Case cases[] = {
        {u"CDATA", 50, u"CDATA"},
        {u"CDATA", 200, u"CDATA"},
        {u"(left|right|center)", 100, u"(left|ri..."}, // 10 fit, 8 kept
        {u"abc", 20, u"..."},
        {u"", 0, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(c.shown),
                  std::u16string(ListBoxTwoColumn::FitSecondText(QoString(c.text), c.room, measure).View()));
}

TEST_F(ListBoxTwoColumnTest, DescriptionTipShowsACutTextInModeOneAndEveryTextInModeTwo)
{
    std::vector<QoCompletionRecord> records =
        Records({{u"align", u"(left|center|right|justify|char) the horizontal alignment of the cell"},
                 {u"id", u"ID"},
                 {u"class", u""}});
    ListBoxTwoColumn& box = Make(records);
    box.Show(box.GetDesiredRect());
    // No mode has been set yet, so this checks the default: the long second text is cut in its
    // column and the tip gives it in full.
    box.Select(0);
    EXPECT_EQ(std::u16string(records[0].second.View()), std::u16string(box.GetTipText().View()));
    const wxPoint origin = box.GetPopup()->GetScreenPosition();
    EXPECT_EQ(origin.y - 1, box.GetTipPoint().y);
    // In this mode the tip starts to the right of the widest first column text, one pixel above
    // its row.
    EXPECT_GT(box.GetTipPoint().x, origin.x + box.GetWidestText());
    box.Select(1);
    EXPECT_TRUE(box.GetTipText().View().empty()) << "a second text that fits shows no tip";
    box.Select(2);
    EXPECT_TRUE(box.GetTipText().View().empty());

    box.SetDescriptionMode(2);
    box.Select(1);
    EXPECT_EQ(u"ID", std::u16string(box.GetTipText().View()));
    // GetRight() is the last column inside the rectangle, so adding one gives the first column
    // outside; the tip stands six pixels further right. Its height follows the selected row, here
    // 16 pixels down for row 1.
    EXPECT_EQ(box.GetListRect().GetRight() + 1 + 6, box.GetTipPoint().x);
    EXPECT_EQ(origin.y + 16 - 1, box.GetTipPoint().y);
    box.Select(2);
    EXPECT_TRUE(box.GetTipText().View().empty()) << "an empty description has no tip";

    // Mode 0 turns the tip off even for the cut text that showed one above.
    box.SetDescriptionMode(0);
    box.Select(0);
    EXPECT_TRUE(box.GetTipText().View().empty());
    box.Select(-1);
    EXPECT_EQ(-1, box.GetSelection());
}

TEST_F(ListBoxTwoColumnTest, TypedWordSelectsSameCaseFirstThenIgnoringCaseElseNothing)
{
    std::vector<QoCompletionRecord> records =
        Records({{u"alpha", u""}, {u"Beta", u""}, {u"beta", u""}, {u"xsl:value-of", u""}, {u".gamma", u""}});
    // Matching starts behind the four units of "xsl:", so "val" finds this entry and "xsl"
    // doesn't.
    records[3].matchOffset = 4;
    ListBoxTwoColumn& box = Make(records);
    box.SetWordChars(QoString(u"-."));
    box.Show(box.GetDesiredRect());
    struct Case
    {
        const char16_t* word;
        int selected;
    };
    // "be" passes over "Beta" for the same-case "beta"; "BE" has no such match, so the second pass
    // takes the first entry that fits, "Beta". A leading dot in an entry may be typed or left out.
    // An empty word selects the first entry.
    const Case cases[] = {
        {u"be", 2},   {u"Be", 1},  {u"BE", 1},   {u"AL", 0}, {u"val", 3},
        {u"xsl", -1}, {u"gam", 4}, {u".gam", 4}, {u"q", -1}, {u"", 0},
    };
    for (const Case& c : cases)
    {
        // The cases share one box, so a word without a match must also clear the selection left by
        // the one before: "xsl" follows "val", which had selected 3.
        box.SelectByWord(c.word);
        EXPECT_EQ(c.selected, box.GetSelection())
            << std::string(c.word, c.word + std::u16string_view(c.word).size());
    }
    EXPECT_EQ(5, box.Length()) << "entries are never removed";
    // Unlike the typed word, Find doesn't prefer the same case: it stops at "Beta" although "beta"
    // follows.
    EXPECT_EQ(1, box.Find(u"bet"));
    // Five units hold four characters and the terminating zero, so the longer text is cut to
    // "xsl:".
    char16_t buffer[5];
    box.GetValue(3, buffer, 5);
    EXPECT_EQ(u"xsl:", std::u16string(buffer));
    EXPECT_EQ(nullptr, box.GetRecord(-1));
    // The box hands out the caller's own record, not a copy.
    EXPECT_EQ(&records[4], box.GetRecord(4));
}

TEST_F(ListBoxTwoColumnTest, ElementAndAttributeNamesGetTheProgramsOwnIcons)
{
    std::vector<QoCompletionRecord> plain = Records({{u"html", u""}, {u"head", u""}});
    // Kept as a number because the next Make destroys this box.
    const int plainRow = Make(plain).GetWidestRow();
    std::vector<QoCompletionRecord> records =
        Records({{u"html", u""}, {u"head", u""}, {u"id", u""}, {u"xml:lang", u""}});
    records[0].iconName = u"IDI_DATA_STRUCT_AUTOCOMPLETE";
    records[1].iconName = u"IDI_DATA_STRUCT_AUTOCOMPLETE";
    records[2].iconName = u"IDI_DATA_ATTR_AUTOCOMPLETE";
    records[3].iconName = u"IDI_NO_SUCH_PICTURE";
    ListBoxTwoColumn& box = Make(records);
    // Setting the list looked up the icon names and stored the pictures in the caller's records.
    ASSERT_TRUE(records[0].icon.IsOk());
    ASSERT_TRUE(records[2].icon.IsOk());
    EXPECT_FALSE(records[3].icon.IsOk()) << "an unknown name has no picture";
    EXPECT_EQ(wxSize(16, 16), records[0].icon.GetSize());
    EXPECT_EQ(wxSize(16, 16), records[2].icon.GetSize());
    // The rows make room for the icon.
    const int textWidth = box.GetWidestRow() - 20;
    EXPECT_GE(textWidth, plainRow - 1);
    EXPECT_LE(textWidth, plainRow + 40) << "xml:lang is a little wider than html";

    // The two pictures differ, are clear at their corners and inked in the middle.
    const wxImage element = records[0].icon.ConvertToImage();
    const wxImage attribute = records[2].icon.ConvertToImage();
    for (const wxImage* image : {&element, &attribute})
    {
        ASSERT_TRUE(image->HasAlpha());
        EXPECT_EQ(0, image->GetAlpha(0, 0));
        EXPECT_EQ(0, image->GetAlpha(15, 15));
        EXPECT_EQ(255, image->GetAlpha(7, 7));
    }
    // Packing red, green and blue into one number lets a single comparison notice a difference in
    // any channel.
    EXPECT_NE(element.GetRed(3, 4) * 65536 + element.GetGreen(3, 4) * 256 + element.GetBlue(3, 4),
              attribute.GetRed(3, 4) * 65536 + attribute.GetGreen(3, 4) * 256 + attribute.GetBlue(3, 4));
    // A name is drawn once and shared.
    EXPECT_TRUE(QoCompletionIcon(QoString(u"IDI_DATA_STRUCT_AUTOCOMPLETE")).IsSameAs(records[1].icon));
    EXPECT_FALSE(QoCompletionIcon(QoString(u"IDI_UNKNOWN")).IsOk());
}

TEST_F(ListBoxTwoColumnTest, ASingleClickOnAnEntryPicksIt)
{
    std::vector<QoCompletionRecord> records = Records({{u"a", u""}, {u"b", u""}, {u"c", u""}});
    ListBoxTwoColumn& box = Make(records);
    int picked = -1;
    int calls = 0;
    int token = 7;
    // Despite its name, the action runs on the release of a single click. It gets back the pointer
    // registered with it, checked by address.
    box.SetDoubleClickAction(
        [&](void* data)
        {
            ++calls;
            picked = box.GetSelection();
            EXPECT_EQ(&token, data);
        },
        &token);
    box.Show(box.GetDesiredRect());
    wxWindow* rows = box.GetInnerList();
    ASSERT_NE(nullptr, rows);
    // Rows count from zero, so row 2 covers y 32 to 47 and 37 lies inside it.
    const wxPoint inRowTwo(10, 16 * 2 + 5);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(inRowTwo);
    down.SetEventObject(rows);
    // The event goes straight to the inner list and is handled before the call returns, so the
    // checks need no event loop.
    rows->ProcessWindowEvent(down);
    EXPECT_EQ(0, calls) << "the press only selects";
    EXPECT_EQ(2, box.GetSelection());
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(inRowTwo);
    up.SetEventObject(rows);
    rows->ProcessWindowEvent(up);
    EXPECT_EQ(1, calls);
    // The action read the selection itself, so this shows that the row was already selected when
    // it ran.
    EXPECT_EQ(2, picked);
}

// The popup goes at the toolkit's next idle time, after the box: a size it gets in between (the
// window system answering the last move) must not reach the box that is gone.
TEST_F(ListBoxTwoColumnTest, APopupSizedAfterItsBoxHasGoneIsLeftAlone)
{
    std::vector<QoCompletionRecord> records = Records({{u"a", u""}, {u"b", u""}});
    ListBoxTwoColumn& box = Make(records);
    box.Show(box.GetDesiredRect());
    // A weak reference turns null when the window is destroyed, so the test can watch the popup
    // without owning it.
    wxWeakRef<wxPopupWindow> popup = box.GetPopup();
    ASSERT_TRUE(popup);
    list.reset();
    ASSERT_TRUE(popup) << "the popup is destroyed at idle time, not with the box";
    wxSizeEvent size(wxSize(200, 90), popup->GetId());
    size.SetEventObject(popup.get());
    // The box is gone but its popup still receives events; a handler still bound to the box would
    // use freed memory here.
    popup->ProcessWindowEvent(size);
    wxTheApp->ProcessPendingEvents();
    // Runs the deferred destruction, after which the weak reference must be empty.
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(popup);
}
} // namespace listboxtwocolumn_test
