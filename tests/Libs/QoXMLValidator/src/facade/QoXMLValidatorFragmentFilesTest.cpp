/*
 * Checks fragment parsing against large published DTDs. The tree of a loaded file supplies source
 * offsets, the same file read again as UTF-16 supplies the text they cut, and each cut text goes
 * back through the facade that loaded the file. The store's reference count and the list of texts
 * are taken before any fragment exists and compared after the fragments are deleted, so the order
 * of these steps matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/MissingPrerequisite.h"

// Real DTDs of the system (DocBook, the XHTML modules, the SVG 1.1 modules): each file is loaded as a
// DTD, and every markup declaration in it is parsed again apart, as the validator's re-parse does,
// into a DTD fragment on the file's store. Deleting the fragments leaves the loaded DTD as it was.

namespace
{
namespace fs = std::filesystem;

const char* const kDTDFolders[] = {
    "/usr/share/xml/docbook/schema/dtd/4.5",
    "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml11-20101123",
    "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml-modularization-20100729",
    "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816",
};

bool StartsWithDeclaration(const std::u16string& text)
{
    // With position 0, rfind can match only at the start of the text, so a node whose text merely
    // contains a declaration, such as a conditional section opening with "<![", does not count as
    // one.
    for (const char16_t* keyword : {u"<!ELEMENT", u"<!ATTLIST", u"<!ENTITY", u"<!NOTATION"})
        if (text.rfind(keyword, 0) == 0)
            return true;
    return false;
}

// The declarations under node, in document order, as their source texts.
void CollectDeclarations(const QoXMLData* node, const std::u16string& source,
                         std::vector<std::u16string>& out)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        const long long start = child->GetSourceStart();
        const long long end = child->GetSourceEnd();
        // Offsets count UTF-16 units and the end is exclusive: start 10 and end 25 cut 15 units
        // from index 10. A node with a negative, empty or overlong range is not cut, but its
        // children are still searched.
        if (start >= 0 && end > start && static_cast<size_t>(end) <= source.size())
        {
            std::u16string text = source.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
            if (StartsWithDeclaration(text))
            {
                out.push_back(std::move(text));
                // A declaration is taken whole and not descended into, so nothing inside it is
                // collected a second time.
                continue;
            }
        }
        CollectDeclarations(child, source, out);
    }
}

std::u16string ReadText(const fs::path& file)
{
    // Binary mode keeps line ends as they are in the file; translating them would shift the text
    // against the node offsets.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const QoString text = QoString::FromUTF8(bytes);
    return std::u16string(text.View());
}
} // namespace

TEST(ValidatorFragmentFiles, EveryDeclarationParsesAlone)
{
    size_t files = 0;
    size_t declarations = 0;
    for (const char* folder : kDTDFolders)
    {
        if (!fs::is_directory(folder))
            QO_SKIP_OR_FAIL_UNDER_CI()
                << folder << " is missing (Debian packages docbook-xml and w3c-sgml-lib)";
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const std::string extension = entry.path().extension().string();
            if (extension != ".dtd" && extension != ".mod")
                continue;
            SCOPED_TRACE(entry.path().string());
            // Storage and facade are made anew for each file, so the fragment count below covers
            // this file alone.
            QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
            QoXMLValidator facade(&storage, 52);
            const QoString location = QoString::FromUTF8(entry.path().string());
            QoSymbol error;
            QoXMLData* dtd = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindDTD, error,
                                                 false, nullptr);
            ASSERT_NE(dtd, nullptr) << QoString(error.c_str()).ToUTF8String();
            ++files;
            const std::u16string source = ReadText(entry.path());
            std::vector<std::u16string> texts;
            CollectDeclarations(dtd, source, texts);
            // Taken after loading and before the first fragment, so that it holds the DTD's own
            // references only.
            const uint64_t references = dtd->GetStore()->refCount;
            for (const std::u16string& text : texts)
            {
                QoSymbol fragmentError;
                QoXMLData* fragment =
                    facade.ParseFragment(QoSymbol(text), QoXMLValidator::KindDTD, fragmentError, dtd, false);
                ASSERT_NE(fragment, nullptr) << QoString(text.c_str()).ToUTF8String() << "\n"
                                             << QoString(fragmentError.c_str()).ToUTF8String();
                EXPECT_EQ(fragment->GetKind(), QoXMLDataKind::DTDFragment);
                EXPECT_EQ(fragment->GetStore(), dtd->GetStore());
                EXPECT_TRUE(fragment->HasChildren());
            }
            declarations += texts.size();
            // Fragments stay with the facade until they are deleted, so the count must equal the
            // number of texts parsed.
            EXPECT_EQ(facade.GetFragmentCount(), texts.size());
            facade.DeleteFragments();
            // The DTD and its store are as they were: its declarations are found again.
            EXPECT_EQ(dtd->GetStore()->refCount, references);
            std::vector<std::u16string> again;
            CollectDeclarations(dtd, source, again);
            EXPECT_EQ(again, texts);
        }
    }
    // Guards against an empty pass: if the folders held no matching files or the collector found
    // nothing, the loops above would succeed without checking a single declaration.
    EXPECT_GT(declarations, 1000u);
    std::cout << "[ fragments ] " << declarations << " declarations of " << files
              << " DTD files parsed apart\n";
}
