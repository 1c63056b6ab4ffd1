/*
 * Each callback from a scan becomes a line of text in a vector, so that a test can compare a whole
 * scan with one string. The On callbacks that carry a position pass through Record, which appends
 * to events and topScopes together; the flush callback appends to both itself. Entries with the
 * same index in the two vectors therefore belong to the same event. A recorder is handed to the
 * scanner state as its builder, the production runs, and Joined is read afterwards. Nothing clears
 * the vectors, so each run that is to be compared needs a recorder of its own.
 */
#pragma once

// A builder that writes down every event it receives, for tests that compare a scan's events with
// the ones the grammar promises: the event's name, the position it was given and the last match at
// that moment, as one line "Name@position production:start-end". The top scope at each event is kept
// beside it, for the tests that care which construct a name or reference was reported in.

#include <cstdint>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace scannertest
{
// An On callback is written down under its own name without the "On", and expected strings in the
// tests hold these names, so changing one here changes what those strings must say. The On
// overrides do not call the base class, so whatever the base does for such an event is left out
// while a recorder is the builder. A callback added to the base needs an override here too, or its
// events will not appear in the lines.
class EventRecorder : public QoXMLScannerXMLBuilder
{
public:
    // The position arrives by pointer, but Record only reads through it, so this handler and the
    // ones like it leave the scanner's place as they found it.
    void OnName(QoXMLScannerState* s, uint64_t* p) override { Record("Name", s, p); }
    void OnNmtoken(QoXMLScannerState* s, uint64_t* p) override { Record("Nmtoken", s, p); }
    void OnPITarget(QoXMLScannerState* s, uint64_t* p) override { Record("PITarget", s, p); }
    void OnXMLDeclStart(QoXMLScannerState* s, uint64_t* p) override { Record("XMLDeclStart", s, p); }
    void OnTextDeclStart(QoXMLScannerState* s, uint64_t* p) override { Record("TextDeclStart", s, p); }
    void OnDoctypeStart(QoXMLScannerState* s, uint64_t* p) override { Record("DoctypeStart", s, p); }
    void OnPullDoctypeStart(QoXMLScannerState* s, uint64_t* p) override { Record("PullDoctypeStart", s, p); }
    void OnPullInternalSubset(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("PullInternalSubset", s, p);
    }
    void OnPIStart(QoXMLScannerState* s, uint64_t* p) override { Record("PIStart", s, p); }
    void OnCommentStart(QoXMLScannerState* s, uint64_t* p) override { Record("CommentStart", s, p); }
    // A run of character data and the character data as a whole are separate callbacks with
    // separate names, CharDataRun here and CharData further down, so a comparison can tell which
    // of them was reported.
    void OnCharDataRun(QoXMLScannerState* s, uint64_t* p) override { Record("CharDataRun", s, p); }
    void OnStartTagStart(QoXMLScannerState* s, uint64_t* p) override { Record("StartTagStart", s, p); }
    void OnReferenceStart(QoXMLScannerState* s, uint64_t* p) override { Record("ReferenceStart", s, p); }
    void OnCDataStart(QoXMLScannerState* s, uint64_t* p) override { Record("CDataStart", s, p); }
    void OnAttributeStart(QoXMLScannerState* s, uint64_t* p) override { Record("AttributeStart", s, p); }
    void OnAttValueStart(QoXMLScannerState* s, uint64_t* p) override { Record("AttValueStart", s, p); }
    void OnElementDeclStart(QoXMLScannerState* s, uint64_t* p) override { Record("ElementDeclStart", s, p); }
    void OnContentSpecStart(QoXMLScannerState* s, uint64_t* p) override { Record("ContentSpecStart", s, p); }
    void OnAttlistDeclStart(QoXMLScannerState* s, uint64_t* p) override { Record("AttlistDeclStart", s, p); }
    void OnAttDefStart(QoXMLScannerState* s, uint64_t* p) override { Record("AttDefStart", s, p); }
    void OnEnumerationStart(QoXMLScannerState* s, uint64_t* p) override { Record("EnumerationStart", s, p); }
    void OnNotationTypeStart(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("NotationTypeStart", s, p);
    }
    void OnTokenizedTypePrefix(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("TokenizedTypePrefix", s, p);
    }
    void OnDefaultDecl(QoXMLScannerState* s, uint64_t* p) override { Record("DefaultDecl", s, p); }
    void OnGEDecl(QoXMLScannerState* s, uint64_t* p) override { Record("GEDecl", s, p); }
    void OnPEDeclStart(QoXMLScannerState* s, uint64_t* p) override { Record("PEDeclStart", s, p); }
    void OnNotationDeclStart(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("NotationDeclStart", s, p);
    }
    void OnExternalIDStart(QoXMLScannerState* s, uint64_t* p) override { Record("ExternalIDStart", s, p); }
    void OnEntityDeclStart(QoXMLScannerState* s, uint64_t* p) override { Record("EntityDeclStart", s, p); }
    void OnIncludeSectStart(QoXMLScannerState* s, uint64_t* p) override { Record("IncludeSectStart", s, p); }
    void OnIgnoreSectStart(QoXMLScannerState* s, uint64_t* p) override { Record("IgnoreSectStart", s, p); }
    // The events with Pull in their name keep that prefix in the line. PullContent or
    // PullDoctypeStart can thus not be mistaken for an event of the similar name without it, such
    // as DoctypeStart.
    void OnPullContent(QoXMLScannerState* s, uint64_t* p) override { Record("PullContent", s, p); }
    void OnEndTagStart(QoXMLScannerState* s, uint64_t* p) override { Record("EndTagStart", s, p); }
    void OnJSONObjectStart(QoXMLScannerState* s, uint64_t* p) override { Record("JSONObjectStart", s, p); }
    void OnJSONArrayStart(QoXMLScannerState* s, uint64_t* p) override { Record("JSONArrayStart", s, p); }
    void OnXMLDeclEnd(QoXMLScannerState* s, uint64_t* p) override { Record("XMLDeclEnd", s, p); }
    void OnTextDeclEnd(QoXMLScannerState* s, uint64_t* p) override { Record("TextDeclEnd", s, p); }
    void OnVersionInfo(QoXMLScannerState* s, uint64_t* p) override { Record("VersionInfo", s, p); }
    void OnVersionNum(QoXMLScannerState* s, uint64_t* p) override { Record("VersionNum", s, p); }
    void OnEncodingDecl(QoXMLScannerState* s, uint64_t* p) override { Record("EncodingDecl", s, p); }
    void OnEncName(QoXMLScannerState* s, uint64_t* p) override { Record("EncName", s, p); }
    void OnStandalone(QoXMLScannerState* s, uint64_t* p) override { Record("Standalone", s, p); }
    void OnDoctypeEnd(QoXMLScannerState* s, uint64_t* p) override { Record("DoctypeEnd", s, p); }
    void OnPullDoctypeEnd(QoXMLScannerState* s, uint64_t* p) override { Record("PullDoctypeEnd", s, p); }
    void OnExternalID(QoXMLScannerState* s, uint64_t* p) override { Record("ExternalID", s, p); }
    void OnPubidLiteral(QoXMLScannerState* s, uint64_t* p) override { Record("PubidLiteral", s, p); }
    void OnSystemLiteral(QoXMLScannerState* s, uint64_t* p) override { Record("SystemLiteral", s, p); }
    void OnPublicID(QoXMLScannerState* s, uint64_t* p) override { Record("PublicID", s, p); }
    void OnPullPEReference(QoXMLScannerState* s, uint64_t* p) override { Record("PullPEReference", s, p); }
    void OnPIEnd(QoXMLScannerState* s, uint64_t* p) override { Record("PIEnd", s, p); }
    void OnPIData(QoXMLScannerState* s, uint64_t* p) override { Record("PIData", s, p); }
    void OnCommentEnd(QoXMLScannerState* s, uint64_t* p) override { Record("CommentEnd", s, p); }
    void OnCharData(QoXMLScannerState* s, uint64_t* p) override { Record("CharData", s, p); }
    void OnStartTagEnd(QoXMLScannerState* s, uint64_t* p) override { Record("StartTagEnd", s, p); }
    void OnEndTagEnd(QoXMLScannerState* s, uint64_t* p) override { Record("EndTagEnd", s, p); }
    void OnEmptyElementTagEnd(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("EmptyElementTagEnd", s, p);
    }
    void OnElementEnd(QoXMLScannerState* s, uint64_t* p) override { Record("ElementEnd", s, p); }
    void OnReference(QoXMLScannerState* s, uint64_t* p) override { Record("Reference", s, p); }
    void OnCharRef(QoXMLScannerState* s, uint64_t* p) override { Record("CharRef", s, p); }
    void OnEntityRef(QoXMLScannerState* s, uint64_t* p) override { Record("EntityRef", s, p); }
    void OnCDataEnd(QoXMLScannerState* s, uint64_t* p) override { Record("CDataEnd", s, p); }
    void OnCData(QoXMLScannerState* s, uint64_t* p) override { Record("CData", s, p); }
    void OnAttributeEnd(QoXMLScannerState* s, uint64_t* p) override { Record("AttributeEnd", s, p); }
    void OnAttValueEnd(QoXMLScannerState* s, uint64_t* p) override { Record("AttValueEnd", s, p); }
    void OnElementDeclEnd(QoXMLScannerState* s, uint64_t* p) override { Record("ElementDeclEnd", s, p); }
    void OnContentSpecEnd(QoXMLScannerState* s, uint64_t* p) override { Record("ContentSpecEnd", s, p); }
    void OnMixedEnd(QoXMLScannerState* s, uint64_t* p) override { Record("MixedEnd", s, p); }
    void OnCpEnd(QoXMLScannerState* s, uint64_t* p) override { Record("CpEnd", s, p); }
    void OnChildrenEnd(QoXMLScannerState* s, uint64_t* p) override { Record("ChildrenEnd", s, p); }
    void OnSeqEnd(QoXMLScannerState* s, uint64_t* p) override { Record("SeqEnd", s, p); }
    void OnChoiceEnd(QoXMLScannerState* s, uint64_t* p) override { Record("ChoiceEnd", s, p); }
    void OnAttlistDeclEnd(QoXMLScannerState* s, uint64_t* p) override { Record("AttlistDeclEnd", s, p); }
    void OnAttDefEnd(QoXMLScannerState* s, uint64_t* p) override { Record("AttDefEnd", s, p); }
    void OnStringType(QoXMLScannerState* s, uint64_t* p) override { Record("StringType", s, p); }
    void OnTokenizedType(QoXMLScannerState* s, uint64_t* p) override { Record("TokenizedType", s, p); }
    void OnEnumeratedTypeEnd(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("EnumeratedTypeEnd", s, p);
    }
    void OnEntityDeclEnd(QoXMLScannerState* s, uint64_t* p) override { Record("EntityDeclEnd", s, p); }
    void OnEntityValue(QoXMLScannerState* s, uint64_t* p) override { Record("EntityValue", s, p); }
    void OnNDataDecl(QoXMLScannerState* s, uint64_t* p) override { Record("NDataDecl", s, p); }
    void OnNotationDeclEnd(QoXMLScannerState* s, uint64_t* p) override { Record("NotationDeclEnd", s, p); }
    void OnPEReference(QoXMLScannerState* s, uint64_t* p) override { Record("PEReference", s, p); }
    void OnIgnoreSectEnd(QoXMLScannerState* s, uint64_t* p) override { Record("IgnoreSectEnd", s, p); }
    void OnIncludeSectEnd(QoXMLScannerState* s, uint64_t* p) override { Record("IncludeSectEnd", s, p); }
    void OnPullCharData(QoXMLScannerState* s, uint64_t* p) override { Record("PullCharData", s, p); }
    void OnXPathNCName(QoXMLScannerState* s, uint64_t* p) override { Record("XPathNCName", s, p); }
    void OnXPathDescendant(QoXMLScannerState* s, uint64_t* p) override { Record("XPathDescendant", s, p); }
    void OnXPathStepEnd(QoXMLScannerState* s, uint64_t* p) override { Record("XPathStepEnd", s, p); }
    void OnXPathAttribute(QoXMLScannerState* s, uint64_t* p) override { Record("XPathAttribute", s, p); }
    void OnXPathWildcard(QoXMLScannerState* s, uint64_t* p) override { Record("XPathWildcard", s, p); }
    void OnJSONObjectEnd(QoXMLScannerState* s, uint64_t* p) override { Record("JSONObjectEnd", s, p); }
    void OnJSONArrayEnd(QoXMLScannerState* s, uint64_t* p) override { Record("JSONArrayEnd", s, p); }
    void OnJSONArrayItems(QoXMLScannerState* s, uint64_t* p) override { Record("JSONArrayItems", s, p); }
    void OnJSONObjectMembers(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("JSONObjectMembers", s, p);
    }
    void OnJSONBoolean(QoXMLScannerState* s, uint64_t* p) override { Record("JSONBoolean", s, p); }
    void OnJSONNull(QoXMLScannerState* s, uint64_t* p) override { Record("JSONNull", s, p); }
    void OnJSONNumber(QoXMLScannerState* s, uint64_t* p) override { Record("JSONNumber", s, p); }
    void OnJSONString(QoXMLScannerState* s, uint64_t* p) override { Record("JSONString", s, p); }
    void OnJSONStringChars(QoXMLScannerState* s, uint64_t* p) override { Record("JSONStringChars", s, p); }
    void OnCpStart(QoXMLScannerState* s, uint64_t* p) override { Record("CpStart", s, p); }
    void OnXPathPathStart(QoXMLScannerState* s, uint64_t* p) override { Record("XPathPathStart", s, p); }
    void OnXPathFieldPathStart(QoXMLScannerState* s, uint64_t* p) override
    {
        Record("XPathFieldPathStart", s, p);
    }
    // Unlike the On callbacks, this one has work to do for the scan, so it is recorded and then
    // passed on to the base class.
    void SkipToMarkupBoundary(QoXMLScannerState* s, uint64_t* p) override
    {
        // Recording comes first, because the base call is given the same position pointer and may
        // move it. The line must show where the skip began.
        Record("SkipToMarkupBoundary", s, p);
        // Without this call the skip would be noted but not carried out, and a run with a recorder
        // could end at another position than a run without a builder, which the tests compare with
        // it.
        QoXMLScannerXMLBuilder::SkipToMarkupBoundary(s, p);
    }
    // This callback brings no position, and its state parameter is left unnamed because it is not
    // used. The line is therefore only the name, with "(more)" after it when moreFollows is set,
    // and has no "@position" or match.
    void OnFlushCharData(QoXMLScannerState*, bool moreFollows) override
    {
        events.push_back(moreFollows ? "FlushCharData(more)" : "FlushCharData");
        // An entry is added even though no scope is looked up, so that topScopes stays as long as
        // events. For a flush the empty string does not tell whether a scope was open.
        topScopes.push_back("");
    }

    // The events joined by "|", for comparing with one line of a table.
    std::string Joined() const
    {
        // Lines are joined in the order the events arrived, so an added, missing or moved event
        // changes the result. Events "Name@3 90:1-3" and "FlushCharData" give "Name@3
        // 90:1-3|FlushCharData". With no events the result is empty, which is also what a run
        // without a builder yields, as its recorder is never called.
        std::string all;
        // The bar goes before every line but the first, which is recognised by the result still
        // being empty. This works because no recorded line is itself empty.
        for (const std::string& e : events)
            all += (all.empty() ? "" : "|") + e;
        return all;
    }

    // Public, so that a test can look at single lines by index beside topScopes instead of taking
    // the joined text.
    std::vector<std::string> events;
    // The top scope at each event as "first production@position", empty with no scope open.
    std::vector<std::string> topScopes;

private:
    // Turns one event into text. The name "Name" at position 3, with a last match of production 90
    // from 1 to 3, gives "Name@3 90:1-3". Both pointers are followed without a check and must not
    // be null. The position is unsigned, so one that has stepped back below 0 is written as
    // 18446744073709551615 and not as -1.
    void Record(const char* name, QoXMLScannerState* state, uint64_t* position)
    {
        // The numbers are copied into the text at once, because the state goes on changing as the
        // scan proceeds and a reference kept for later would show a later match.
        const QoXMLScannerMatch& m = state->lastMatch;
        events.push_back(std::string(name) + "@" + std::to_string(*position) + " " +
                         std::to_string(m.production) + ":" + std::to_string(m.start) + "-" +
                         std::to_string(m.end));
        // Top is asked for only when a scope is open; otherwise an empty string takes its place,
        // which keeps the two vectors in step. A top scope whose first production is 69 and whose
        // position is 0 gives "69@0". Further productions of the scope are not written.
        if (state->scopes.IsEmpty())
            topScopes.push_back("");
        else
            topScopes.push_back(std::to_string(state->scopes.Top().productions[0]) + "@" +
                                std::to_string(state->scopes.Top().position));
    }
};
} // namespace scannertest
