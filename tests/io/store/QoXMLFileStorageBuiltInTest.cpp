#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Libs/xmldata/src/QoXMLData.h"
#include "io/resolver/QoXMLFileError.h"
#include "tests/io/store/StoreTestSupport.h"
#include "tests/support/TestPaths.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlfilestoragebuiltintest
{
using namespace storetest;

// A record of a built-in resource opens the resource under its whole location: its bare name would be
// a file beside the program.
TEST(StoreBuiltInRecords, LoadTheResourceTheirLocationNames)
{
    KeepMarkHandler handler;
    QoXMLFileStorage store(nullptr, nullptr, nullptr, &handler);
    const struct
    {
        const char16_t* location;
        int kind;
        const char* file;
        int32_t rootKind;
    } rows[] = {
        {u"morvane://ystream/XMLSchema.xsd", 1, "XMLSchema.xsd", QoXMLDataKind::XMLDocument},
        {u"morvane://ystream/xml.XSD", 1, "xml.xsd", QoXMLDataKind::XMLDocument},
        {u"morvane://ystream/datatypes.dtd", 0, "datatypes.dtd", QoXMLDataKind::DTDDocument},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        QoXMLFileError error;
        QoXMLFileStorageRecord* record = nullptr;
        QoXMLData* node =
            store.LoadDocument(row.location, row.kind, error, &record, nullptr, nullptr, nullptr, false);
        ASSERT_NE(node, nullptr) << error.GetMessage().ToUTF8String();
        EXPECT_EQ(node->GetKind(), row.rootKind);
        ASSERT_NE(record, nullptr);
        QoTextFrameBuffer text;
        record->GetTextBuffer(text);
        std::ifstream in(std::filesystem::path(QO_SOURCE_DIR) / "resources/ystream" / row.file,
                         std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string expected = bytes.str();
        if (expected.starts_with("\xEF\xBB\xBF"))
            expected.erase(0, 3);
        EXPECT_EQ(TextOf(text), expected);
    }
}

} // namespace qoxmlfilestoragebuiltintest
