#include "io/resolver/QoIOResolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "io/resolver/QoIOInputEmbedded.h"
#include "io/resolver/QoIOInputLocal.h"
#include "io/resolver/QoIOOutputLocal.h"
#include "io/resolver/QoIOQueriesLocal.h"
#include "tests/io/resolver/IOTestSupport.h"
#include "tests/support/TempFolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoioresolvertest
{
namespace
{
// What the default resolver makes, by request kind.
enum Made
{
    None,
    LocalInput,
    LocalOutput,
    LocalQueries,
    Embedded,
    Remote,
};

// A remote layer stand-in: a fake stream that remembers it came from here.
void* FakeRemote(const QoResourceIdentifier& location, QoIOEventHandler* handler, const QoIOAccessOptions&,
                 int32_t requestKind)
{
    if (requestKind == QoIORequestInput)
        return static_cast<QoIOInput*>(new FakeInput(handler, location, 0, "remote"));
    return static_cast<QoIOOutput*>(new FakeOutput(handler));
}

Made Classify(void* object, int32_t requestKind)
{
    if (object == nullptr)
        return None;
    switch (requestKind)
    {
    case QoIORequestInput:
    {
        std::unique_ptr<QoIOInput> input(static_cast<QoIOInput*>(object));
        if (dynamic_cast<QoIOInputLocal*>(input.get()))
            return LocalInput;
        if (dynamic_cast<QoIOInputEmbedded*>(input.get()))
            return Embedded;
        return dynamic_cast<FakeInput*>(input.get()) ? Remote : None;
    }
    case QoIORequestOutput:
    {
        std::unique_ptr<QoIOOutput> output(static_cast<QoIOOutput*>(object));
        if (dynamic_cast<QoIOOutputLocal*>(output.get()))
            return LocalOutput;
        return dynamic_cast<FakeOutput*>(output.get()) ? Remote : None;
    }
    default:
    {
        std::unique_ptr<QoIOQueries> queries(static_cast<QoIOQueries*>(object));
        return dynamic_cast<QoIOQueriesLocal*>(queries.get()) ? LocalQueries : None;
    }
    }
}

TEST(QoIOResolverTest, TheDefaultResolverChoosesTheStreamByKindAndRequest)
{
    ScopedRemoteFactory remote(FakeRemote);
    const struct
    {
        const char* location;
        Made input, output, queries;
    } cases[] = {
        {"/tmp/a.xml", LocalInput, LocalOutput, LocalQueries},
        {"file:///tmp/a.xml", LocalInput, LocalOutput, LocalQueries},
        {"a.xml", LocalInput, LocalOutput, LocalQueries},
        {"", LocalInput, LocalOutput, LocalQueries},
        {"/tmp/set.zip|zip/a.xml", None, None, None},
        {"/tmp/set.zip|zip", None, None, None},
        {"http://host/a.xml", Remote, Remote, None},
        {"https://host/a.xml", Remote, Remote, None},
        {"ftp://host/a.xml", Remote, Remote, None},
        {"http:a", None, None, None},
        {"morvane://ystream/XMLSchema.xsd", Embedded, None, None},
        {"morvane://other/x", None, None, None},
        {"urn:isbn:0451450523", None, None, None},
        {"HTTP://host/a.xml", None, None, None},
    };
    RecordingHandler handler;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        const QoResourceIdentifier location = Location(c.location);
        ASSERT_TRUE(location.IsValid());
        const QoIOAccessOptions options;
        EXPECT_EQ(
            Classify(DefaultIOResolver(location, &handler, options, QoIORequestInput), QoIORequestInput),
            c.input);
        EXPECT_EQ(
            Classify(DefaultIOResolver(location, &handler, options, QoIORequestOutput), QoIORequestOutput),
            c.output);
        EXPECT_EQ(
            Classify(DefaultIOResolver(location, &handler, options, QoIORequestQueries), QoIORequestQueries),
            c.queries);
        EXPECT_EQ(DefaultIOResolver(location, &handler, options, 3), nullptr);
    }
    EXPECT_TRUE(handler.reported.empty());
}

TEST(QoIOResolverTest, WithoutARemoteLayerServerLocationsAreNotServed)
{
    ScopedRemoteFactory remote(nullptr);
    RecordingHandler handler;
    const QoIOError error = CatchIOError(
        [&] { delete OpenIOInput(Location("http://host/a.xml"), &handler, QoIOAccessOptions()); });
    EXPECT_EQ(error.GetKind(), QoIOError::KindOpenInput);
    EXPECT_EQ(error.GetCode(), 1);
}

TEST(QoIOResolverTest, WithoutAServingLayerOpeningThrowsWithoutALine)
{
    RecordingHandler handler;
    const QoResourceIdentifier member = Location("/tmp/set.zip|zip/a.xml");
    QoIOError error = CatchIOError([&] { delete OpenIOInput(member, &handler, QoIOAccessOptions()); });
    EXPECT_EQ(error.GetKind(), QoIOError::KindOpenInput);
    EXPECT_EQ(error.GetCode(), 1);
    EXPECT_TRUE(error.GetMessageLines().empty());
    EXPECT_TRUE(error.GetResource() == member);
    error = CatchIOError([&] { delete OpenIOOutput(Location("morvane://ystream/xml.xsd"), &handler, {}); });
    EXPECT_EQ(error.GetKind(), QoIOError::KindOpenOutput);
    EXPECT_EQ(error.GetCode(), 1);
    EXPECT_TRUE(handler.reported.empty());
    EXPECT_TRUE(handler.errorsAsked.empty());

    // Queries always get an object: the plain one when no layer answers.
    std::unique_ptr<QoIOQueries> queries(OpenIOQueries(member, &handler, QoIOAccessOptions()));
    ASSERT_NE(queries, nullptr);
    EXPECT_EQ(dynamic_cast<QoIOQueriesLocal*>(queries.get()), nullptr);
    bool readOnly = false;
    uint64_t size = 0;
    EXPECT_FALSE(queries->IsReadOnly(readOnly));
    EXPECT_FALSE(queries->GetSize(size));
}

// A layer in front of the default resolver, installed as the chaining contract says: it serves the
// "test:" scheme and passes everything else on to the hook it replaced.
QoIOResolverHook savedHook = nullptr;
int layerCalls = 0;

void* TestLayer(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                const QoIOAccessOptions& options, int32_t requestKind)
{
    ++layerCalls;
    QoString scheme;
    location.ToString(scheme);
    if (scheme.View().starts_with(u"test:") && requestKind == QoIORequestInput)
        return static_cast<QoIOInput*>(new FakeInput(handler, location, 0, "from the test layer"));
    return savedHook ? savedHook(location, handler, options, requestKind) : nullptr;
}

TEST(QoIOResolverTest, ALayerInFrontOfTheDefaultResolverPassesOnWhatItDoesNotServe)
{
    TempFolder folder;
    const std::string file = folder / "a.txt";
    TempFolder::Write(file, "from the disk");
    ScopedResolver installed(TestLayer);
    savedHook = installed.Previous();
    EXPECT_EQ(savedHook, &DefaultIOResolver) << "the chain starts at the default resolver";
    layerCalls = 0;
    RecordingHandler handler;
    const QoIOAccessOptions options;
    char buffer[64];

    std::unique_ptr<QoIOInput> served(OpenIOInput(Location("test:thing"), &handler, options));
    served->Open();
    EXPECT_EQ(std::string(buffer, served->Read(buffer, sizeof buffer)), "from the test layer");

    std::unique_ptr<QoIOInput> passed(OpenIOInput(Location(file), &handler, options));
    EXPECT_NE(dynamic_cast<QoIOInputLocal*>(passed.get()), nullptr);
    passed->Open();
    EXPECT_EQ(std::string(buffer, passed->Read(buffer, sizeof buffer)), "from the disk");

    // Neither the layer nor the default resolver serve writing "test:".
    const QoIOError error =
        CatchIOError([&] { delete OpenIOOutput(Location("test:thing"), &handler, options); });
    EXPECT_EQ(error.GetKind(), QoIOError::KindOpenOutput);
    std::unique_ptr<QoIOQueries> queries(OpenIOQueries(Location(file), &handler, options));
    EXPECT_NE(dynamic_cast<QoIOQueriesLocal*>(queries.get()), nullptr);
    EXPECT_EQ(layerCalls, 4);

    // A layer whose saved hook is null ends the chain itself.
    savedHook = nullptr;
    EXPECT_THROW(delete OpenIOInput(Location(file), &handler, options), QoIOError);
}

TEST(QoIOResolverTest, SetIOResolverReturnsTheHookItReplaces)
{
    ScopedResolver first(TestLayer);
    EXPECT_EQ(SetIOResolver(nullptr), &TestLayer);
    // With no hook at all nothing is served.
    RecordingHandler handler;
    EXPECT_THROW(delete OpenIOInput(Location("/tmp/x"), &handler, QoIOAccessOptions()), QoIOError);
    std::unique_ptr<QoIOQueries> queries(OpenIOQueries(Location("/tmp/x"), &handler, QoIOAccessOptions()));
    EXPECT_NE(queries, nullptr);
    EXPECT_EQ(SetIOResolver(TestLayer), nullptr);
}

TEST(QoIOResolverTest, ParseIOLocationReportsAndThrowsAnInvalidText)
{
    RecordingHandler handler;
    QoResourceIdentifier location;
    ParseIOLocation(location, u"/tmp/a b.xml", &handler, QoIOError::KindOpenInput);
    EXPECT_TRUE(location.IsValid());
    EXPECT_TRUE(handler.reported.empty());

    for (int32_t kind : {QoIOError::KindOpenInput, QoIOError::KindOpenOutput})
    {
        RecordingHandler refusing;
        const QoIOError error =
            CatchIOError([&] { ParseIOLocation(location, u"http://user:secret@host/a|b", &refusing, kind); });
        EXPECT_EQ(error.GetKind(), kind);
        EXPECT_EQ(error.GetCode(), 2);
        EXPECT_FALSE(error.GetResource().IsValid());
        ASSERT_EQ(refusing.ReportedTypes(), std::vector<std::string>{"QoIOErrorMessageLine_InvalidURI"});
        ASSERT_EQ(error.GetMessageLines().size(), 1u);
        EXPECT_TRUE(error.GetMessageLines()[0].IsSame(refusing.reported[0]));
        const std::string text = Utf8(error.GetMessageText());
        EXPECT_NE(text.find("is not a valid windows path or URI."), std::string::npos) << text;
        EXPECT_EQ(text.find("secret"), std::string::npos) << "the password is shown: " << text;
    }
}
} // namespace

} // namespace qoioresolvertest
