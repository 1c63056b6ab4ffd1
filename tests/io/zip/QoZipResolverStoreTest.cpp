#include "io/zip/QoZipResolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLFileStorage.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "tests/io/zip/QoZipResolverTestSupport.h"
#include "tests/support/TestPaths.h"

// Documents inside archives through the file store: every ontology of the shared test data, zipped,
// opened as a member, edited through its record, saved and read back equal to the same edit made to
// the plain file.

namespace zipresolvertest
{
namespace
{
std::string StoreText(const QoTextFrameBuffer& buffer)
{
    QoString text;
    if (buffer)
        for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
            text.Append(window, static_cast<long long>(buffer->windowEnd - buffer->windowStart));
    return text.ToUTF8String();
}

// The text with a comment line after its first line: the same small edit for every file.
QoTextFrameBuffer Edited(const QoTextFrameBuffer& buffer, bool ntriples)
{
    std::u16string text;
    for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
        text.append(window, buffer->windowEnd - buffer->windowStart);
    const size_t lineEnd = text.find_first_of(u"\r\n");
    const size_t at = lineEnd == std::u16string::npos ? text.size() : lineEnd + 1;
    text.insert(at, ntriples ? u"# edited\n" : u"<!-- edited -->\n");
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
}

class ZipResolverStoreTest : public ZipLayerTest
{
protected:
    // Loads the location's text through the store, puts the edit into its record and saves it.
    void EditThroughStore(QoXMLFileStorage& store, const std::string& location, bool ntriples)
    {
        QoTextFrameBuffer text;
        QoXMLFileError error;
        QoXMLFileStorageRecord* record = nullptr;
        store.LoadTextBuffer(text, QoString::FromUTF8(location).c_str(), error, &record, nullptr, nullptr,
                             nullptr);
        ASSERT_TRUE(text && record) << location << ": " << error.GetMessage().ToUTF8String();
        record->SetTextBuffer(Edited(text, ntriples));
        ASSERT_TRUE(record->Save(error, nullptr)) << location << ": " << error.GetMessage().ToUTF8String();
    }

    std::string LoadThroughStore(const std::string& location)
    {
        QoXMLFileStorage store(nullptr, nullptr, nullptr, nullptr);
        QoTextFrameBuffer text;
        QoXMLFileError error;
        store.LoadTextBuffer(text, QoString::FromUTF8(location).c_str(), error, nullptr, nullptr, nullptr,
                             nullptr);
        EXPECT_TRUE(text) << location << ": " << error.GetMessage().ToUTF8String();
        return StoreText(text);
    }
};

TEST_F(ZipResolverStoreTest, OntologiesEditedInsideAnArchiveMatchTheSameEditOnPlainFiles)
{
    QO_REQUIRE_ZIP_PEERS();
    const std::filesystem::path ontologies = std::filesystem::path(QO_TESTDATA_DIR) / "ontologies";
    if (!std::filesystem::is_directory(ontologies))
        GTEST_SKIP() << "the shared ontologies are missing: " << ontologies;
    std::vector<std::string> names;
    std::filesystem::create_directory(Path("plain"));
    for (const auto& entry : std::filesystem::directory_iterator(ontologies))
    {
        if (!entry.is_regular_file() || entry.path().extension() == ".md")
            continue;
        names.push_back(entry.path().filename().string());
        std::filesystem::copy_file(entry.path(), Path("plain/" + names.back()));
        // The shared files are read-only; the copies are to be edited.
        std::filesystem::permissions(Path("plain/" + names.back()), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    ASSERT_FALSE(names.empty());
    ASSERT_EQ(ZipTest::Shell("cd " + ZipTest::Quote(Path("plain")) + " && zip -q9 ../onto.zip *").status, 0);

    QoXMLFileStorage store(nullptr, nullptr, nullptr, nullptr);
    for (const std::string& name : names)
    {
        const bool ntriples = name.ends_with(".nt");
        const std::string member = Path("onto.zip") + "|zip/" + name;
        EXPECT_EQ(LoadThroughStore(member), LoadThroughStore(Path("plain/" + name))) << name;
        EditThroughStore(store, member, ntriples);
        EditThroughStore(store, Path("plain/" + name), ntriples);
    }
    EXPECT_TRUE(UnzipTestPasses(Path("onto.zip")));
    for (const std::string& name : names)
    {
        EXPECT_EQ(PythonMember(Path("onto.zip"), name), FileBytes(Path("plain/" + name))) << name;
        const std::string text = LoadThroughStore(Path("onto.zip") + "|zip/" + name);
        EXPECT_NE(text.find("edited"), std::string::npos) << name;
        EXPECT_EQ(text, LoadThroughStore(Path("plain/" + name))) << name;
    }
}

// The store pins the archive of every member record it holds, and lets go when the record goes.
TEST_F(ZipResolverStoreTest, MemberRecordsPinTheirArchive)
{
    MakeArchive(Path("set.zip"), {{"a.owl", "<a/>"}, {"b.owl", "<b/>"}});
    QoResourceIdentifier key = Location(Path("set.zip") + "|zip/a.owl");
    key.RemoveLastArchivePath();
    {
        QoXMLFileStorage store(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(LoadThroughStore(Path("set.zip") + "|zip/a.owl"), "<a/>");
        QoTextFrameBuffer text;
        QoXMLFileError error;
        store.LoadTextBuffer(text, QoString::FromUTF8(Path("set.zip") + "|zip/a.owl").c_str(), error, nullptr,
                             nullptr, nullptr, nullptr);
        ASSERT_NE(QoXMLFileIOZipInfoRecord::Find(key), nullptr);
        // The pinned copy serves the next read, even after the archive changed on disk.
        MakeArchive(Path("set.zip"), {{"a.owl", "<changed/>"}, {"b.owl", "<b/>"}});
        EXPECT_EQ(ReadLocation(Path("set.zip") + "|zip/a.owl"), "<a/>");
    }
    EXPECT_EQ(QoXMLFileIOZipInfoRecord::Find(key), nullptr);
    EXPECT_EQ(ReadLocation(Path("set.zip") + "|zip/a.owl"), "<changed/>");
}
} // namespace
} // namespace zipresolvertest
