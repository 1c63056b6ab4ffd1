/*
 * Checks one description of members, Serialize, run through several forms: a flat text, the
 * registry and a reset to defaults. The first constructor argument sets the direction, 0 for
 * reading and 1 for writing. In the flat text a value is \x01, name, \x02, value, and a child is
 * \x03, name, content, \x04. Readers of the flat text need SetTarget before the first member is
 * read, and the text has to stay alive meanwhile. The password tests cover the stored text on its
 * own and then inside the flat form.
 */
#include "settings/Serializer.h"

#include <gtest/gtest.h>

#include <set>

#include "settings/QoPasswordTextCodec.h"
#include "settings/ToClearAllT.h"
#include "settings/ToRegistryT.h"
#include "tests/settings/SettingsTestSupport.h"

using namespace morvane::serialize;

namespace
{
using Flat = ToInternalStringFormatT<Serializer>;
using Registry = ToRegistryT<Serializer>;

// Reads the object from a hand-made flat text; returns the error of the last member or 0 / -1.
struct FlatRead
{
    // The reader is pointed at the member text and not at the parameter of the same name, hence
    // this->text. As text is declared before reader, it is made first and destroyed last, so the
    // reader never outlives what it reads. A copied FlatRead would still have its reader on the
    // text of the first.
    explicit FlatRead(const char16_t* text) : text(text), reader(0) { reader.SetTarget(&this->text, 0); }
    QoString text;
    Flat reader;
};

// Exactly four texts are accepted, and case matters. With any other text the member keeps the
// value it had, as the last two rows show: "TRUE" leaves false, the empty text leaves true.
TEST(SerializerTest, BoolTextsReadAsTheirListsSayAndOthersReportError2)
{
    struct Case
    {
        const char16_t* stored;
        bool start;
        bool expected;
        int error; // -1: none
    } cases[] = {
        {u"1", false, true, -1},     {u"true", false, true, -1}, {u"0", true, false, -1},
        {u"false", true, false, -1}, {u"TRUE", false, false, 2}, {u"", true, true, 2},
    };
    for (const Case& c : cases)
    {
        // The literal is cut after \x01 because a hex escape takes every hex digit that follows:
        // written in one piece, \x01A would be the single character 0x1A.
        FlatRead read(QoString(QoString(u"\x01"
                                        u"A\x02") +
                               QoString(c.stored))
                          .c_str());
        bool member = c.start;
        const bool ok =
            read.reader.SerializeBool(u"A", &member, false, read.reader.GetOptions(), NoCheckers());
        EXPECT_EQ(c.expected, member) << Utf8(QoString(c.stored));
        EXPECT_EQ(c.error < 0, ok);
        if (c.error >= 0)
        {
            // An assertion, because the next lines use the pointer.
            ASSERT_NE(nullptr, read.reader.GetError());
            EXPECT_EQ(c.error, read.reader.GetError()->code);
            // The error carries the rejected text as detail and the member's name as text, enough
            // to tell the user which value was wrong.
            EXPECT_EQ(QoString(c.stored), read.reader.GetError()->detail);
            EXPECT_EQ(QoString(u"A"), read.reader.GetError()->text);
        }
    }
}

TEST(SerializerTest, IntegersAcceptHexAndIgnoreMalformedText)
{
    struct Case
    {
        const char16_t* stored;
        int32_t expected;
    } cases[] = {{u"0x10", 16}, {u"-42", -42}, {u"12", 12}};
    for (const Case& c : cases)
    {
        FlatRead read(QoString(QoString(u"\x01"
                                        u"I\x02") +
                               QoString(c.stored))
                          .c_str());
        int32_t member = 0;
        EXPECT_TRUE(read.reader.SerializeInt(u"I", &member, 3, NoCheckers()));
        EXPECT_EQ(c.expected, member);
    }
    // Unlike a bool, a malformed number returns true and reports nothing. What the member holds
    // afterwards is not checked here.
    FlatRead read(u"\x01"
                  u"I\x02"
                  u"abc");
    int32_t member = 9;
    EXPECT_TRUE(read.reader.SerializeInt(u"I", &member, 3, NoCheckers())) << "a malformed number is no error";
}

TEST(SerializerTest, FlatTextHoldsOnlyChangedMembersInOrder)
{
    // A new object has only default values, and those are left out of the text.
    Sample sample;
    // Only the child scope's (empty) child remains.
    EXPECT_EQ(QoString(u"\x03"
                       u"C\x04"),
              FlatText(sample));
    sample.flag = true;
    sample.scoped = u"x";
    // A, then the child C with D; the scope's child is written even when empty.
    EXPECT_EQ(QoString(u"\x01"
                       u"A\x02"
                       u"1\x03"
                       u"C\x01"
                       u"D\x02x\x04"),
              FlatText(sample));

    // Two objects that differ only in a member at its default give the same text.
    Sample a, b;
    // 5 is the default of this member, so setting it changes nothing in the text. Comparing two
    // texts can therefore tell whether objects differ in their settings.
    b.number = 5;
    EXPECT_EQ(FlatText(a), FlatText(b));
}

TEST(SerializerTest, FlatTextReadsBackIntoAnotherObject)
{
    Sample written = ChangedSample();
    QoString text = FlatText(written);
    Sample read;
    read.number = 99; // a member at its default in the text takes the default
    Flat reader(0);
    reader.SetTarget(&text, 0);
    read.Serialize(reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_TRUE(written == read);
}

TEST(SerializerTest, AFlatTextWithoutTheEndOfAChildReportsError0AndStops)
{
    FlatRead read(u"\x03"
                  u"C\x01"
                  u"D\x02x");
    QoString member;
    {
        // The scope has a block of its own because leaving the child happens in its destructor.
        // The missing \x04 is found only there, so the error can be checked only after the block.
        Serializer::ChildScope scope(read.reader, u"C");
        ASSERT_TRUE(scope.IsEntered());
        read.reader.SerializeString(u"D", &member, u"", NoCheckers());
    }
    // The value read before the end was missed is kept.
    EXPECT_EQ(QoString(u"x"), member);
    EXPECT_TRUE(read.reader.HasFailed());
    ASSERT_NE(nullptr, read.reader.GetError());
    EXPECT_EQ(0, read.reader.GetError()->code);
}

TEST(SerializerTest, StringArraysStopAtTheFirstMissingNumber)
{
    // The text has N and N2 but no N1. Reading asks for N, then N1, and stops there, so "c" is
    // never reached.
    qovector<QoString> list;
    FlatRead read(u"\x01N\x02"
                  u"a\x01N2\x02"
                  u"c");
    EXPECT_TRUE(read.reader.SerializeStringArray(u"N", list));
    EXPECT_EQ((qovector<QoString>{QoString(u"a")}), list);

    Sample sample;
    sample.list = {QoString(u"a"), QoString(u"b")};
    EXPECT_EQ(QoString(u"\x01N\x02"
                       u"a\x01N1\x02"
                       u"b\x03"
                       u"C\x04"),
              FlatText(sample));
    // The first element has the bare name: number 0 adds no digit.
    EXPECT_EQ(QoString(u"N7"), Serializer::NumberedName(u"N", 7));
    EXPECT_EQ(QoString(u"N"), Serializer::NumberedName(u"N", 0));
}

TEST(SerializerTest, EnumerationsStoreTheNameOfTheirValue)
{
    Sample sample;
    // The value still appears in the text, as Kind with nothing between \x02 and the next mark, so
    // it differs from a member left out for being at its default.
    sample.kind = 4;
    EXPECT_EQ(QoString(u"\x01Kind\x02\x03"
                       u"C\x04"),
              FlatText(sample))
        << "the value 4 is named by the empty text";

    // Names are compared with their case at first, so "zip" is not "ZIP". The error is 3 and the
    // member keeps its 2.
    FlatRead unknown(u"\x01Kind\x02zip");
    uint32_t member = 2;
    EXPECT_FALSE(unknown.reader.SerializeEnum(u"Kind", &member, 0, SampleKinds, 3));
    EXPECT_EQ(3, unknown.reader.GetError()->code);
    EXPECT_EQ(QoString(u"zip"), unknown.reader.GetError()->detail);
    EXPECT_EQ(2u, member);
    unknown.reader.GetOptions().enumIgnoreCase = true;
    // The first attempt has already moved through the text. Reset and a new SetTarget put the
    // reader back at the start; the option set before them stays in force.
    unknown.reader.Reset(0);
    unknown.reader.SetTarget(&unknown.text, 0);
    EXPECT_TRUE(unknown.reader.SerializeEnum(u"Kind", &member, 0, SampleKinds, 3));
    EXPECT_EQ(2u, member);

    Flat writer(1);
    QoString text;
    writer.SetTarget(&text, 0);
    // No name belongs to 3, so there is nothing to write and the call fails.
    member = 3;
    EXPECT_FALSE(writer.SerializeEnum(u"Kind", &member, 0, SampleKinds, 3));
    EXPECT_EQ(0, writer.GetError()->code);
}

TEST(SerializerTest, AnErrorOfOneMemberDoesNotStopTheNext)
{
    // "yes" is not a bool text, so A fails and the flag keeps false, but Serialize goes on and
    // Number still becomes 8.
    FlatRead read(u"\x01"
                  u"A\x02"
                  u"yes\x01Number\x02"
                  u"8");
    Sample sample;
    sample.Serialize(read.reader);
    EXPECT_FALSE(sample.flag);
    EXPECT_EQ(8, sample.number);
}

TEST(SerializerTest, ResetGivesDefaultsButLeavesChildScopesAlone)
{
    Sample sample = ChangedSample();
    ToClearAllT<Serializer> reset;
    sample.Serialize(reset);
    Sample expected;
    // The reset does not enter child scopes, so the member inside the scope keeps the text that
    // ChangedSample gave it.
    expected.scoped = u"inside";
    EXPECT_TRUE(expected == sample);
    EXPECT_FALSE(reset.HasError());
}

TEST(SerializerTest, GrowthStepSetsTheCapacity)
{
    QoString text;
    Flat writer(1);
    // The second argument is the step in which the text grows: a few characters already reserve
    // the full 16384.
    writer.SetTarget(&text, 16384);
    writer.WriteValue(u"A", u"1");
    EXPECT_GE(text.GetCapacity(), 16384);
}

TEST(PasswordCodecTest, LengthsAndFailures)
{
    QoString encoded;
    // The stored text consists of groups of six characters joined by '-'. Three characters fit
    // into one group; four need a second, which gives 6 + 1 + 6 = 13.
    ASSERT_TRUE(EncodePasswordText(QoString(u"abc"), encoded));
    EXPECT_EQ(6, encoded.GetLength());
    ASSERT_TRUE(EncodePasswordText(QoString(u"abcd"), encoded));
    EXPECT_EQ(13, encoded.GetLength());
    EXPECT_EQ(u'-', encoded.c_str()[6]);

    // Every failing text below has to leave this value alone.
    QoString member(u"kept");
    const QoString valid = encoded;
    struct Case
    {
        const char* what;
        QoString text;
    } failures[] = {
        {"length 12", valid.Left(12)},
        {"a character outside the alphabet", QoString(QoString(u"!") + valid.Mid(1))},
        {"a length byte of 4 in one group",
         QoPasswordTextCodec().EncodeStoredPassword(reinterpret_cast<const uint8_t*>("\0\0\0\x04"), 0)},
    };
    // The last case: build one group whose length byte is 4.
    {
        // The last byte of the final group tells how many of its bytes count, and that can be at
        // most 3.
        const uint8_t block[4] = {0, 0, 0, 4};
        // The fourth byte is the highest of the number, so v starts as 4 * 2^24 = 67108864.
        uint32_t v = static_cast<uint32_t>(block[3]) << 24;
        QoString group;
        const char16_t* alphabet = u"0123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefg";
        // The number is written in base 41, lowest digit first. Six digits are enough for any four
        // bytes, as 41^6 is larger than 2^32 while 41^5 is not. Here the digits are 23, 40, 28,
        // 30, 23, 0, which gives "PgUWP0".
        for (int k = 0; k < 6; ++k, v /= 41)
            group.AppendChar(alphabet[v % 41]);
        failures[2].text = group;
    }
    for (const Case& c : failures)
    {
        EXPECT_EQ(12, DecodePasswordText(member, c.text.c_str())) << c.what;
        EXPECT_EQ(QoString(u"kept"), member);
    }
}

// The lengths lie on and next to multiples of four, where the number of groups changes, and go
// past 255 to show that the length is not limited to one byte.
TEST(PasswordCodecTest, RoundTripsEveryLengthAndRefusesWideCharactersInTheStoredText)
{
    for (size_t length : {0u, 1u, 3u, 4u, 179u, 180u, 255u, 256u, 300u, 1021u})
    {
        QoString password;
        // Gives values from 1 to 255 and never 0: 1, 38, 75 and so on. As 37 and 255 share no
        // factor, 255 characters in a row take every value once.
        for (size_t i = 0; i < length; ++i)
            password.AppendChar(static_cast<char16_t>(1 + (i * 37) % 255));
        // The start value "x" matters for length 0: the decoder has to empty the text and not just
        // leave it alone.
        QoString encoded, decoded(u"x");
        ASSERT_TRUE(EncodePasswordText(password, encoded));
        // Every four characters fill a group and one more closes the text, even when nothing is
        // left over: 3 gives 7 * 1 - 1 = 6, 4 gives 7 * 2 - 1 = 13. The -1 is there because no '-'
        // follows the last group.
        EXPECT_EQ(static_cast<long long>(7 * (length / 4 + 1) - 1), encoded.GetLength());
        EXPECT_EQ(0, DecodePasswordText(decoded, encoded.c_str())) << length;
        EXPECT_EQ(password, decoded) << length;
    }
    QoString encoded(u"before");
    // A character above 255 does not fit into one byte. The call fails before it changes the
    // output.
    EXPECT_FALSE(EncodePasswordText(QoString(u"\u20ac"), encoded));
    EXPECT_EQ(QoString(u"before"), encoded);
}

// The flat text decides whether a group is saved: every password, also one the stored text cannot
// carry, reads back from it, and two different passwords give two different texts.
TEST(PasswordCodecTest, TheFlatTextCarriesEveryPassword)
{
    // The list has characters within one byte, wide ones at either end, two words that differ only
    // in their last letter, and "*". The last is there because a '*' also starts the wide form,
    // and the password of that name must not be taken for one.
    const QoString passwords[] = {
        QoString(u""),
        QoString(u"a"),
        QoString(u"p\u00e4ss\u00ff"),
        QoString(u"a\u0100"),
        QoString(u"\u043f\u0430\u0440\u043e\u043b\u044c"),
        QoString(u"\u043f\u0430\u0440\u043e\u043b\u0438"),
        QoString(u"\u0100a"),
        QoString(u"\U0001F511 \u20ac\u0001"),
        QoString(u"*"),
    };
    std::set<std::u16string> texts;
    for (const QoString& password : passwords)
    {
        SCOPED_TRACE(password.ToUTF8String());
        QoString text, member(password);
        {
            Flat writer(1);
            // The empty password equals the default and would otherwise be left out, so nothing
            // would show that it reads back.
            writer.GetOptions().omitDefaults = false;
            writer.SetTarget(&text, 0);
            EXPECT_TRUE(writer.SerializePassword(u"P", &member, u"", NoCheckers()));
        }
        texts.insert(text.c_str());
        QoString read(u"old");
        Flat reader(0);
        reader.SetTarget(&text, 0);
        EXPECT_TRUE(reader.SerializePassword(u"P", &read, u"", NoCheckers()));
        EXPECT_EQ(password, read);
    }
    // A set keeps equal texts once, so the sizes match only if no two passwords share a text.
    EXPECT_EQ(std::size(passwords), texts.size());

    // A damaged wide text, also one of an odd number of bytes, is error 12 and leaves the member.
    const QoString odd(QoString(u"*") + QoPasswordTextCodec().EncodeStoredPassword(
                                            reinterpret_cast<const uint8_t*>("abc"), 3));
    for (const QoString& damaged : {QoString(u"*"), QoString(u"*!"), odd})
    {
        QoString text(QoString(u"\x01P\x02") + damaged);
        QoString member(u"kept");
        Flat reader(0);
        reader.SetTarget(&text, 0);
        EXPECT_FALSE(reader.SerializePassword(u"P", &member, u"", NoCheckers()));
        EXPECT_EQ(12, reader.GetError()->code);
        EXPECT_EQ(QoString(u"kept"), member);
    }
}

class RegistryFormTest : public ::testing::Test
{
protected:
    SettingsSandbox sandbox;
};

TEST_F(RegistryFormTest, WritesEveryMemberTypedAndReadsItBack)
{
    // The writer has its own block so that it is finished before the restart. The reader then
    // depends on what was stored and not on the objects used for writing.
    Sample written = ChangedSample();
    {
        Registry writer(1, HKEY_CURRENT_USER, u"Software\\Test");
        written.Serialize(writer);
        EXPECT_FALSE(writer.HasError());
    }
    SettingsSandbox::Restart();
    Sample read;
    Registry reader(0, HKEY_CURRENT_USER, u"Software\\Test");
    read.Serialize(reader);
    // Objects of a list with one name share one sub-key: the last one written is what is read.
    ASSERT_EQ(1u, read.children.size());
    EXPECT_TRUE(read.children[0].text.IsEmpty());
    // The children cannot come back as they were, so they are made equal here and the comparison
    // covers all other members.
    written.children = read.children;
    EXPECT_TRUE(written == read);

    // Defaults are written too; bools and numbers as REG_DWORD, texts as REG_SZ.
    const std::string file = TempFolder::Read(sandbox.UserFile());
    EXPECT_NE(std::string::npos, file.find("\"A\"=dword:00000001"));
    // Negative numbers are stored as their 32 bits: -12 is 2^32 - 12, or FFFFFFF4.
    EXPECT_NE(std::string::npos, file.find("\"Number\"=dword:FFFFFFF4"));
    EXPECT_NE(std::string::npos, file.find("\"Kind\"=sz:\"ZIP\""));
    EXPECT_NE(std::string::npos, file.find("[Software\\Test\\C]"));
    EXPECT_NE(std::string::npos, file.find("[Software\\Test\\Item]"));
    EXPECT_EQ(std::string::npos, file.find("pw")) << "the secret stays out of the file";
}

// The types are mixed up on purpose: a text under the names of a number and a bool, a number under
// the name of a text. Reading does not convert between them.
TEST_F(RegistryFormTest, ValuesOfAnotherTypeCountAsMissingOrAreReplaced)
{
    HKEY key = nullptr;
    ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &key, nullptr));
    const char16_t text[] = u"12";
    RegSetValueExW(key, u"Number", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegSetValueExW(key, u"A", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    const DWORD one = 1;
    RegSetValueExW(key, u"Text", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);

    Sample sample;
    // Both members start away from their defaults, so that the defaults found later must have been
    // set by the reader.
    sample.number = 1;
    sample.text = u"changed";
    {
        Registry reader(0, HKEY_CURRENT_USER, u"Software\\Test");
        sample.Serialize(reader);
    }
    EXPECT_EQ(5, sample.number) << "a REG_SZ number is missing: the default";
    EXPECT_EQ(QoString(u"default"), sample.text) << "a REG_DWORD text is missing: the default";

    sample.flag = true;
    {
        Registry writer(1, HKEY_CURRENT_USER, u"Software\\Test");
        sample.Serialize(writer);
    }
    DWORD type = 0;
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, &key));
    // Only the type is asked for, so no buffer is given. REG_DWORD shows that writing replaced the
    // old text under this name.
    EXPECT_EQ(0, RegQueryValueExW(key, u"A", nullptr, &type, nullptr, nullptr));
    EXPECT_EQ(REG_DWORD, type);
    RegCloseKey(key);
}

TEST_F(RegistryFormTest, AShrunkListLeavesNoNumbersBehind)
{
    Sample sample;
    sample.list = {QoString(u"a"), QoString(u"b"), QoString(u"c")};
    {
        Registry writer(1, HKEY_CURRENT_USER, u"Software\\Test");
        sample.Serialize(writer);
    }
    // The registry still has the entries of the longer list. If the second writing left them,
    // reading would go on from "a" to the old "b".
    sample.list = {QoString(u"a")};
    {
        Registry writer(1, HKEY_CURRENT_USER, u"Software\\Test");
        sample.Serialize(writer);
    }
    SettingsSandbox::Restart();
    Sample read;
    Registry reader(0, HKEY_CURRENT_USER, u"Software\\Test");
    read.Serialize(reader);
    EXPECT_EQ((qovector<QoString>{QoString(u"a")}), read.list);
}

TEST_F(RegistryFormTest, OpeningAMissingRootForReadingIsError1)
{
    // Reading does not create a missing key: the error is set by the constructor and names the
    // path, so callers have to check HasError before they use the reader.
    Registry reader(0, HKEY_CURRENT_USER, u"Software\\Missing");
    ASSERT_TRUE(reader.HasError());
    EXPECT_EQ(1, reader.GetError()->code);
    EXPECT_EQ(QoString(u"Software\\Missing"), reader.GetError()->text);
    Sample sample = ChangedSample();
    Registry writer(1, HKEY_CURRENT_USER, u"Software\\Created");
    EXPECT_FALSE(writer.HasError()) << "writing creates the path";
}

TEST_F(RegistryFormTest, NamesTooLongForTheBuffersEndTheEnumerations)
{
    // The long names start with B to sort between A and C. As C is missing from both results, a
    // name that does not fit ends the enumeration and is not merely passed over.
    const std::u16string longKey = u"B" + std::u16string(2100, u'k');
    const std::u16string longValue = u"B" + std::u16string(16400, u'v');
    for (const std::u16string& name : {std::u16string(u"A"), longKey, std::u16string(u"C")})
    {
        HKEY key = nullptr;
        ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, (u"Software\\Test\\" + name).c_str(), 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegCloseKey(key);
    }
    HKEY key = nullptr;
    ASSERT_EQ(0, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_ALL_ACCESS, &key));
    const DWORD one = 1;
    for (const std::u16string& name : {std::u16string(u"A"), longValue, std::u16string(u"C")})
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);

    Registry reader(0, HKEY_CURRENT_USER, u"Software\\Test");
    qovector<QoString> names;
    reader.ListValueNames(names);
    EXPECT_EQ((qovector<QoString>{QoString(u"A")}), names);
    reader.BeginChildIteration();
    std::vector<std::string> children;
    // The loop can end in two ways: there is no current child, or NextChild reports that no
    // further one can be had.
    for (const char16_t* child = reader.GetCurrentChildName(); child; child = reader.GetCurrentChildName())
    {
        children.push_back(QoString(child).ToUTF8String());
        if (!reader.NextChild(false))
            break;
    }
    reader.EndChildIteration();
    EXPECT_EQ((std::vector<std::string>{"A"}), children);
}

TEST_F(RegistryFormTest, ChildNamesMatchExactlyAndTheFirstOfTwoIsEntered)
{
    HKEY key = nullptr;
    // The key "c" holds D, the very value that the scope "C" would read. If case were ignored,
    // scoped would become "lower".
    ASSERT_EQ(0, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test\\c", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr));
    const char16_t text[] = u"lower";
    RegSetValueExW(key, u"D", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(key);
    Sample sample;
    Registry reader(0, HKEY_CURRENT_USER, u"Software\\Test");
    sample.Serialize(reader);
    EXPECT_TRUE(sample.scoped.IsEmpty()) << "\"c\" is not \"C\"";
}
} // namespace
