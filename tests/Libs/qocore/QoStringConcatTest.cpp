/*
 * Checks that strings joined with '+' give the right text, whether the expression becomes a
 * QoString, is appended with += or is read as a character pointer. The work is delayed: a
 * QoStringConcat counts as evaluated only after its first use as a pointer, and a second read
 * returns that same pointer. The tests centre on what follows from this delay: the target may
 * itself be one of the parts, a longer expression may be built on a shorter one, and an empty
 * result needs its own handling.
 */
#include "Libs/qocore/QoStringConcat.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(QoStringConcat, BuildsInOrder)
{
    QoString a(u"one"), b(u"two"), c(u"three"), d(u"four");
    QoString r = a + b + c + d;
    EXPECT_EQ(r, u"onetwothreefour");
    EXPECT_EQ(r.GetCapacity(), 15); // one allocation of exactly the total

    QoString mixed = u'<' + a + u"-" + b + u'>';
    EXPECT_EQ(mixed, u"<one-two>");

    QoString withNull = a + static_cast<const char16_t*>(nullptr) + b;
    EXPECT_EQ(withNull, u"onetwo");
    QoString fromPointer = static_cast<const char16_t*>(u"x") + a;
    EXPECT_EQ(fromPointer, u"xone");
}

TEST(QoStringConcat, AliasingGuard)
{
    for (bool spare : {false, true})
    {
        QoString s(u"ab");
        // With spare room the result fits the very block its parts are read from; without it the
        // string has to grow. Both cases must give the same text.
        if (spare)
            s._Reserve(64, QoString::ReserveKeep);
        s = s + u"x";
        EXPECT_EQ(s, u"abx") << spare;
        s = u"x" + s;
        EXPECT_EQ(s, u"xabx") << spare;
        s = u'[' + s + u']';
        EXPECT_EQ(s, u"[xabx]") << spare;
        // Target and both parts are one string here: 6 units plus 12 appended give 18.
        s += s + s;
        EXPECT_EQ(s, u"[xabx][xabx][xabx]") << spare;
    }
}

TEST(QoStringConcat, EmptyResults)
{
    QoString e1, e2;
    QoString s(u"not empty");
    s = e1 + e2;
    EXPECT_EQ(s.GetLength(), 0);

    QoString n;
    n = e1 + e2;
    EXPECT_TRUE(n.IsNullData());

    QoString built(e1 + e2);
    EXPECT_TRUE(built.IsNullData());

    // Used as a pointer, an empty expression still points at a zero of its own block.
    auto check = [](const char16_t* p) {
        EXPECT_EQ(p[0], 0);
        EXPECT_NE(p, QoString::NullChars());
    };
    check(e1 + e2);
}

TEST(QoStringConcat, EvaluateOnceAndPlusEquals)
{
    QoString a(u"left"), b(u"right");
    QoStringConcat e(a.c_str(), a.GetLength(), b.c_str(), b.GetLength());
    EXPECT_FALSE(e.IsEvaluated());
    EXPECT_EQ(e.GetTotalLength(), 9);
    const char16_t* p = e;
    EXPECT_TRUE(e.IsEvaluated());
    EXPECT_EQ(QoString(p), u"leftright");
    EXPECT_EQ(static_cast<const char16_t*>(e), p);

    QoString s(u">");
    s += a + u'|' + b;
    EXPECT_EQ(s, u">left|right");
    s += QoString() + QoString();
    EXPECT_EQ(s, u">left|right");
}

TEST(QoStringConcat, IntermediateExpressionKeepsItsOwnParts)
{
    // An intermediate expression evaluated after a later '+' linked more parts behind it must not
    // include them.
    QoString a(u"a"), b(u"b"), c(u"c");
    QoString out;
    // The reference keeps the temporary a + b alive for the whole call, so ab can still be read
    // after abc was built from it.
    [&](const QoStringConcat& ab) {
        QoString abc = ab + c;
        EXPECT_EQ(abc, u"abc");
        EXPECT_EQ(QoString(static_cast<const char16_t*>(ab)), u"ab");
    }(a + b);
}
