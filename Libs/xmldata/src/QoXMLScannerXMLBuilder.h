#pragma once

// QoXMLScannerXMLBuilder: what every grammar production reports to. The scanner keeps no tree of its
// own; a builder decides what a match means (data-tree nodes, SAX2 calls, JSON trees, lazily scanned
// nodes, identity-constraint paths). Every operation does nothing here, so a builder overrides only
// the events it wants, and a builder that overrides nothing leaves a scan as it would be without one.
//
// Every event gets the scanner state and a pointer to the calling production's position, which is on
// the last character consumed. For an end event the state's last-match record spans the construct
// (the production named in brackets below); for a start event it still holds the match before it.
// Events fire while alternatives are still being tried and are never withdrawn: a builder may see a
// start event followed by another start event at the same place, and relies on the scan as a whole
// succeeding. Only SkipToMarkupBoundary may move the position. A builder ends a scan by throwing a
// QoXMLScannerError.
//
// The order of the virtual operations is fixed: productions and builders of every kind depend on it.

#include <cstdint>

#include "Libs/xmldata/src/QoFrameBufferImpl.h"

class QoXMLScannerState;

class QoXMLScannerXMLBuilder
{
public:
    virtual ~QoXMLScannerXMLBuilder() = default;

    // A Name (90): element and attribute names, reference targets, declared names, and the names of
    // end tags through OnEndTagName unless a builder takes those itself.
    virtual void OnName(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A name token (22) of an enumeration or of Nmtokens.
    virtual void OnNmtoken(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The target (7) of a processing instruction; follows OnPIStart.
    virtual void OnPITarget(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The 'x' of "<?xml" opening an XML declaration.
    virtual void OnXMLDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The 'x' of "<?xml" opening a text declaration (external entity or subset).
    virtual void OnTextDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The 'D' of "<!DOCTYPE".
    virtual void OnDoctypeStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The 'D' of a document type declaration scanned by a pull production.
    virtual void OnPullDoctypeStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // Pull scanning of an internal subset: the '%' opening a parameter-entity reference between
    // declarations (its end is OnPullPEReference).
    virtual void OnPullInternalSubset(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "<?" and a target (7); raised before OnPITarget.
    virtual void OnPIStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The second character of "<!--".
    virtual void OnCommentStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A run of character data: inside CharData before its record is written, and again by the caller
    // once CharData returned (39).
    virtual void OnCharDataRun(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // '<' and the name (90) of a start tag; OnName for that name follows.
    virtual void OnStartTagStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // '&' (or '%' in an entity value) opening a reference.
    virtual void OnReferenceStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The '[' of "<![" opening a CDATA section.
    virtual void OnCDataStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An attribute name (90) in a tag; OnName for that name follows.
    virtual void OnAttributeStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The opening quote of an attribute value.
    virtual void OnAttValueStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "<!EL" of an element-type declaration.
    virtual void OnElementDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The first character of a content specification: 'E', 'A' or '('.
    virtual void OnContentSpecStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "<!A" of an attribute-list declaration.
    virtual void OnAttlistDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An attribute definition begins after its white space; also before the '>' that ends the list.
    virtual void OnAttDefStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The '(' of an enumerated attribute type.
    virtual void OnEnumerationStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "NO" of a NOTATION attribute type.
    virtual void OnNotationTypeStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // Inside an attribute type: after the separator that follows it (83), and inside the keywords that
    // have a longer sibling, after "ENT", "IDR" and "NMT".
    virtual void OnTokenizedTypePrefix(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The first character of a default declaration ('#' or the quote of a literal default), and again
    // at the quote of the value after "#FIXED".
    virtual void OnDefaultDecl(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The name (90) of a general entity declaration; OnName for it follows.
    virtual void OnGEDecl(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The '%' of a parameter-entity declaration.
    virtual void OnPEDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "<!N" of a notation declaration.
    virtual void OnNotationDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The 'S' of SYSTEM or the 'P' of PUBLIC opening an external ID.
    virtual void OnExternalIDStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "<!EN" of an entity declaration.
    virtual void OnEntityDeclStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "IN" of INCLUDE in a conditional section.
    virtual void OnIncludeSectStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "IG" of IGNORE, or a parameter-entity reference in the keyword's place (before its OnName).
    virtual void OnIgnoreSectStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // Pull scanning: '<' and the name (90) of an element, in place of OnStartTagStart.
    virtual void OnPullContent(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "</" of an end tag.
    virtual void OnEndTagStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The name (90) of an end tag, between OnEndTagStart and OnEndTagEnd; a builder that takes it as
    // any other name keeps this OnName.
    virtual void OnEndTagName(QoXMLScannerState* state, uint64_t* position) { OnName(state, position); }
    // JSON '{'.
    virtual void OnJSONObjectStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // JSON '['.
    virtual void OnJSONArrayStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "?>" of an XML declaration (12).
    virtual void OnXMLDeclEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "?>" of a text declaration (15).
    virtual void OnTextDeclEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The closing quote of the version pseudo-attribute (48).
    virtual void OnVersionInfo(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A version number (13).
    virtual void OnVersionNum(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The closing quote of the encoding pseudo-attribute (21).
    virtual void OnEncodingDecl(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An encoding name (68).
    virtual void OnEncName(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The closing quote of the standalone pseudo-attribute (51).
    virtual void OnStandalone(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The '>' closing a document type declaration (38).
    virtual void OnDoctypeEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A pull-scanned document type declaration is complete (107).
    virtual void OnPullDoctypeEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An external ID is complete (78).
    virtual void OnExternalID(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The closing quote of a public-ID literal (66).
    virtual void OnPubidLiteral(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The closing quote of a system literal (30).
    virtual void OnSystemLiteral(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The public literal of a notation's PUBLIC form is complete (96).
    virtual void OnPublicID(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The ';' of a parameter-entity reference in a pull-scanned internal subset (102).
    virtual void OnPullPEReference(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "?>" of a processing instruction (35).
    virtual void OnPIEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The data of a processing instruction (35, spanning the data only).
    virtual void OnPIData(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "-->" of a comment (47, spanning the whole comment).
    virtual void OnCommentEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A character-data token is complete (39).
    virtual void OnCharData(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The '>' of a start tag (69).
    virtual void OnStartTagEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The '>' of an end tag (94).
    virtual void OnEndTagEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "/>" of an empty-element tag (37).
    virtual void OnEmptyElementTagEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An element is complete (92).
    virtual void OnElementEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A character or entity reference is complete (20).
    virtual void OnReference(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A character reference is complete (42).
    virtual void OnCharRef(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The ';' of an entity reference (79).
    virtual void OnEntityRef(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "]]>" of a CDATA section (50).
    virtual void OnCDataEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The text of a CDATA section (27).
    virtual void OnCData(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An attribute, name '=' value, is complete (75).
    virtual void OnAttributeEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The closing quote of an attribute value or literal default (71, quotes included).
    virtual void OnAttValueEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An element-type declaration is complete (9).
    virtual void OnElementDeclEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A content specification is complete (77).
    virtual void OnContentSpecEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A mixed content model is complete (45).
    virtual void OnMixedEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A content particle is complete (55).
    virtual void OnCpEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A children content model is complete, with its occurrence indicator (2).
    virtual void OnChildrenEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A sequence group is complete (24).
    virtual void OnSeqEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A choice group is complete (14).
    virtual void OnChoiceEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An attribute-list declaration is complete (34).
    virtual void OnAttlistDeclEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An attribute definition is complete (56).
    virtual void OnAttDefEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // CDATA as attribute type (29).
    virtual void OnStringType(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A tokenized attribute type keyword is complete (18).
    virtual void OnTokenizedType(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The ')' closing an enumeration or a NOTATION type (52).
    virtual void OnEnumeratedTypeEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An entity declaration is complete (5, or the general or parameter form: 60, 1).
    virtual void OnEntityDeclEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The closing quote of an entity value (86).
    virtual void OnEntityValue(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // NDATA and the notation name (46).
    virtual void OnNDataDecl(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A notation declaration is complete (36).
    virtual void OnNotationDeclEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A parameter-entity reference '%Name;' is complete (61).
    virtual void OnPEReference(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "]]>" of an ignored conditional section (80).
    virtual void OnIgnoreSectEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // "]]>" of an included conditional section (40).
    virtual void OnIncludeSectEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // Pull scanning: a run of character data and references is complete (98).
    virtual void OnPullCharData(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // An NCName (49) of an identity-constraint path.
    virtual void OnXPathNCName(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The ".//" prefix of a path (3).
    virtual void OnXPathDescendant(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A step of a path (name test, wildcard or attribute) is complete (8).
    virtual void OnXPathStepEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // The '@' of a field's attribute step (65).
    virtual void OnXPathAttribute(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A wildcard name test (84).
    virtual void OnXPathWildcard(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // JSON '}' (120).
    virtual void OnJSONObjectEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // JSON ']' (112).
    virtual void OnJSONArrayEnd(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // JSON '[' and the white space after it (121): the items begin. Raised again, with a longer
    // record, when white space follows the bracket.
    virtual void OnJSONArrayItems(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // JSON '{' and the white space after it (117): the members begin; raised again as above.
    virtual void OnJSONObjectMembers(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // JSON true or false (130).
    virtual void OnJSONBoolean(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // JSON null (109).
    virtual void OnJSONNull(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A JSON number (122).
    virtual void OnJSONNumber(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A JSON string read up to its closing quote; the record (126) spans the characters between the
    // quotes (end before start for an empty string).
    virtual void OnJSONString(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // Characters between the quotes of a JSON string (132): raised after each escape sequence, the
    // record running from the character after the backslash to the end of the escape.
    virtual void OnJSONStringChars(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // On entry to a content particle, before anything is matched.
    virtual void OnCpStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // On entry to a selector path, before anything is matched.
    virtual void OnXPathPathStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // On entry to a field path, before anything is matched.
    virtual void OnXPathFieldPathStart(QoXMLScannerState* /*state*/, uint64_t* /*position*/) {}
    // A declaration that took in a parameter-entity reference failed: moves the position to the next
    // '<' or '>' outside a quoted stretch, or to the end of the input. Called whatever the events flag.
    virtual void SkipToMarkupBoundary(QoXMLScannerState* state, uint64_t* position);
    // Pending character data becomes a node: moreFollows is true when a node of another kind is about
    // to be made, false at the end of a successful run or of an element.
    virtual void OnFlushCharData(QoXMLScannerState* /*state*/, bool /*moreFollows*/) {}

    // What the default SkipToMarkupBoundary does, over a buffer (null reads as the end of the input):
    // a scan without a builder skips the same way.
    static void SkipToMarkupBoundaryIn(QoFrameBufferImpl<char16_t>* buffer, uint64_t* position);

protected:
    // Never made by itself: builders derive from it.
    QoXMLScannerXMLBuilder() = default;
    QoXMLScannerXMLBuilder(const QoXMLScannerXMLBuilder&) = default;
    QoXMLScannerXMLBuilder& operator=(const QoXMLScannerXMLBuilder&) = default;
};
