/*
 * Loads a small catalog through the file store, hands it to the catalog object and compares what
 * Resolve makes of several system ids. The store is built on the same catalog, and ReadCatalogs
 * has to run before the first lookup.
 */
#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "io/resolver/QoXMLFileError.h"
#include "io/store/QoXMLCatalog.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TempFolder.h"

// A catalog asked for an archive itself ('...|zip') looks its file up and opens the result as an
// archive again.

namespace
{
TEST(ZipResolverCatalogTest, ArchivesAreLookedUpAsTheirFilesAndOpenedAgain)
{
    TempFolder folder;
    TempFolder::Write(folder / "catalog.xml",
                      R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <system systemId="http://example.com/set.zip" uri="/local/set.zip"/>
  <rewriteSystem systemIdStartString="http://example.com/zips/" rewritePrefix="/mirror/"/>
</catalog>)");
    QoXMLCatalog catalog;
    QoXMLFileStorage store(&catalog, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
    QoXMLFileError error;
    QoXMLData* document = store.LoadDocument(QoString::FromUTF8(folder / "catalog.xml").c_str(), 1, error,
                                             nullptr, nullptr, nullptr, nullptr, false);
    ASSERT_NE(document, nullptr) << error.GetMessage().ToUTF8String();
    catalog.ReadCatalogs(document);

    const struct
    {
        const char16_t* systemId;
        const char* expected;
    } cases[] = {
        {u"http://example.com/set.zip|zip", "/local/set.zip|zip"},
        {u"http://example.com/zips/a/b.zip|zip", "/mirror/a/b.zip|zip"},
        {u"http://example.com/set.zip", "/local/set.zip"},
        {u"/data/other.zip|zip", "/data/other.zip|zip"},
        {u"http://example.com/set.zip|zip/a.owl", "http://example.com/set.zip|zip/a.owl"},
    };
    for (const auto& c : cases)
    {
        QoString out;
        catalog.Resolve(out, c.systemId, nullptr, nullptr);
        EXPECT_EQ(out.ToUTF8String(), c.expected) << QoString(c.systemId).ToUTF8String();
    }
}
} // namespace
