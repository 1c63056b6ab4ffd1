/*
 * Checks two ways of running one DTD content model against each other. The input up to the first
 * newline is pasted into an element declaration of a small document, and the words after it are
 * the child names to step through. Two automata are built from the parsed declaration and advanced
 * side by side, then asked what could be inserted before the names. Any difference between them
 * aborts the process, while input that does not parse or build simply returns 0.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_childrenDFA.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "fuzz/QoFuzzTargets.h"

namespace
{
// The first element declaration with a group, searched depth first.
QoXMLData* ContentModelDeclaration(QoXMLData* node)
{
    if (node->GetKind() == QoXMLDataKind::DefElement && node->HasChildren())
        return node;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (QoXMLData* found = ContentModelDeclaration(pos->node))
            return found;
    return nullptr;
}

// Splits at XML white space, so runs of it give no empty names: "a  b" gives a and b. The cap of
// 512 names bounds the stepping work, and the rest of the text is ignored.
std::vector<std::u16string> ContentModelNames(const std::u16string& text)
{
    std::vector<std::u16string> names;
    size_t at = 0;
    while (at < text.size() && names.size() < 512)
    {
        const size_t begin = text.find_first_not_of(u" \t\r\n", at);
        if (begin == std::u16string::npos)
            break;
        size_t end = text.find_first_of(u" \t\r\n", begin);
        if (end == std::u16string::npos)
            end = text.size();
        names.push_back(text.substr(begin, end - begin));
        at = end;
    }
    return names;
}

// Keeps the order of the tokens, so two cursors that expect the same names in a different order
// compare as unequal.
std::u16string ContentModelExpected(const QoDFACursor& cursor)
{
    std::vector<QoDFAToken> tokens;
    cursor.GetExpectedTokens(tokens);
    std::u16string text;
    for (const QoDFAToken& token : tokens)
        text.append(token.GetLocalName()).push_back(u' ');
    return text;
}
} // namespace

int QoFuzzContentModel(const uint8_t* data, size_t size)
{
    const std::u16string input = QoFuzzDecodeInput(data, size);
    const size_t newline = input.find(u'\n');
    const std::u16string model = input.substr(0, newline);
    // Without a newline the whole input is the model and there are no names, so only the
    // insertable tokens get compared. "(a,b)\na b" gives the model (a,b) and the names a and b.
    const std::vector<std::u16string> names =
        ContentModelNames(newline == std::u16string::npos ? std::u16string() : input.substr(newline + 1));

    const std::u16string text = u"<!DOCTYPE r [<!ELEMENT r " + model + u">]><r/>";
    QoXMLScannerDriver driver(false);
    QoXMLDataBaseStruct* document = driver.ParseEntityDocument(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true)),
        QoXMLScannerDriver::ModeDocument, false, nullptr, false);
    if (document == nullptr)
        return 0;
    if (QoXMLData* declaration = ContentModelDeclaration(document))
    {
        // The same model twice: by the table within its limits, and stepped by position sets as a
        // model past them is. Both must agree on every step.
        QoXMLVal_childrenDFA table(declaration), stepped(declaration);
        stepped.SetTableLimits({1, 1, 1});
        if (table.Build() != nullptr && stepped.Build() != nullptr)
        {
            table.CompileTable(true);
            stepped.CompileTable(true);
            QoDFACursor a = table.NewCursor(), b = stepped.NewCursor();
            for (const std::u16string& name : names)
            {
                const bool took = a.StepName(name, u"");
                if (took != b.StepName(name, u"") || a.IsIncomplete() != b.IsIncomplete() ||
                    ContentModelExpected(a) != ContentModelExpected(b))
                    std::abort();
                // The comparison above has already covered the refused step; the names after it
                // are not tried.
                if (!took)
                    break;
            }
            // What an editor may insert before the names, from the start.
            std::vector<std::pair<std::u16string, std::u16string>> following;
            for (size_t i = 0; i < names.size() && i < 16; ++i)
                following.emplace_back(names[i], std::u16string());
            for (int32_t mode = 0; mode < 3; ++mode)
            {
                std::vector<QoDFAToken> x, y;
                a.Reset();
                b.Reset();
                a.GetInsertableTokens(following, mode, x);
                b.GetInsertableTokens(following, mode, y);
                // The sizes are compared first so that indexing y by the length of x stays in
                // range.
                if (x.size() != y.size())
                    std::abort();
                for (size_t i = 0; i < x.size(); ++i)
                    if (x[i].GetLocalName() != y[i].GetLocalName())
                        std::abort();
            }
        }
    }
    // The automata and their cursors, built from a declaration inside this document, have gone out
    // of scope by here.
    document->DeleteSelf();
    return 0;
}
