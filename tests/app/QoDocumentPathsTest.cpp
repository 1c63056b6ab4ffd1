/*
 * Checks that replacing a suffix touches just the extension of the last path part, for Windows
 * paths, Unix paths and URLs alike.
 */
#include "app/QoDocumentPaths.h"

#include <gtest/gtest.h>

namespace
{
TEST(QoDocumentPathsTest, ReplaceSuffixReplacesTheExtensionOfTheFileName)
{
    // A name without an extension gets none added, and a leading dot belongs to the name, so
    // ".rdf" stays.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"C:\\data\\onto.rdf", u"C:\\data\\onto.nt"},
        // A dot in a folder name is no extension.
        {u"C:\\my.dir\\onto.rdf", u"C:\\my.dir\\onto.nt"},
        {u"/home/me/my.dir/onto.v2.rdf", u"/home/me/my.dir/onto.v2.nt"},
        {u"C:\\my.dir\\onto", u"C:\\my.dir\\onto"},
        {u"http://example.org/a.b/onto.owl", u"http://example.org/a.b/onto.nt"},
        {u"onto.rdf", u"onto.nt"},
        {u"Untitled1", u"Untitled1"},
        {u".rdf", u".rdf"},
        {u"/data/.profile", u"/data/.profile"},
        {u"", u""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(QoString(expected), ReplaceSuffix(path, u".nt")) << QoString(path);
}
} // namespace
