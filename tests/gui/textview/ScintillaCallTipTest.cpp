/*
 * Drives function signature tips the way typing in an XQuery view does, with a real component in a
 * test window. A helper view joins the pieces: inserted text is coloured by the lexer, the end of
 * that pass tells the tip to look at the caret, and a simulated click steps through the signatures
 * on offer. The caret therefore has to be in place before the colouring runs. Other tests load the
 * signature table without a view and check its rows, its overlap with the lexer's function words,
 * and its parameter types against a Python implementation of XPath 2.
 */
#include "gui/textview/ScintillaCallTip.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/stc/stc.h>

#include "gui/textview/QoDocumentLists.h"
#include "gui/textview/ScintillaKeywordLists.h"
#include "gui/textview/lexers/QoXMLContainerLexer.h"
#include "gui/textview/lexers/QoXQueryLexer.h"
#include "tests/gui/textview/ScintillaTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/Utf8.h"

namespace
{
std::string TipWords(std::u16string_view words)
{
    return std::string(words.begin(), words.end());
}

// An XQuery view as the text view sets one up: the XQuery lexer in the component, a call tip made
// for the configuration, the whole text coloured, and the tip attached last. Every styling pass and
// every click on the tip reach the tip held at that time.
class XQueryTipView
{
public:
    XQueryTipView()
    {
        // One binding outlasts each later change of tip because it captures the view, not the tip.
        // It does not test for null, so Configure has to run before the first click.
        window.Control()->Bind(wxEVT_STC_CALLTIP_CLICK,
                               [this](wxStyledTextEvent&) { tip->OnTipClicked(false); });
    }

    void Configure(bool xquery, const std::u16string& text = u"")
    {
        tip = xquery ? std::make_unique<ScintillaCallTipXQuery>() : std::make_unique<ScintillaCallTip>();
        lexer = std::make_unique<QoXMLContainerLexer>(window.accessor, QoXQueryLexerId, &lists);
        // List 0 holds the language's words and list 1 the functions. The tip depends on list 1,
        // since a name that is not styled as a function gets no tip.
        lexer->SetKeywords(0, TipWords(XQueryKeywords));
        lexer->SetKeywords(1, TipWords(XQueryFunctions));
        lexer->onPassEnded = [this](long long, long long) { tip->OnStyled(); };
        window.accessor.SetText(text.c_str());
        window.accessor.GotoPos(static_cast<Sci_Position>(text.size()));
        // The first colouring reaches the tip before it has its accessor.
        window.accessor.Colourise(0, -1);
        tip->Attach(&window.accessor);
    }

    // Types at the caret; the component's styling follows as it does before the next paint.
    void Type(std::u16string_view text)
    {
        // Read before the insertion, so the new caret position is the old one plus the typed
        // length in UTF-16 units. The caret moves before the colouring because the tip judges the
        // text at the caret when the pass ends.
        const Sci_Position caret = window.accessor.GetCurrentPos();
        window.accessor.InsertText(caret, QoString(text.data(), static_cast<long long>(text.size())));
        window.accessor.GotoPos(caret + static_cast<Sci_Position>(text.size()));
        window.accessor.Colourise(0, -1);
    }
    // The recolouring matters here even though no text changed: the end of the pass is what makes
    // the tip look at the new caret position.
    void MoveCaret(Sci_Position pos)
    {
        window.accessor.GotoPos(pos);
        window.accessor.Colourise(0, -1);
    }
    void ClickTip()
    {
        wxStyledTextEvent click(wxEVT_STC_CALLTIP_CLICK, window.Control()->GetId());
        click.SetEventObject(window.Control());
        window.Control()->GetEventHandler()->ProcessEvent(click);
    }
    bool TipShown() { return window.Control()->CallTipActive(); }
    std::u16string Shown() { return TipShown() ? std::u16string(tip->FormatTip().View()) : u"(none)"; }

    // Members are destroyed in reverse order: tip and lexer go first, while the lists and the
    // window's accessor they were given still exist.
    ScintillaTestWindow window;
    QoDocumentLists lists;
    std::unique_ptr<QoXMLContainerLexer> lexer;
    std::unique_ptr<ScintillaCallTip> tip;
};

// Picks the nth row, counted from 0, among the rows that share a name. With nth 1 for base-uri the
// first pass skips a row and lowers nth to 0, and the second returns. An unknown name or too large
// an nth gives "(missing)", which fails the comparison with a readable text.
std::u16string TipSignatureOf(const ScintillaCallTip& tip, std::u16string_view name, size_t nth = 0)
{
    auto [first, last] =
        tip.GetTable().equal_range(QoString(name.data(), static_cast<long long>(name.size())));
    for (; first != last; ++first, --nth)
        if (nth == 0)
            return std::u16string(first->second.View());
    return u"(missing)";
}

TEST(ScintillaCallTipTest, CountAfterABlankShowsItsSignature)
{
    XQueryTipView view;
    view.Configure(true, u"let $x := ");
    view.Type(u"count (");
    ASSERT_TRUE(view.TipShown());
    EXPECT_EQ(u"count($arg as item()*) as xs:integer", view.Shown());
}

TEST(ScintillaCallTipTest, SeveralSignaturesShowACounterAndClicksCycleThem)
{
    XQueryTipView view;
    view.Configure(true, u"1 + ");
    view.Type(u"substring(");
    const std::u16string first =
        u"substring($sourceString as xs:string?, $startingLoc as xs:double) as xs:string";
    const std::u16string second = u"substring($sourceString as xs:string?, $startingLoc as xs:double, "
                                  u"$length as xs:double) as xs:string";
    // Scintilla draws the leading unit 2 as a down arrow. The counter starts at 1, while GetIndex
    // below starts at 0.
    EXPECT_EQ(std::u16string(u"\x02 [1 of 2]  ") + first, view.Shown());
    view.ClickTip();
    EXPECT_EQ(std::u16string(u"\x02 [2 of 2]  ") + second, view.Shown());
    view.ClickTip();
    EXPECT_EQ(std::u16string(u"\x02 [1 of 2]  ") + first, view.Shown());
    // Backwards from the first wraps to the last.
    view.tip->OnTipClicked(true);
    EXPECT_EQ(1, view.tip->GetIndex());
}

TEST(ScintillaCallTipTest, WhereTheTipShowsAndWhereItDoesNot)
{
    struct Case
    {
        const char* what;
        std::u16string before;
        std::u16string typed;
        std::u16string shown;
    };
    // In "abs(" the parenthesis is at position 3, in "ab(" at 2. In "$count(" the letters are a
    // function word, yet the dollar sign makes it a variable.
    const Case cases[] = {
        {"the walk reaches the text's start", u"", u"abs(", u"abs($arg as numeric?) as numeric?"},
        {"a parenthesis as the third character", u"", u"ab(", u"(none)"},
        {"a name the lexer does not style as a function", u"1 + ", u"foo(", u"(none)"},
        {"a variable before the parenthesis", u"1 + ", u"$count(", u"(none)"},
    };
    for (const Case& c : cases)
    {
        XQueryTipView view;
        view.Configure(true, c.before);
        view.Type(c.typed);
        EXPECT_EQ(c.shown, view.Shown()) << c.what;
    }
}

TEST(ScintillaCallTipTest, MovingAwayCancelsAndAnUnknownNameLeavesTheTipStanding)
{
    XQueryTipView view;
    view.Configure(true, u"1 + ");
    view.Type(u"count(");
    ASSERT_TRUE(view.TipShown());
    view.MoveCaret(2);
    EXPECT_FALSE(view.TipShown());

    // hours-from-time is a function word of the lexer that the table lacks.
    view.MoveCaret(view.window.accessor.GetTextLength());
    EXPECT_TRUE(view.TipShown());
    // The text now ends in "count(hours-from-time(". The inner name is styled as a function but
    // finds no row, so the offer is emptied while the tip window opened for count stays.
    view.Type(u"hours-from-time(");
    EXPECT_TRUE(view.TipShown());
    EXPECT_TRUE(view.tip->GetOffered().empty());
    // With nothing on offer a click closes the tip instead of reading an empty list.
    view.ClickTip();
    EXPECT_FALSE(view.TipShown());
}

TEST(ScintillaCallTipTest, PlainTipShowsNothingAndEachConfigurationLoadsAFreshTable)
{
    XQueryTipView view;
    view.Configure(false, u"1 + ");
    view.Type(u"count(");
    view.ClickTip();
    EXPECT_FALSE(view.TipShown());
    EXPECT_TRUE(view.tip->GetTable().empty());
    EXPECT_EQ(&view.window.accessor, view.tip->GetAccessor());

    for (int configuration = 0; configuration < 2; ++configuration)
    {
        view.Configure(true);
        // 148 counts signatures, not names; rows added to an earlier table instead of a fresh one
        // would give 296 the second time.
        EXPECT_EQ(148u, view.tip->GetTable().size());
    }
    // Styling before Attach does nothing: a tip without accessor leaves its state alone.
    ScintillaCallTipXQuery detached;
    // The table is filled first, so the empty offer comes from the missing accessor and not from
    // missing rows.
    detached.LoadSignatures();
    detached.OnStyled();
    detached.OnTipClicked(false);
    EXPECT_TRUE(detached.GetOffered().empty());
}

TEST(ScintillaCallTipTest, TableRowsAndTheirOrder)
{
    ScintillaCallTipXQuery tip;
    tip.LoadSignatures();
    const ScintillaCallTip::SignatureTable& table = tip.GetTable();
    std::set<std::u16string> names;
    for (const auto& [name, signature] : table)
        names.insert(std::u16string(name.View()));
    EXPECT_EQ(109u, names.size());
    // By unsigned units: the capital Q before every lower-case name.
    EXPECT_EQ(u"QName", std::u16string(table.begin()->first.View()));

    EXPECT_EQ(u"concat($arg1 as xdt:anyAtomicType?, $arg2 as xdt:anyAtomicType?, ...) as xs:string",
              TipSignatureOf(tip, u"concat"));
    EXPECT_EQ(u"base-uri($arg as node()?) as xs:anyURI?", TipSignatureOf(tip, u"base-uri", 0));
    EXPECT_EQ(u"base-uri() as xs:anyURI?", TipSignatureOf(tip, u"base-uri", 1));
    EXPECT_EQ(u"error() as none", TipSignatureOf(tip, u"error", 0));
    EXPECT_EQ(u"error($error as xs:QName?, $description as xs:string, $error-object as item()*) as none",
              TipSignatureOf(tip, u"error", 3));
    EXPECT_EQ(u"(arg as xs:string) as xs:item*", TipSignatureOf(tip, u"db2-fn:sqlquery"));
    EXPECT_EQ(u"local-name-from-QName($arg as xs:QName?) as xs:NCNAME?",
              TipSignatureOf(tip, u"local-name-from-QName"));
    EXPECT_EQ(
        u"deep-equal($parameter1 as item()*, $parameter2 as item()*, $collation as string) as xs:boolean",
        TipSignatureOf(tip, u"deep-equal", 1));
    // This row holds no-break spaces around "as". The Python script below turns them into blanks
    // before it splits signatures.
    EXPECT_EQ(u"static-base-uri()\u00A0as\u00A0xs:anyURI?", TipSignatureOf(tip, u"static-base-uri"));

    // The function words of the lexer that the table lacks, and the table's names it lacks.
    std::set<std::u16string> words;
    const std::u16string all = XQueryFunctions;
    for (size_t at = 0, blank; at < all.size(); at = blank + 1)
    {
        // At the last word find gives npos, which min cuts to the size; at then becomes size + 1
        // and the loop ends. Two blanks in a row would add an empty word, which would show up in
        // onlyWords.
        blank = std::min(all.find(u' ', at), all.size());
        words.insert(all.substr(at, blank - at));
    }
    std::vector<std::u16string> onlyWords, onlyTable;
    for (const std::u16string& w : words)
        if (!names.count(w))
            onlyWords.push_back(w);
    for (const std::u16string& n : names)
        if (!words.count(n))
            onlyTable.push_back(n);
    EXPECT_EQ((std::vector<std::u16string>{u"hours-from-dateTime", u"hours-from-duration", u"hours-from-time",
                                           u"year-from-dateTime"}),
              onlyWords);
    EXPECT_EQ((std::vector<std::u16string>{u"db2-fn:sqlquery", u"db2-fn:xmlcolumn"}), onlyTable);
}

// Every name's arities and parameter types against elementpath's XPath 2 functions (xdt: read as
// xs:). What differs is listed with its cause.
TEST(ScintillaCallTipTest, SignaturesAgreeWithAnXPath2Implementation)
{
    // The import is tried in a shell first, so that a missing package ends the test here and not
    // as an error of the script.
    if (!PythonPeer::Available() || std::system("/usr/bin/python3 -c 'import elementpath' 2>/dev/null") != 0)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-elementpath is not installed";
    }
    ScintillaCallTipXQuery tip;
    tip.LoadSignatures();
    // One line per signature: name and signature in hex, parted by a tab. Hex keeps U+00A0 intact
    // on the way to the script's units function.
    std::vector<std::string> input;
    for (const auto& [name, signature] : tip.GetTable())
        input.push_back(PythonPeer::HexUnits(name.View()) + "\t" + PythonPeer::HexUnits(signature.View()));
    // Groups the signatures by name and compares arities and types with the peer's.
    // parameter_types counts parenthesis depth, so the one in "node()?" does not end the list, and
    // takes "..." as a sign of open arity, not as a parameter. For concat that gives two types and
    // an open end; a peer range without an upper limit is cut at the table's largest arity. Types
    // that differ only in ?, * or + are reported as occurrence, a missing xs: as unprefixed. Lines
    // come out in table order, with the xdt count last.
    const char program[] = R"PY(
import re
from elementpath import XPath2Parser

table = {}
for line in lines:
    name, signature = (units(h) for h in line.split('\t', 1))
    table.setdefault(name, []).append(signature.replace('\u00a0', ' '))

symbols = XPath2Parser.symbol_table
xdt = 0
out = []


def parameter_types(signature):
    start = signature.index('(')
    depth = 0
    for end in range(start, len(signature)):
        depth += {'(': 1, ')': -1}.get(signature[end], 0)
        if depth == 0:
            break
    inner = signature[start + 1:end]
    if not inner.strip():
        return [], False
    variadic = False
    types = []
    for part in inner.split(', '):
        if part == '...':
            variadic = True
            continue
        types.append(part.split(' as ', 1)[1])
    return types, variadic


for name, signatures in table.items():
    token = symbols.get(name)
    if token is None or not hasattr(token, 'nargs'):
        out.append((name, 'not a function of the peer'))
        continue
    nargs = token.nargs
    low, high = (nargs, nargs) if isinstance(nargs, int) else nargs
    peer_types = list(token.sequence_types[:-1])
    arities = set()
    open_ended = False
    for signature in signatures:
        types, variadic = parameter_types(signature)
        if any(t.startswith('xdt:') for t in types) or ' as xdt:' in signature:
            xdt += 1
        types = [re.sub(r'^xdt:', 'xs:', t) for t in types]
        arities.add(len(types))
        open_ended = open_ended or variadic
        for i, t in enumerate(types):
            expected = peer_types[i] if i < len(peer_types) else None
            if expected is None or t == expected:
                continue
            if 'xs:' + t == expected:
                out.append((name, 'parameter %d unprefixed: %s' % (i + 1, t)))
            elif t.rstrip('?*+') == expected.rstrip('?*+'):
                out.append((name, 'parameter %d occurrence: %s, peer %s' % (i + 1, t, expected)))
            else:
                out.append((name, 'parameter %d type: %s, peer %s' % (i + 1, t, expected)))
    peer_arities = set(range(low, (high if high is not None else max(arities)) + 1))
    if open_ended != (high is None):
        out.append((name, 'variadic only on one side'))
    elif arities != peer_arities:
        out.append((name, 'arities %s, peer %s' % (sorted(arities), sorted(peer_arities))))

for name, cause in out:
    print('%s\t%s' % (name, cause))
print('xdt\t%d' % xdt)
)PY";
    const std::vector<std::string> differences = PythonPeer::Run(program, input);
    // The whole list is compared in the order printed, so a difference that disappears fails the
    // test like a new one. The xdt number counts signatures, each once however many such types it
    // has.
    const std::vector<std::string> expected = {
        // Both take a single argument in the peer too: there they double as the constructor functions.
        "QName\tarities [2], peer [1, 2]",
        "dateTime\tarities [2], peer [1, 2]",
        // A database's own functions.
        "db2-fn:sqlquery\tnot a function of the peer",
        "db2-fn:xmlcolumn\tnot a function of the peer",
        // The table's wording of the collation argument.
        "deep-equal\tparameter 3 unprefixed: string",
        // The one-argument error takes a QName that is not optional; the peer has one type list for
        // all arities.
        "error\tparameter 1 occurrence: xs:QName, peer xs:QName?",
        // Signatures that write xdt:anyAtomicType or xdt:dayTimeDuration.
        "xdt\t21",
    };
    EXPECT_EQ(expected, differences);
}
} // namespace
