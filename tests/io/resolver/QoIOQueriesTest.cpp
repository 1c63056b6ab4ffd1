#include "io/resolver/QoIOQueries.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "io/resolver/QoIOLocationStatus.h"
#include "io/resolver/QoIOQueriesLocal.h"
#include "io/resolver/QoIOResolver.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioqueriestest
{
namespace
{
struct Answer
{
    bool known;
    bool value;
};

Answer Exists(QoIOQueries& queries)
{
    bool value = false;
    const bool known = queries.Exists(value);
    return {known, value};
}

Answer ReadOnly(QoIOQueries& queries)
{
    bool value = false;
    const bool known = queries.IsReadOnly(value);
    return {known, value};
}

TEST(QoIOQueriesTest, LocalQueriesAnswerForExactlyTheNameGiven)
{
    TempFolder folder;
    TempFolder::Write(folder / "a.xml", "12345");
    TempFolder::Write(folder / "b.xml", "");
    TempFolder::Write(folder / "star*.xml", "");
    TempFolder::Write(folder / "ro.xml", "x");
    chmod((folder / "ro.xml").c_str(), 0444);
    const struct
    {
        std::string location;
        bool exists;
        bool readOnlyKnown, readOnly;
        bool sizeKnown;
        uint64_t size;
    } cases[] = {
        {folder / "a.xml", true, true, false, true, 5},
        {"file://" + folder / "a.xml", true, true, false, true, 5},
        {folder / "ro.xml", true, true, true, true, 1},
        {folder.Path().string(), true, true, false, true, 0},
        {folder / "missing.xml", false, false, false, false, 0},
        {folder / "a.xml/below", false, false, false, false, 0},
        // Wildcards are ordinary characters: "?.xml" would match a.xml as a pattern.
        {folder / "?.xml", false, false, false, false, 0},
        {folder / "*.xml", false, false, false, false, 0},
        {folder / "star*.xml", true, true, false, true, 0},
    };
    RecordingHandler handler;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        std::unique_ptr<QoIOQueries> queries(
            OpenIOQueries(Location(c.location), &handler, QoIOAccessOptions()));
        ASSERT_NE(dynamic_cast<QoIOQueriesLocal*>(queries.get()), nullptr);
        const Answer exists = Exists(*queries);
        EXPECT_TRUE(exists.known);
        EXPECT_EQ(exists.value, c.exists);
        const Answer readOnly = ReadOnly(*queries);
        EXPECT_EQ(readOnly.known, c.readOnlyKnown);
        if (c.readOnlyKnown)
        {
            EXPECT_EQ(readOnly.value, c.readOnly);
        }
        uint64_t size = 99;
        EXPECT_EQ(queries->GetSize(size), c.sizeKnown);
        EXPECT_EQ(size, c.sizeKnown ? c.size : 99);
    }
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOQueriesTest, LocalSizesGoBeyond32Bits)
{
    TempFolder folder;
    const std::string file = folder / "big.bin";
    TempFolder::Write(file, "");
    ASSERT_EQ(truncate(file.c_str(), 0x100000010LL), 0); // sparse
    QoIOQueriesLocal queries(nullptr, Location(file), QoIOAccessOptions());
    uint64_t size = 0;
    EXPECT_TRUE(queries.GetSize(size));
    EXPECT_EQ(size, 0x100000010ULL);
}

// The remote layer stand-in: Open fails with the reason given in the location's file name, and the
// share mode it was asked with is kept.
uint32_t askedShareMode = 0;
void* FailingRemote(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                    const QoIOAccessOptions& options, int32_t)
{
    askedShareMode = options.inputShareMode;
    // The handler must not keep anything while the existence test runs.
    if (handler->IsReportingEnabled())
        ADD_FAILURE() << "reporting is on during the existence test";
    return static_cast<QoIOInput*>(new FakeInput(handler, location, std::stoi(Utf8(location.GetFileName()))));
}

TEST(QoIOQueriesTest, ThePlainQueriesOpenTheLocationWithReportingOff)
{
    ScopedRemoteFactory remote(FailingRemote);
    const struct
    {
        const char* location;
        bool known, exists;
    } cases[] = {
        {"http://host/0", true, true},   {"http://host/9", true, false},  {"http://host/3", true, false},
        {"http://host/20", true, false}, {"http://host/6", false, false}, {"http://host/12", false, false},
        {"http://host/1", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        for (bool reporting : {true, false})
        {
            RecordingHandler handler;
            handler.SetReportingEnabled(reporting);
            QoIOAccessOptions options;
            options.inputShareMode = 0;
            std::unique_ptr<QoIOQueries> queries(OpenIOQueries(Location(c.location), &handler, options));
            bool exists = !c.exists; // an unknown answer leaves it alone
            EXPECT_EQ(queries->Exists(exists), c.known);
            EXPECT_EQ(exists, c.known ? c.exists : !c.exists);
            EXPECT_EQ(askedShareMode, 7u);
            EXPECT_EQ(handler.IsReportingEnabled(), reporting) << "reporting is restored";
            uint64_t size = 0;
            EXPECT_FALSE(queries->GetSize(size));
        }
    }
}

TEST(QoIOQueriesTest, LocationStatusOfTexts)
{
    TempFolder folder;
    TempFolder::Write(folder / "a.xml", "x");
    TempFolder::Write(folder / "ro.xml", "x");
    chmod((folder / "ro.xml").c_str(), 0444);
    ScopedRemoteFactory remote(nullptr);
    const struct
    {
        std::string text;
        int status, readOnlyStatus;
    } cases[] = {
        {folder / "a.xml", 1, 2},
        {"file://" + folder / "a.xml", 1, 2},
        {folder / "ro.xml", 1, 1},
        {folder / "missing.xml", 2, 0},
        {"", 2, 0},
        {"http:", 0, 0},                        // not a valid location
        {"http://host/a.xml", 0, 0},            // no remote layer: unknown
        {"morvane://ystream/XML.xsd", 1, 0},    // opened to find out
        {"morvane://ystream/NoSuch.xsd", 0, 0}, // reason 12 is not a not-found reason
        {folder / "set.zip|zip/a.xml", 0, 0},   // no zip layer
    };
    for (const auto& c : cases)
    {
        const std::u16string text = U16(c.text);
        EXPECT_EQ(GetIOLocationStatus(text.c_str()), c.status) << c.text;
        EXPECT_EQ(IOLocationExists(text.c_str()), c.status == 1) << c.text;
        EXPECT_EQ(GetIOLocationReadOnlyStatus(text.c_str()), c.readOnlyStatus) << c.text;
        EXPECT_EQ(IsIOLocationReadOnly(text.c_str()), c.readOnlyStatus == 1) << c.text;
    }
    EXPECT_EQ(GetIOLocationStatus(nullptr), 2);
    // The existence tests leave no lines with the default handler.
    EXPECT_EQ(QoIODefaultEventHandler::Instance().GetMessages(Location("morvane://ystream/NoSuch.xsd")),
              nullptr);
}
} // namespace

} // namespace qoioqueriestest
