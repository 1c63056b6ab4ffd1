#pragma once

// A builder that writes down, at every event of element content, the whole scope stack: builders tell
// a name or reference in a tag from one in content by the entries on top, so the productions that
// hold content must keep the stack in the shape the grammar gives. One line per event:
// "Name@position: 92@0 69@0 75@3" (first production of each entry and the position it was opened,
// bottom first). A builder that throws on a mismatched end tag, as the data builders do, is here too.

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace scannertest
{
class ScopeStackRecorder : public QoXMLScannerXMLBuilder
{
public:
    void OnName(QoXMLScannerState* s, uint64_t* p) override { Record("Name", s, p); }
    void OnPIStart(QoXMLScannerState* s, uint64_t* p) override { Record("PIStart", s, p); }
    void OnPITarget(QoXMLScannerState* s, uint64_t* p) override { Record("PITarget", s, p); }
    void OnPIData(QoXMLScannerState* s, uint64_t* p) override { Record("PIData", s, p); }
    void OnPIEnd(QoXMLScannerState* s, uint64_t* p) override { Record("PIEnd", s, p); }
    void OnCommentStart(QoXMLScannerState* s, uint64_t* p) override { Record("CommentStart", s, p); }
    void OnCommentEnd(QoXMLScannerState* s, uint64_t* p) override { Record("CommentEnd", s, p); }
    void OnCharDataRun(QoXMLScannerState* s, uint64_t* p) override { Record("CharDataRun", s, p); }
    void OnCharData(QoXMLScannerState* s, uint64_t* p) override { Record("CharData", s, p); }
    void OnStartTagStart(QoXMLScannerState* s, uint64_t* p) override { Record("StartTagStart", s, p); }
    void OnReferenceStart(QoXMLScannerState* s, uint64_t* p) override { Record("ReferenceStart", s, p); }
    void OnCDataStart(QoXMLScannerState* s, uint64_t* p) override { Record("CDataStart", s, p); }
    void OnCData(QoXMLScannerState* s, uint64_t* p) override { Record("CData", s, p); }
    void OnCDataEnd(QoXMLScannerState* s, uint64_t* p) override { Record("CDataEnd", s, p); }
    void OnAttributeStart(QoXMLScannerState* s, uint64_t* p) override { Record("AttributeStart", s, p); }
    void OnAttValueStart(QoXMLScannerState* s, uint64_t* p) override { Record("AttValueStart", s, p); }
    void OnAttValueEnd(QoXMLScannerState* s, uint64_t* p) override { Record("AttValueEnd", s, p); }
    void OnAttributeEnd(QoXMLScannerState* s, uint64_t* p) override { Record("AttributeEnd", s, p); }
    void OnStartTagEnd(QoXMLScannerState* s, uint64_t* p) override { Record("StartTagEnd", s, p); }
    void OnEmptyElementTagEnd(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("EmptyElementTagEnd", s, p);
    }
    void OnEndTagStart(QoXMLScannerState* s, uint64_t* p) override { Record("EndTagStart", s, p); }
    void OnEndTagEnd(QoXMLScannerState* s, uint64_t* p) override { Record("EndTagEnd", s, p); }
    void OnElementEnd(QoXMLScannerState* s, uint64_t* p) override { Record("ElementEnd", s, p); }
    void OnCharRef(QoXMLScannerState* s, uint64_t* p) override { Record("CharRef", s, p); }
    void OnEntityRef(QoXMLScannerState* s, uint64_t* p) override { Record("EntityRef", s, p); }
    void OnReference(QoXMLScannerState* s, uint64_t* p) override { Record("Reference", s, p); }

    std::vector<std::string> lines;

private:
    void Record(const char* name, QoXMLScannerState* state, uint64_t* position)
    {
        std::string line = std::string(name) + "@" + std::to_string(*position) + ":";
        for (size_t i = 0; i < state->scopes.Size(); ++i)
            line += " " + std::to_string(state->scopes[i].productions[0]) + "@" +
                    std::to_string(state->scopes[i].position);
        lines.push_back(line);
    }
};

// Throws the tag-mismatch error at the end of an end tag whose name differs from its start tag's,
// as the data-tree and SAX2 builders do; names are read from the last match at OnName.
class TagCheckingBuilder : public QoXMLScannerXMLBuilder
{
public:
    void OnStartTagStart(QoXMLScannerState*, uint64_t*) override { expect = ElementName; }
    void OnEndTagStart(QoXMLScannerState*, uint64_t*) override { expect = EndTagName; }
    void OnName(QoXMLScannerState* state, uint64_t*) override
    {
        if (expect == ElementName)
            open.push_back(Text(state));
        else if (expect == EndTagName)
            endName = Text(state);
        expect = Other;
    }
    void OnEmptyElementTagEnd(QoXMLScannerState*, uint64_t*) override { open.pop_back(); }
    void OnEndTagEnd(QoXMLScannerState*, uint64_t* position) override
    {
        if (endName != open.back())
            throw QoXMLScannerError(u"tests/TagCheckingBuilder", 1, *position, 0,
                                    QoXMLScannerError::KindTagMismatch, endName.c_str(), open.back().c_str());
        open.pop_back();
    }

    std::vector<std::u16string> open;

private:
    enum Expect
    {
        Other,
        ElementName,
        EndTagName,
    };
    static std::u16string Text(QoXMLScannerState* state)
    {
        std::u16string text;
        for (uint64_t p = state->lastMatch.start; p <= state->lastMatch.end; ++p)
            text += state->CharAt(p);
        return text;
    }

    Expect expect = Other;
    std::u16string endName;
};
} // namespace scannertest
