// The program's folders, the current folder and the web links with their opening in the browser.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/win32/ResourceModule.h"
#include "resources/resource.h"
#include "settings/QoEnvironment.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UrlOpenerStub.h"
#include "tests/support/Utf8.h"

namespace
{
const std::string EnvironmentHelper = QO_SETTINGS_HELPER;
const QoString Site = u"https://www.morvane.com";

// Follows the link that Linux keeps to the running file. parent_path gives no slash at the end, so
// one is added to match the folder functions under test.
std::string ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

// Runs a block in another current folder and comes back.
template <typename Block> void InFolder(const std::string& folder, Block block)
{
    const std::filesystem::path old = std::filesystem::current_path();
    // A failed ASSERT leaves this function and not the calling test, so the block is then skipped
    // and the test goes on. The current folder belongs to the whole process and must be restored.
    ASSERT_EQ(0, ::chdir(folder.c_str()));
    block();
    std::filesystem::current_path(old);
}

TEST(QoEnvironmentTest, TheLanguageNameGivesTheLanguagePartOfLinks)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* code;
        const char16_t* link;
    };
    // The whole name counts, in its exact case.
    const Case cases[] = {
        {u"English", u"en", u"https://www.morvane.com/en/faq"},
        {u"Deutsch", u"de", u"https://www.morvane.com/de/faq"},
        {u"english", u"", u"https://www.morvane.com//faq"},
        {u"English ", u"", u"https://www.morvane.com//faq"},
        {u"Fran\u00E7ais", u"", u"https://www.morvane.com//faq"},
        {u"", u"", u"https://www.morvane.com//faq"},
    };
    for (const Case& c : cases)
    {
        // An unknown name gives an empty code, and the link keeps the slashes on both sides of it:
        // "English" leads to "/en/faq", while "english" leads to "//faq".
        const QoString code = QoEnvironmentDetail::LanguageCodeOf(c.name);
        EXPECT_EQ(QoString(c.code), code) << Utf8(c.name);
        EXPECT_EQ(QoString(c.link), QoEnvironmentDetail::JoinWebLink(Site, code, u"faq")) << Utf8(c.name);
    }
}

TEST(QoEnvironmentTest, LinksOfTheStringTableLeadToTheSitesPages)
{
    EXPECT_EQ(QoString(u"en"), GetUILanguageCode());
    EXPECT_EQ(QoString(u"https://www.morvane.com/en/faq"), BuildWebLink(u"faq"));
    EXPECT_EQ(QoString(u"https://www.morvane.com/en/"), BuildWebLink(u""));
    // A string number of -1 gives the same link as an empty page name.
    EXPECT_EQ(QoString(u"https://www.morvane.com/en/"), BuildWebLinkForString(-1));
    EXPECT_EQ(QoString(u"https://www.morvane.com/en/faq"), BuildWebLinkForString(IDS_WEB_PAGE_FAQ));
    EXPECT_EQ(QoString(u"https://www.morvane.com/en/components"),
              BuildWebLinkForString(IDS_WEB_PAGE_COMPONENTS));
    EXPECT_EQ(QoString(u"https://www.morvane.com/en/training"), BuildWebLinkForString(IDS_WEB_PAGE_TRAINING));
}

TEST(QoEnvironmentTest, OpenWebPageHandsTheLinkToTheDesktopsOpener)
{
    UrlOpenerStub opener;
    OpenWebPage(u"faq");
    // The opener may still be starting when OpenWebPage returns, so the stub is asked to wait for
    // its arguments.
    EXPECT_EQ(std::vector<std::string>{"https://www.morvane.com/en/faq"}, opener.WaitForArguments());
}

TEST(QoEnvironmentTest, OpenURLPassesTheAddressAsItStands)
{
    UrlOpenerStub opener;
    OpenURL(u"http://example.org/x y?a=1&b=\"2\"");
    // Space, ampersand and quotes arrive unescaped and in one argument, so no shell may split or
    // read the address on the way.
    EXPECT_EQ(std::vector<std::string>{"http://example.org/x y?a=1&b=\"2\""}, opener.WaitForArguments());
}

TEST(QoEnvironmentTest, TheProgramFolderIsThatOfTheRunningFileInItsOwnCase)
{
    EXPECT_EQ(ProgramFolder(), Utf8(GetModuleFolder()));
    EXPECT_EQ(ProgramFolder(), Utf8(GetModuleFolder(false)));
    EXPECT_EQ(ProgramFolder(), Utf8(GetInstanceFolder(QoMainResourceModule())));
    // A handle that names no module of this process has no file.
    EXPECT_EQ(QoString(), GetInstanceFolder(reinterpret_cast<HINSTANCE>(uintptr_t(0x1234))));
}

// The program's module folder and its sibling folder, twice, as a copy of the helper in that folder
// answers them.
std::vector<std::string> FoldersOfCopyIn(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    // A real copy and not a link, because the helper finds its folder from the file it runs from,
    // and a link would lead back to the original. copy_file throws if the target exists, so use a
    // fresh folder for each call.
    std::filesystem::copy_file(EnvironmentHelper, folder + "/Helper");
    ChildProcess child({folder + "/Helper", "folders"});
    std::vector<std::string> lines;
    for (std::string line; child.ReadLine(line);)
        lines.push_back(line);
    EXPECT_EQ(0, child.Wait());
    return lines;
}

TEST(QoEnvironmentTest, TheSiblingFolderIsKeptOnlyForADevelopmentBuildFolder)
{
    // Asked twice, so that an answer kept from the first call is compared as well; the helper does
    // the same in its own process.
    EXPECT_EQ(QoString(), GetSiblingExeFolder());
    EXPECT_EQ(QoString(), GetSiblingExeFolder());

    TempFolder root;
    // Folders named like build types are not cut on Linux, and the case stays.
    const std::string plain = root / "Release/ServerRelease/Bin";
    // The first line is the module folder and the other two are the sibling folder. The brackets
    // make an empty answer visible as "[]", which is what a folder outside a development tree
    // gives.
    EXPECT_EQ((std::vector<std::string>{"[" + plain + "/]", "[]", "[]"}), FoldersOfCopyIn(plain));
    const std::string development = root / "Dev/MarkWrightExeFolder/Bin";
    const std::string kept = "[" + development + "/]";
    EXPECT_EQ((std::vector<std::string>{kept, kept, kept}), FoldersOfCopyIn(development));
}

TEST(QoEnvironmentTest, TheCurrentFolderIsReadWholeAtAnyLength)
{
    TempFolder root;
    // Longer than the first buffer of 260 characters.
    std::string deep = root.Path().string();
    // Adds 29 characters a round, so the path ends up between 301 and 329 characters if it started
    // shorter than that. One long name would not do, as Linux limits a single name to 255 bytes.
    while (deep.size() <= 300)
        deep += "/a-folder-name-of-some-length";
    std::filesystem::create_directories(deep);
    InFolder(deep, [&] { EXPECT_EQ(deep, Utf8(GetCurrentFolder())); });
    InFolder(root.Path().string(), [&] { EXPECT_EQ(root.Path().string(), Utf8(GetCurrentFolder())); });
}

TEST(QoEnvironmentTest, ARemovedCurrentFolderHasNoName)
{
    TempFolder root;
    const std::string gone = root / "gone";
    std::filesystem::create_directory(gone);
    InFolder(gone,
             [&]
             {
                 // Linux lets a process remove the folder it stands in; the system then has no
                 // path to report, and the answer must be empty. InFolder returns to the old
                 // folder, which still exists.
                 std::filesystem::remove(gone);
                 EXPECT_EQ(QoString(), GetCurrentFolder());
             });
}

TEST(QoEnvironmentTest, PathsHaveNoShortFormAndComeBackUnchanged)
{
    TempFolder root;
    // An existing folder, a missing file and a relative name: the answer must not depend on
    // whether the path exists.
    for (const std::string& path :
         {root.Path().string(), root / "missing/file.txt", std::string("relative name")})
        EXPECT_EQ(path, Utf8(GetShortPath(QoString::FromUTF8(path))));
}

TEST(QoEnvironmentTest, WithoutAProgramFilesFolderTheCompanyFolderStandsAlone)
{
    // Without a leading folder the name still gets a slash on both sides, and a second call must
    // give the same text.
    EXPECT_EQ(QoString(u"/Morvane/"), GetCompanyFolder());
    EXPECT_EQ(QoString(u"/Morvane/"), GetCompanyFolder());
}
} // namespace
