// The running editor on copies of XHTML 1.0 Strict and Transitional, XHTML 1.1 and DocBook 4.5
// documents (their DTDs read through the system's catalogs) and of owl.owl, typed with real X keys
// in the Text tab: the list shown at each caret (read from the text view's log) is what libxml2,
// through lxml, says the DTD allows there; an accepted img writes its mandatory src and alt, a
// completed ul its mandatory item, and the saved document stays valid for xmllint. Each list is saved
// as a picture of the screen.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/shell/EditorChooser.h"
#include "tests/app/shell/EditorProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

namespace completion_editor_test
{
using namespace editor_test;
namespace fs = std::filesystem;

constexpr const char* kStrictDTD =
    "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd";
constexpr const char* kTransitionalDTD =
    "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-transitional.dtd";
constexpr const char* kXHTML11DTD = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml11-20101123/xhtml11.dtd";
constexpr const char* kDocBookDTD = "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd";

const char* const kStrict = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                            "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                            "<head><title>t</title></head>\n"
                            "<body>\n"
                            "<p class=\"c\">x</p>\n"
                            "<p>\n"
                            "</p>\n"
                            "</body>\n"
                            "</html>\n";

const char* const kTransitional = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                                  "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                                  "<head><title>t</title></head>\n"
                                  "<body>\n"
                                  "<p>x<br/></p>\n"
                                  "</body>\n"
                                  "</html>\n";

const char* const kXHTML11 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head><title>t</title></head>\n"
    "<body>\n"
    "<p>x</p>\n"
    "</body>\n"
    "</html>\n";

const char* const kDocBook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE article PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                             "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n"
                             "<article>\n"
                             "<title>t</title>\n"
                             "<para>x</para>\n"
                             "</article>\n";

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Words(const std::string& text)
{
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

std::string Joined(const std::set<std::string>& words)
{
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// What one list lacks of the other, for a message.
std::string Differences(const std::set<std::string>& shown, const std::set<std::string>& peer)
{
    std::set<std::string> extra, missing;
    std::set_difference(shown.begin(), shown.end(), peer.begin(), peer.end(),
                        std::inserter(extra, extra.end()));
    std::set_difference(peer.begin(), peer.end(), shown.begin(), shown.end(),
                        std::inserter(missing, missing.end()));
    return "shown only: [" + Joined(extra) + "] peer only: [" + Joined(missing) + "]";
}

// The peer's answers to the questions, one line each (see dtd_lists_peer.py), from one process.
std::vector<std::string> AskPeer(const std::vector<std::string>& questions, const std::string& folder)
{
    const std::string input = folder + "/questions.txt";
    {
        std::ofstream out(input, std::ios::binary);
        for (const std::string& question : questions)
            out << question << "\n";
    }
    const std::string script = std::string(QO_SOURCE_DIR) + "/tests/app/shell/dtd_lists_peer.py";
    ChildProcess peer({"/bin/sh", "-c", "exec /usr/bin/python3 \"$1\" < \"$2\"", "sh", script, input});
    std::vector<std::string> answers;
    for (std::string line; peer.ReadLine(line);)
        answers.push_back(line);
    peer.Wait();
    return answers;
}

// xmllint's verdict on the file: empty when valid.
std::string Xmllint(const std::string& file)
{
    ChildProcess lint(
        {"/bin/sh", "-c", "exec /usr/bin/xmllint --valid --noout --nonet \"$1\" 2>&1", "sh", file});
    std::string output;
    for (std::string line; lint.ReadLine(line);)
        output += line + "\n";
    const int status = lint.Wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return output.empty() ? std::string("refused") : output;
    return std::string();
}

class CompletionEditorTest : public WindowManagedEditorTest
{
protected:
    void SetUp() override
    {
        WindowManagedEditorTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* path : {kStrictDTD, kTransitionalDTD, kXHTML11DTD, kDocBookDTD, "/usr/bin/python3"})
            if (!fs::exists(path))
                QO_SKIP_OR_FAIL_UNDER_CI() << path << " is missing (w3c-sgml-lib, docbook-xml, python3-lxml)";
        folder = scratch.Path("work");
        fs::create_directories(folder);
        pictures = std::string(QO_BINARY_DIR) + "/pictures";
        fs::create_directories(pictures);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The program on the file, its text shown and clicked into at its start; the window, or empty.
    std::string OpenInText(const std::string& file, const std::string& title, bool fromModel)
    {
        editor = std::make_unique<Editor>(scratch, std::vector<std::string>{file});
        const std::string pattern =
            "^" + std::regex_replace(title, std::regex("\\."), "\\.") + " - Ontoforge$";
        const std::string window = WindowNamed(pattern, 120000);
        if (window.empty())
            return window;
        Activate(window);
        if (fromModel ? !ShowTextTab(scratch, title) : !WaitForStrip(scratch, title, "Text").has_value())
            return std::string();
        if (!ClickIntoTextAtStart(scratch, window))
            return std::string();
        return window;
    }

    void Close()
    {
        if (editor)
        {
            Keys({"Escape"});
            editor.reset();
        }
    }

    size_t ListCount(const std::string& title) const
    {
        size_t count = 0;
        for (const std::string& line : scratch.TextViewLines())
            if (line.rfind("list\t" + title + "\t", 0) == 0)
                ++count;
        return count;
    }

    // The entries of the list shown last once a list after the first `before` has come and the
    // typing has settled, and the screen with it as a picture; "(no list)" when none came.
    std::string ListAfter(const std::string& title, size_t before, const std::string& picture)
    {
        const auto last = [&]
        {
            std::string entries = "(no list)";
            size_t count = 0;
            for (const std::string& line : scratch.TextViewLines())
                if (line.rfind("list\t" + title + "\t", 0) == 0 && ++count > before)
                {
                    const std::vector<std::string> fields = Fields(line, '\t');
                    entries = fields.size() > 4 ? fields[4] : std::string();
                }
            return entries;
        };
        if (!WaitUntil([&] { return ListCount(title) > before; }, 30000))
            ADD_FAILURE() << "no list came for " << picture
                          << (editor && editor->Running() ? "" : "; the program has ended") << "\n"
                          << scratch.ErrorOutput();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        SaveScreen("completion-editor-" + picture);
        return last();
    }

    // Types the text and compares the list it brings with the peer's answer.
    void ExpectList(const std::string& title, const std::string& typed, const std::string& picture,
                    std::string peer)
    {
        SCOPED_TRACE(picture);
        // The lists leave out the five entities every document has, even where a DTD declares them
        // again (as XHTML's and DocBook's do).
        if (typed == "&")
        {
            std::set<std::string> names = Words(peer);
            for (const char* predefined : {"amp", "apos", "gt", "lt", "quot"})
                names.erase(predefined);
            peer = Joined(names);
        }
        const size_t before = ListCount(title);
        Xdotool({"type", "--delay", "60", typed});
        const std::string shown = ListAfter(title, before, picture);
        ASSERT_EQ(std::string::npos, peer.find("error")) << peer;
        EXPECT_EQ(Words(peer), Words(shown)) << Differences(Words(shown), Words(peer));
    }

    // Keys in one go, a little apart.
    static void Press(std::vector<std::string> keys)
    {
        keys.insert(keys.begin(), {"key", "--clearmodifiers", "--delay", "60"});
        Xdotool(keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    std::unique_ptr<Editor> editor;
    std::string folder;
    std::string pictures;
};

TEST_F(CompletionEditorTest, ListsAtTheCaretsEqualTheDTDsAndAcceptedEntriesKeepTheDocumentValid)
{
    const std::string strict = Write("strict.xhtml", kStrict);
    const std::string transitional = Write("transitional.xhtml", kTransitional);
    const std::string xhtml11 = Write("xhtml11.xhtml", kXHTML11);
    const std::string docbook = Write("book.xml", kDocBook);
    const std::string owl = Write("owl.owl", Bytes(std::string(QO_TESTDATA_DIR) + "/ontologies/owl.owl"));
    for (const std::string& file : {strict, transitional, xhtml11, docbook})
        ASSERT_EQ("", Xmllint(file)) << file;

    const std::string s = kStrictDTD;
    const std::vector<std::string> answers = AskPeer(
        {
            "next\t" + s + "\thtml\t",                                     // 0 first child of html
            "next\t" + s + "\thtml\thead",                                 // 1 after head
            "attributes\t" + s + "\tp\tclass",                             // 2 in p's start tag
            "values\t" + s + "\tp\tdir",                                   // 3 in dir's value
            "entities\t" + s,                                              // 4 after "&"
            "next\t" + std::string(kTransitionalDTD) + "\thtml\t",         // 5
            "attributes\t" + std::string(kTransitionalDTD) + "\tbr\t",     // 6
            "next\t" + std::string(kXHTML11DTD) + "\thtml\thead",          // 7
            "next\t" + std::string(kDocBookDTD) + "\tarticle\ttitle,para", // 8
            "entities\t" + std::string(kDocBookDTD),                       // 9
            "subset\t" + owl,                                              // 10
        },
        folder);
    ASSERT_EQ(11u, answers.size());

    // XHTML 1.0 Strict: every kind of caret, then an img and a ul, saved and checked.
    // The carets are reached from the end: the DOCTYPE line may wrap, and Up and Down go by the
    // lines shown.
    ASSERT_FALSE(OpenInText(strict, "strict.xhtml", false).empty()) << scratch.ErrorOutput();
    Press({"ctrl+End", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "End"});
    ExpectList("strict.xhtml", "<", "first-child", answers[0]);
    Press({"Escape", "BackSpace", "Down", "End"});
    ExpectList("strict.xhtml", "<", "between-children", answers[1]);
    Press({"Escape", "BackSpace", "Down", "Down", "Home"});
    Press({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right",
           "Right"});
    ExpectList("strict.xhtml", " ", "in-start-tag", answers[2]);
    // "=" takes dir and opens its value: its values.
    Press({"Escape", "BackSpace", "Down", "End", "Left"});
    ExpectList("strict.xhtml", " di=", "in-value", answers[3]);
    // "l" selects ltr and the quote takes it, stepping over the closing quote.
    Xdotool({"type", "--delay", "120", "l\""});
    Press({"Down", "Home"});
    ExpectList("strict.xhtml", "&", "after-ampersand", answers[4]);
    Press({"Escape", "BackSpace"});
    ExpectList("strict.xhtml", "</", "after-end-tag-open", "p");
    Press({"Escape", "BackSpace", "BackSpace"});
    // img with Enter: its mandatory src and alt, the caret in the first value.
    size_t before = ListCount("strict.xhtml");
    Xdotool({"type", "--delay", "60", "<im"});
    EXPECT_NE(std::string::npos, ListAfter("strict.xhtml", before, "img").find("img"));
    Press({"Return"});
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const std::vector<std::string> lines = scratch.StatusLines();
            return !lines.empty() && lines.back() == "1\tLn 8, Col 11";
        },
        10000))
        << (scratch.StatusLines().empty() ? std::string() : scratch.StatusLines().back());
    SaveScreen("completion-editor-img-accepted");
    // The open tag goes again; with ">" the tag closes after the attributes.
    Press({"Home", "shift+End", "BackSpace"});
    before = ListCount("strict.xhtml");
    Xdotool({"type", "--delay", "60", "<im"});
    ListAfter("strict.xhtml", before, "img-again");
    Xdotool({"type", "--delay", "60", ">"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Press({"End"});
    Xdotool({"type", "--delay", "60", "</p>"});
    Press({"Escape", "Down", "Home"});
    // ul: ">" adds its mandatory item.
    Xdotool({"type", "--delay", "60", "<ul>"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreen("completion-editor-ul");
    Press({"ctrl+s"});
    std::string saved;
    EXPECT_TRUE(WaitUntil([&] { return (saved = Bytes(strict)) != kStrict; }, 20000));
    EXPECT_NE(std::string::npos, saved.find("<p dir=\"ltr\">")) << saved;
    const size_t img = saved.find("<img src=\"");
    EXPECT_NE(std::string::npos, img) << saved;
    EXPECT_NE(std::string::npos, saved.find(" alt=\"", img)) << saved;
    EXPECT_NE(std::string::npos, saved.find("<ul>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<li>")) << saved;
    EXPECT_EQ("", Xmllint(strict)) << saved;
    Close();

    // XHTML 1.0 Transitional: the first child, and br's attributes.
    ASSERT_FALSE(OpenInText(transitional, "transitional.xhtml", false).empty()) << scratch.ErrorOutput();
    Press({"ctrl+End", "Up", "Up", "Up", "Up", "Up", "Up", "End"});
    ExpectList("transitional.xhtml", "<", "transitional-first-child", answers[5]);
    Press({"Escape", "BackSpace", "Down", "Down", "Down", "Home"});
    Press({"Right", "Right", "Right", "Right", "Right", "Right", "Right"});
    ExpectList("transitional.xhtml", " ", "transitional-br", answers[6]);
    Close();

    // XHTML 1.1: between head and what follows.
    ASSERT_FALSE(OpenInText(xhtml11, "xhtml11.xhtml", false).empty()) << scratch.ErrorOutput();
    Press({"ctrl+End", "Up", "Up", "Up", "Up", "Up", "End"});
    ExpectList("xhtml11.xhtml", "<", "xhtml11-between-children", answers[7]);
    Close();

    // DocBook 4.5: after title and para in an article, and the entities.
    ASSERT_FALSE(OpenInText(docbook, "book.xml", false).empty()) << scratch.ErrorOutput();
    Press({"ctrl+End", "Up", "Up", "End"});
    ExpectList("book.xml", "<", "docbook-after-para", answers[8]);
    Press({"Escape", "BackSpace"});
    ExpectList("book.xml", "&", "docbook-entities", answers[9]);
    Close();

    // owl.owl: "&" before the root's end tag offers the internal subset's entities.
    ASSERT_FALSE(OpenInText(owl, "owl.owl", true).empty()) << scratch.ErrorOutput();
    // Up from the end to the root's end tag, past the empty lines after it.
    const std::string owlText = Bytes(owl);
    std::vector<std::string> up{"ctrl+End"};
    up.insert(up.end(), std::count(owlText.begin() + long(owlText.rfind("</rdf:RDF>")), owlText.end(), '\n'),
              "Up");
    up.push_back("Home");
    Press(up);
    ExpectList("owl.owl", "&", "owl-entities", answers[10]);
    EXPECT_EQ("owl rdf rdfs xsd", answers[10]);
    Close();
}
} // namespace completion_editor_test
