/*
 * Checks how CFileDialog::ToWildcard turns a bar-separated filter string into the wildcard string
 * for the file chooser. One table of cases feeds one loop, which converts each filter and compares
 * the result with the expected text. Between them the cases pin down that closing bars are
 * dropped, that a *.* pattern becomes *, and that descriptions pass through unchanged.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/FileDialog.h"
#include "tests/support/Utf8.h"

namespace
{
TEST(FileDialogWildcard, FromFilterText)
{
    struct Case
    {
        const char* what;
        std::u16string filter;
        std::u16string wildcard;
    };
    // Fields alternate between description and patterns, and only patterns are rewritten:
    // "Mixed|*.owl;*.*||" gives "Mixed|*.owl;*", while the description "Text *.* files" keeps its
    // text.
    const std::vector<Case> cases = {
        {"no filter", u"", u""},
        {"only the end mark", u"||", u""},
        {"one pair", u"OWL|*.owl||", u"OWL|*.owl"},
        {"without the end mark", u"OWL|*.owl", u"OWL|*.owl"},
        {"a single end bar", u"OWL|*.owl|", u"OWL|*.owl"},
        {"several patterns and pairs", u"A|*.a;*.b|B|*.c||", u"A|*.a;*.b|B|*.c"},
        // The chooser matches "*.*" literally: only names with a dot. It means every file.
        {"all files", u"All files (*.*)|*.*||", u"All files (*.*)|*"},
        {"all files among others", u"Mixed|*.owl;*.*||", u"Mixed|*.owl;*"},
        {"blanks around patterns", u"RDF|*.rdf; *.rdfs ;*.nt||", u"RDF|*.rdf;*.rdfs;*.nt"},
        {"descriptions keep their text", u"Text *.* files|*.txt||", u"Text *.* files|*.txt"},
        {"the program's open filter",
         u"All Ontoforge Files|*.rdf;*.rdfs;*.owl;*.nt|RDF *.rdf|*.rdf|RDF Schema *.rdfs|*.rdfs|OWL "
         u"*.owl|*.owl|Triple Files *.nt|*.nt|*.*|*.*||",
         u"All Ontoforge Files|*.rdf;*.rdfs;*.owl;*.nt|RDF *.rdf|*.rdf|RDF Schema *.rdfs|*.rdfs|OWL "
         u"*.owl|*.owl|Triple Files *.nt|*.nt|*.*|*"},
        {"non-ASCII", u"\u00DCbersicht|*.\u00FC||", u"\u00DCbersicht|*.\u00FC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8(c.wildcard), Utf8(CFileDialog::ToWildcard(c.filter)));
    }
}
} // namespace
