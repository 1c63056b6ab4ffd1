/*
 * Matches a document type declaration from the 'D' on, with p kept on the last matched character
 * and decisions made on the one after it. One routine handles the frame of name, external ID,
 * subset and '>', while a form supplies the events, the production number and the subset reader.
 * The ordinary reader loops over subset items and hands markup declarations to the production
 * table, as the frame does with the external ID. A step that fails returns false at once, and the
 * start event may by then have been raised.
 */
#include "Libs/QoXMLScanner/generated/QoXMLScannerDoctypeSteps.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerStepSupport.h"

namespace QoXMLScannerSteps
{
namespace
{
constexpr int32_t MarkupDecl = 19;
constexpr int32_t DeclSep = 23;
constexpr int32_t Doctypedecl = 38;
constexpr int32_t PEReference = 61;
constexpr int32_t ExternalID = 78;
constexpr int32_t IntSubset = 82;

// Opened anew for each subset item, at that item's first character.
const int32_t scopeIntSubset[] = {IntSubset, 0};

const int32_t expectBlank[] = {5, End};                       // S
const int32_t expectName[] = {8, End};                        // Name
// The lists narrow as the declaration advances: S goes once white space is consumed, and "PUBLIC"
// and "SYSTEM" go once an external ID has been read.
const int32_t expectAfterName[] = {10, 37, 5, End};           // ">", "[", S
const int32_t expectAfterNameBlank[] = {10, 53, 54, 37, End}; // ">", "PUBLIC", "SYSTEM", "["
const int32_t expectEndOrSubset[] = {10, 37, End};            // ">", "["
const int32_t expectSubsetItem[] = {55, 0, 1, 56, 57, 58, 59, 3, 60, 5, End};
const int32_t expectSemicolon[] = {35, End};         // ";"
const int32_t expectGreaterOrBlank[] = {10, 5, End}; // ">", S
const int32_t expectGreater[] = {10, End};

bool SkipBlank(uint64_t& p, QoXMLScannerState* state)
{
    // Works on a copy, so p is unchanged when no white space follows.
    uint64_t q = p + 1;
    if (!QoXMLScanner_S(&q, state))
        return false;
    p = q;
    return true;
}

// A production of the DTD grammar at the character after p. While it is not built, the construct
// does not scan: the failure names that production.
bool RunDeclarationProduction(uint64_t& p, QoXMLScannerState* state, int32_t production, const char16_t* unit)
{
    const QoXMLScannerProductionFunction function = GetProductionFunction(production);
    if (function == nullptr)
        return Fail(state, p + 1, production, nullptr, unit, __LINE__);
    uint64_t q = p + 1;
    // A production that runs and does not match adds no further failure here, and p stays before
    // the construct.
    if (!function(&q, state))
        return false;
    p = q;
    return true;
}

// '%' Name ';' between declarations (p on the '%').
bool PEReferenceAfterPercent(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    // The record starts at the '%', so its position is saved before p moves on.
    const uint64_t percent = p;
    uint64_t q = p + 1;
    if (!QoXMLScanner_Name(&q, state))
        return Fail(state, p + 1, PEReference, expectName, unit, __LINE__);
    p = q;
    // p is on the last character of the name when the event is raised, before the ';' is checked.
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);
    if (state->CharAt(p + 1) != u';')
        return Fail(state, p + 1, PEReference, expectSemicolon, unit, __LINE__);
    ++p;
    Complete<&QoXMLScannerXMLBuilder::OnPEReference>(state, p, PEReference, percent);
    return true;
}

// The items of the internal subset after '[' up to the ']' (p ends before it). Inside a document
// type declaration an item that does not scan fails the declaration.
bool InternalSubset(uint64_t& p, QoXMLScannerState* state, const char16_t* unit)
{
    // Runs until a ']' or a failure. For [%a; ] with '[' at 10, the reference is recorded as (23,
    // 11, 13), the blank takes p to 14, and the ']' at 15 ends the loop with p still on 14.
    for (;;)
    {
        const uint64_t at = p + 1;
        const char16_t c = state->CharAt(at);
        // Tested before a scope is opened, so an empty subset or the end of the list leaves
        // nothing to cut back.
        if (c == u']')
            return true;
        const size_t depth = Open(state, at, scopeIntSubset);
        if (c == u'%')
        {
            p = at;
            if (!PEReferenceAfterPercent(p, state, unit))
                return false;
            // The reference is a whole separator between declarations; a record that still named
            // the reference would read as one taken inside the next declaration.
            state->SetLastMatch(DeclSep, at, p);
        }
        else if (c == u'<')
        {
            // A '<' commits to a markup declaration, with p still before it because the production
            // starts at p + 1.
            if (!RunDeclarationProduction(p, state, MarkupDecl, unit))
                return false;
        }
        else if (!SkipBlank(p, state))
        {
            // Reached when the character is neither ']', '%' nor '<' and no white space starts
            // there.
            return Fail(state, at, Doctypedecl, expectSubsetItem, unit, __LINE__);
        }
        // Cuts the stack back to its depth before this item, so scopes do not pile up over a long
        // subset. A failed item returns earlier and leaves its scope in place.
        state->scopes.Truncate(depth);
    }
}
} // namespace

// Supplies the form with the standard events, production 38 and the subset reader above.
bool DoctypeAfterD(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit)
{
    static const QoXMLScannerDoctypeForm ordinary{&QoXMLScannerXMLBuilder::OnDoctypeStart,
                                                  &QoXMLScannerXMLBuilder::OnDoctypeEnd, Doctypedecl,
                                                  InternalSubset};
    return DoctypeWithForm(p, state, lt, unit, ordinary);
}

bool DoctypeWithForm(uint64_t& p, QoXMLScannerState* state, uint64_t lt, const char16_t* unit,
                     const QoXMLScannerDoctypeForm& form)
{
    // Hides the constant of the same name, so the failures and the record written in this function
    // carry the form's production.
    const int32_t Doctypedecl = form.production;
    // The event is a member pointer known only at run time, so it is called directly here instead
    // of through QoXMLScannerRaise, which takes it as a template argument. The EventsOn test
    // therefore has to be made by hand.
    if (state->EventsOn())
        (state->builder->*form.start)(state, &p);
    if (!MatchLetters(p, state, u"OCTYPE", Doctypedecl, unit, __LINE__))
        return false;
    if (!SkipBlank(p, state))
        return Fail(state, p + 1, Doctypedecl, expectBlank, unit, __LINE__);
    uint64_t q = p + 1;
    if (!QoXMLScanner_Name(&q, state))
        return Fail(state, p + 1, Doctypedecl, expectName, unit, __LINE__);
    p = q;
    QoXMLScannerRaise<&QoXMLScannerXMLBuilder::OnName>(state, &p);

    // The name may be followed directly by '>' or '[', as in <!DOCTYPE a[, so white space is
    // demanded only before anything else.
    char16_t c = state->CharAt(p + 1);
    if (c != u'>' && c != u'[')
    {
        if (!SkipBlank(p, state))
            return Fail(state, p + 1, Doctypedecl, expectAfterName, unit, __LINE__);
        c = state->CharAt(p + 1);
        // One letter is enough to commit to an external ID; the production itself checks the rest
        // of the keyword.
        if (c == u'P' || c == u'S')
        {
            if (!RunDeclarationProduction(p, state, ExternalID, unit))
                return false;
            // c must be read again, because the test for '[' below relies on it being the
            // character after p.
            c = state->CharAt(p + 1);
            if (c != u'>' && c != u'[')
            {
                if (!SkipBlank(p, state))
                    return Fail(state, p + 1, Doctypedecl, expectAfterName, unit, __LINE__);
                c = state->CharAt(p + 1);
                if (c != u'>' && c != u'[')
                    return Fail(state, p + 1, Doctypedecl, expectEndOrSubset, unit, __LINE__);
            }
        }
        else if (c != u'>' && c != u'[')
        {
            return Fail(state, p + 1, Doctypedecl, expectAfterNameBlank, unit, __LINE__);
        }
    }
    // Here c is either '[' or '>', since other characters have failed above.
    if (c == u'[')
    {
        ++p;
        // The reader must stop before the ']', because the step after it advances over that
        // character without looking.
        if (!form.subset(p, state, unit))
            return false;
        ++p; // the ']'
        if (state->CharAt(p + 1) != u'>')
        {
            if (!SkipBlank(p, state))
                return Fail(state, p + 1, Doctypedecl, expectGreaterOrBlank, unit, __LINE__);
            if (state->CharAt(p + 1) != u'>')
                return Fail(state, p + 1, Doctypedecl, expectGreater, unit, __LINE__);
        }
    }
    // With or without a subset, the next character has been seen to be '>'.
    ++p;
    state->OfferFailure(p + 1, 0, nothingExpected, unit, __LINE__);
    // The record is set before the end event, so it already spans '<' to '>' when the builder is
    // called.
    state->SetLastMatch(Doctypedecl, lt, p);
    if (state->EventsOn())
        (state->builder->*form.end)(state, &p);
    return true;
}
} // namespace QoXMLScannerSteps
