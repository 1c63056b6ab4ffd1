#include "gui/textview/lexers/QoUMLLexers.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/textview/LexerCatalogue.h"
#include "tests/gui/textview/MemoryLexerTarget.h"
#include "tests/support/Utf8.h"

// Named apart from the other lexer tests, which share a unity batch with these.
namespace uml_lexers_test
{
struct StyleCase
{
    const char16_t* text;
    const char* styles; // one digit per unit, A for 10 ... P for 25; spaces ignored
};

std::string Styled(int lexer, const std::u16string& text, const QoLexerKeywords& keywords)
{
    MemoryLexerTarget target(text);
    const LexerCatalogue::Entry* entry = LexerCatalogue::Instance().Find(lexer);
    if (entry == nullptr || entry->colourise == nullptr)
        return "no colouriser";
    const QoLexedRange range = entry->colourise(target, 0, target.GetLength(), 0, keywords);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, target.GetLength());
    return target.StyleString();
}

TEST(QoUMLLexersTest, FeatureStylesPerUnit)
{
    const QoLexerKeywords keywords{u"public private", u"in out inout"};
    const StyleCase cases[] = {
        {u"public op(in p:T):R", "222222 0 33 8 AA 0 B 4 4 8 4 4"},
        // Only the first visibility word counts; a direction word counts once per parameter.
        {u"private public f(in in, out x)", "2222222 0 333333 0 3 8 AA 0 BB 8 0 AAA 0 B 8"},
        // A space right after ":" ends the type: the next word is a name again.
        {u"x: T", "3 4 4 3"},
        {u"f(a: b)", "3 8 B 4 4 B 8"},
        {u"\u00ABcreate\u00BB make()", "11111111 0 3333 8 8"},
        {u"<<create>> x", "1111111111 0 3"},
        // After a name and a space "<<" is no stereotype but the template signature.
        {u"x <<y", "3 0 FFF"},
        {u"items:Item[0..*]", "33333 4 4444 555555"},
        {u"/total:Int", "9 33333 4 444"},
        {u"n:Int=5", "3 4 444 66"},
        // Quotes hide brackets and separators; a property string follows a value.
        {u"s:String=\"a)b\"#{readOnly}", "3 4 444444 6 66666 CCCCCCCCCCC"},
        {u"f(a=g(1,2), b)", "3 8 B 6 666666 8 0 B 8"},
        {u"x {id}", "3 0 3333"},
        {u"x\u00A0{id}", "3 CCCCC"},
        // A template signature after the name; the binding of a type.
        {u"List<T>", "3333 F F D"},
        {u"C<T>{x}", "3 F F D III"},
        {u"x:Map<K->V>", "3 4 444 M O NN P M"},
        // The ")" that ends the last parameter's type closes the list: a name after it is a name.
        {u"f(a:T) y", "3 8 B 4 4 8 0 3"},
    };
    for (const StyleCase& c : cases)
        EXPECT_EQ(Styled(QoUMLLexerId, c.text, keywords), ExpectedStyles(c.styles)) << Utf8(c.text);
}

TEST(QoUMLLexersTest, TemplateSignatureStylesPerUnit)
{
    const StyleCase cases[] = {
        {u"T:Int=0,U>{a}x", "F 0 GGG 0 J 0 F D III H"},
        // Brackets nest in a default: the comma inside them does not start a parameter.
        {u"T=f(a,b),U", "F 0 JJJJJJ 0 F"},
        {u"<T>x<A>", "F F D H M O M"},
    };
    for (const StyleCase& c : cases)
        EXPECT_EQ(Styled(QoUMLTemplateSignatureLexerId, c.text, {}), ExpectedStyles(c.styles))
            << Utf8(c.text);
}

TEST(QoUMLLexersTest, BindingListStylesPerUnit)
{
    const StyleCase cases[] = {
        {u"<T->Int>", "M O NN PPP M"},
        {u"x:<A,B>", "3 M M O M O M"},
        {u"<A<B>,C>", "M O M O M M O M"},
        {u"a:b,c", "3 M L M L"},
    };
    for (const StyleCase& c : cases)
        EXPECT_EQ(Styled(QoUMLBindingListLexerId, c.text, {}), ExpectedStyles(c.styles)) << Utf8(c.text);
}

// The lexers keep nothing between calls and ignore the style before the start: a second pass over
// a range inside the text colours it as the first did from the range's own start.
TEST(QoUMLLexersTest, RangeIsColouredFromItsFirstUnit)
{
    const QoLexerKeywords keywords{u"public", u"in"};
    MemoryLexerTarget target(u"xx public f(in a)");
    QoUMLLexers::ColouriseFeature(target, 3, target.GetLength() - 3, 17, keywords);
    EXPECT_EQ(target.StyleString(), ExpectedStyles("000 222222 0 3 8 AA 0 B 8"));
}
} // namespace uml_lexers_test
