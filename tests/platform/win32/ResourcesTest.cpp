/*
 * Checks the Win32-style resource calls against one registered test table: strings are copied into
 * caller buffers, and embedded files are found by name and type, then read through size, load and
 * lock. The fixture registers the table once for the whole suite and the tests share its handle
 * without changing it. The main module serves as the counterpart, to show that a lookup with a
 * handle stays within that module while the Afx lookups search across modules.
 */
#include "platform/win32/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/win32/LastError.h"
#include "platform/win32/ResourceModule.h"
#include "tests/platform/win32/TestResources.h"
#include "tests/support/TestPaths.h"

namespace
{
class ResourcesTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the handle stays the same for all of them
    // until the matching teardown.
    static void SetUpTestSuite() { module = QoRegisterResourceModule(QoPlatformTestResourceTable); }
    static void TearDownTestSuite() { QoUnregisterResourceModule(module); }

    // Binary mode keeps line ends and other control bytes as they are on disk, which the byte
    // comparison needs. If the file can't be opened, the test is marked as failed and the result
    // is an empty string.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << "cannot open " << path;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Goes the full way from name to bytes: find, size, load, lock. A missing resource gives a
    // marker text, because an empty string is the valid result for an embedded file of zero bytes.
    static std::string Bytes(HMODULE from, LPCWSTR name, LPCWSTR type)
    {
        HRSRC found = FindResourceW(from, name, type);
        if (found == nullptr)
            return "<not found>";
        DWORD size = SizeofResource(from, found);
        const char* data = static_cast<const char*>(LockResource(LoadResource(from, found)));
        return std::string(data, size);
    }

    // Static because the suite-wide setup and teardown are static and run outside any single test
    // object.
    static inline HINSTANCE module = nullptr;
};

TEST_F(ResourcesTest, LoadStringCopiesAtMostSizeMinusOneCharactersAndATerminator)
{
    struct Case
    {
        int size;
        int expected;
        std::u16string text;
    };
    // The size counts the terminator: with size 5, "Hello" is cut to the 4 characters "Hell" and
    // the fifth place ends the string. Size 1 has room for the terminator alone, so the count is
    // 0.
    const Case cases[] = {
        {100, 5, u"Hello"}, {6, 5, u"Hello"}, {5, 4, u"Hell"}, {2, 1, u"H"}, {1, 0, u""},
    };
    for (const Case& c : cases)
    {
        // One place more than the largest size, so that the guard character at index 100 still
        // lies inside the array.
        char16_t buffer[101];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LoadStringW(module, IDS_TEST_HELLO, buffer, c.size), c.expected) << "size " << c.size;
        EXPECT_EQ(std::u16string(buffer), c.text) << "size " << c.size;
        EXPECT_EQ(buffer[c.size], u'#') << "wrote past the buffer of size " << c.size;
    }
}

TEST_F(ResourcesTest, LoadStringDecodesTheTableEscapesAndUtf8)
{
    // The emoji twice: once as an escape, once as UTF-8 in the file; each is a surrogate pair.
    const std::pair<UINT, std::u16string> cases[] = {
        {IDS_TEST_ESCAPES, u"tab\there \"q\" 'a' back\\slash\r\nend"},
        {IDS_TEST_UNICODE, u"caf\u00E9 \u00E9\u20AC \U0001F600\U0001F600"},
    };
    for (const auto& [id, expected] : cases)
    {
        char16_t buffer[100];
        // The count is in UTF-16 units, not visible characters: the second text has 8 units up to
        // its last space and 2 for each emoji, 12 in all.
        EXPECT_EQ(LoadStringW(module, id, buffer, 100), static_cast<int>(expected.size())) << id;
        EXPECT_EQ(std::u16string(buffer), expected) << id;
    }
}

TEST_F(ResourcesTest, LoadStringOfAMissingIdGivesZeroAndAnEmptyBuffer)
{
    // Starts with old content, so the empty result below proves that the failing call wrote a
    // terminator.
    char16_t buffer[10] = u"old";
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadStringW(module, 60999, buffer, 10), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // The id exists, but in another module than the one asked.
    EXPECT_EQ(LoadStringW(QoMainResourceModule(), IDS_TEST_HELLO, buffer, 10), 0);
}

TEST_F(ResourcesTest, LoadStringWithoutRoomWritesNothing)
{
    char16_t buffer[2] = {u'x', u'y'};
    // With a size of 0 or less not even a terminator may be written, so the buffer keeps its first
    // character.
    EXPECT_EQ(LoadStringW(module, IDS_TEST_HELLO, buffer, 0), 0);
    EXPECT_EQ(LoadStringW(module, IDS_TEST_HELLO, buffer, -1), 0);
    EXPECT_EQ(buffer[0], u'x');
    EXPECT_EQ(LoadStringW(module, IDS_TEST_HELLO, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ResourcesTest, FindStringResourceHandleNamesTheModuleHoldingTheId)
{
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_TEST_HELLO), module);
    EXPECT_EQ(AfxFindStringResourceHandle(60999), nullptr);
}

TEST_F(ResourcesTest, EmbeddedFilesReadBackByteForByte)
{
    const std::string folder = std::string(QO_SOURCE_DIR) + "/tests/data/platform/win32/ystream/";
    const std::string allBytes = ReadFile(folder + "AllBytes.bin");
    // Fewer than 256 bytes could not contain every byte value. The check also stops an unreadable,
    // and so empty, file from being used as the expected content.
    ASSERT_GE(allBytes.size(), 256u);
    EXPECT_EQ(Bytes(module, u"AllBytes.bin", u"YSTREAM"), allBytes);
    // An empty file is found and has size 0, which differs from the marker text for a missing one.
    EXPECT_EQ(Bytes(module, u"Empty.txt", u"YSTREAM"), "");
}

TEST_F(ResourcesTest, NamesAndTypesIgnoreAsciiCase)
{
    const std::string expected = Bytes(module, u"AllBytes.bin", u"YSTREAM");
    for (LPCWSTR name : {u"ALLBYTES.BIN", u"allbytes.bin", u"aLLbYTES.bIN"})
        EXPECT_EQ(Bytes(module, name, u"ystream"), expected);
}

TEST_F(ResourcesTest, MissingResourcesAreNotFound)
{
    struct Case
    {
        LPCWSTR name;
        LPCWSTR type;
    };
    // Several cases are near misses: a name one letter short, a trailing space, a type one letter
    // longer. A comparison by prefix or with trimming would wrongly accept them.
    const Case cases[] = {
        {u"NoSuch.bin", u"YSTREAM"},
        {u"AllBytes.bi", u"YSTREAM"},
        {u"AllBytes.bin ", u"YSTREAM"},
        {u"AllBytes.bin", u"YSTREAMS"},
        {u"AllBytes.bin", u"RCDATA"},
        {u"", u"YSTREAM"},
        // Numbered names and types are not texts and must not be read as such.
        {reinterpret_cast<LPCWSTR>(uintptr_t{1}), u"YSTREAM"},
        {u"AllBytes.bin", reinterpret_cast<LPCWSTR>(uintptr_t{10})},
        {nullptr, u"YSTREAM"},
    };
    for (const Case& c : cases)
    {
        // Clears the error for each case; otherwise the code left by the case before would satisfy
        // the check.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(FindResourceW(module, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    // The null that a failed find returns can be passed on through the later calls, which answer
    // with null or 0.
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(module, nullptr), 0u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST_F(ResourcesTest, ANullModuleIsTheMainModule)
{
    HRSRC main = FindResourceW(nullptr, u"XMLSchema-instance.xsd", u"YSTREAM");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, FindResourceW(QoMainResourceModule(), u"XMLSchema-instance.xsd", u"YSTREAM"));
    // The file exists in the registered test module, yet a null handle means the main module alone
    // and not a search of all modules.
    EXPECT_EQ(FindResourceW(nullptr, u"AllBytes.bin", u"YSTREAM"), nullptr);
}

TEST_F(ResourcesTest, FindResourceHandleNamesTheModuleHoldingTheFile)
{
    EXPECT_EQ(AfxFindResourceHandle(u"allbytes.bin", u"YSTREAM"), module);
    // The search across modules covers the main module too, although the fixture registers only
    // the test table.
    EXPECT_EQ(AfxFindResourceHandle(u"XMLSCHEMA-INSTANCE.XSD", u"YSTREAM"), QoMainResourceModule());
    EXPECT_EQ(AfxFindResourceHandle(u"NoSuch.bin", u"YSTREAM"), nullptr);
}
} // namespace
