// Search parameters: the history rule (newest first, case counting, 30 at most), what a new group
// holds, what is copied, and the two stored members under their keys.

#include "gui/textview/QoUtilSearchParams.h"

#include <gtest/gtest.h>

#include "settings/ToInternalStringFormatT.h"
#include "tests/support/Utf8.h"

namespace
{
// Turns the entries into UTF-8 strings, so they compare with plain literals and a failure prints
// readable text.
std::vector<std::string> HistoryTexts(const qovector<QoString>& list)
{
    std::vector<std::string> out;
    for (const QoString& s : list)
        out.push_back(Utf8(s.c_str()));
    return out;
}

qovector<QoString> HistoryList(std::initializer_list<const char16_t*> texts)
{
    qovector<QoString> out;
    for (const char16_t* t : texts)
        out.emplace_back(t);
    return out;
}

class SearchKeyRecorder : public morvane::serialize::ToInternalStringFormatT<morvane::serialize::Serializer>
{
public:
    // Constructed with 1, the writing mode; the target is set in the body, once text exists.
    SearchKeyRecorder() : ToInternalStringFormatT(1) { SetTarget(&text, 0); }
    void WriteValue(const char16_t* name, const char16_t* value) override
    {
        // Noted first and then passed on, so the base still writes its flat text.
        written.emplace_back(Utf8(name), Utf8(value));
        ToInternalStringFormatT::WriteValue(name, value);
    }
    QoString text;
    std::vector<std::pair<std::string, std::string>> written;
};
} // namespace

TEST(QoUtilSearchParamsTest, AddToHistory)
{
    struct Case
    {
        const char* what;
        qovector<QoString> before;
        const char16_t* added;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"into an empty list", {}, u"a", {"a"}},
        {"the second moves to the front", HistoryList({u"a", u"b", u"c"}), u"b", {"b", "a", "c"}},
        {"the first stays first", HistoryList({u"a", u"b"}), u"a", {"a", "b"}},
        {"case counts", HistoryList({u"Abc", u"x"}), u"abc", {"abc", "Abc", "x"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // AddToHistory changes the list it is given, so each case works on a copy.
        qovector<QoString> list = c.before;
        AddToHistory(list, QoString(c.added));
        EXPECT_EQ(c.after, HistoryTexts(list));
    }

    qovector<QoString> full;
    // Adds 31 different one-character texts, from A up to the character 30 places after it. The
    // last one added stands at the front, and the list is cut at the back, which leaves B as the
    // oldest.
    for (int i = 0; i < 31; ++i)
        AddToHistory(full, QoString(std::u16string(1, char16_t(u'A' + i)).c_str()));
    ASSERT_EQ(30u, full.size());
    EXPECT_EQ(std::u16string(1, char16_t(u'A' + 30)), std::u16string(full.front().View()));
    EXPECT_EQ(u"B", std::u16string(full.back().View())) << "the oldest, A, went";
}

TEST(QoUtilSearchParamsTest, NewGroupCopyAndStoredMembers)
{
    QoUtilSearchParams params;
    EXPECT_EQ(INT32_MIN, params.dialogLeft);
    EXPECT_EQ(INT32_MIN, params.dialogTop);
    EXPECT_EQ(1, params.searchUp);
    // The item options do not share one default: entry 3 starts off, while 4 and 15 start on.
    EXPECT_EQ(0, params.itemFindOptions[3]);
    EXPECT_EQ(1, params.itemFindOptions[4]);
    EXPECT_EQ(1, params.itemFindOptions[15]);
    EXPECT_STREQ("Search", Utf8(params.GetClassName()).c_str());

    params.findText = QoString(u"last");
    params.matchCase = 1;
    params.regularExpression = 1;
    params.dialogLeft = 5;
    // Added in order of age, so the newer text ends up at the front of the list.
    AddToHistory(params.findHistory, QoString(u"older"));
    AddToHistory(params.findHistory, QoString(u"newer"));
    QoUtilSearchParams copy;
    copy.CopySearchOptions(params);
    EXPECT_EQ(u"last", std::u16string(copy.findText.View()));
    EXPECT_EQ(1, copy.matchCase);
    EXPECT_EQ(1, copy.regularExpression);
    EXPECT_TRUE(copy.findHistory.empty()) << "histories are not copied";
    EXPECT_EQ(INT32_MIN, copy.dialogLeft) << "nor the dialog's place";

    SearchKeyRecorder recorder;
    params.Serialize(recorder);
    // The first history entry has the bare key and the second gets the number 1. LastFind holds
    // the current text, separate from the history. The match options and the dialog's place were
    // changed above but are not written, so a member that starts to be stored shows up here.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Find", "newer"}, {"Find1", "older"}, {"LastFind", "last"}};
    EXPECT_EQ(expected, recorder.written);
}
