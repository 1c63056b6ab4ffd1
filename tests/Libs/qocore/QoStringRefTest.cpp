/*
 * Exercises a string reference that borrows the caller's text and takes a copy of its own once an
 * operation has to change that text. Ownership is read from IsOwned and by comparing c_str() with
 * the source pointer: a borrowed result must point into the source array itself. The cases run
 * from slicing through edits, file names and searching to concatenation. A borrowed reference
 * depends on its source, so each array here is declared before the references into it.
 */
#include "Libs/qocore/QoStringRef.h"

#include <gtest/gtest.h>

TEST(QoStringRef, BorrowsUntilChanged)
{
    const char16_t source[] = u"D:multistatus";
    QoStringRef r(source);
    EXPECT_FALSE(r.IsOwned());
    EXPECT_EQ(r.c_str(), source);
    EXPECT_EQ(r.GetLength(), 13);

    QoStringRef local = r.AfterColon();
    EXPECT_FALSE(local.IsOwned());
    // The prefix "D:" takes two characters, so the part after the colon starts at source + 2 and
    // shares the terminator of the original array.
    EXPECT_EQ(local.c_str(), source + 2);
    EXPECT_EQ(QoString(local.c_str()), u"multistatus");

    QoStringRef noColon = local.AfterColon();
    EXPECT_FALSE(noColon.IsOwned());
    EXPECT_EQ(noColon.c_str(), local.c_str());

    QoStringRef null(nullptr);
    // A null source counts as owned although it points at the shared empty text, so IsOwned does
    // not prove that a private block exists.
    EXPECT_TRUE(null.IsOwned());
    EXPECT_EQ(null.c_str(), QoString::NullChars());
    EXPECT_EQ(null.GetLength(), 0);
}

TEST(QoStringRef, Mid)
{
    const char16_t abc[] = u"abc";
    QoStringRef borrowed(abc);
    QoStringRef tail = borrowed.Mid(1);
    EXPECT_FALSE(tail.IsOwned());
    EXPECT_EQ(tail.c_str(), abc + 1);
    EXPECT_EQ(tail.GetLength(), 2);
    // Position 3 is the end of "abc"; the result is an owned empty string, not a borrowed pointer
    // to the terminator.
    QoStringRef none = borrowed.Mid(3);
    EXPECT_TRUE(none.IsOwned());
    EXPECT_EQ(none.GetLength(), 0);

    QoStringRef owned(abc);
    owned.MakeOwned();
    EXPECT_TRUE(owned.IsOwned());
    EXPECT_NE(owned.c_str(), abc);
    // Slicing an owned string copies even from 0, so the result does not depend on the buffer of
    // its source.
    QoStringRef whole = owned.Mid(0);
    EXPECT_TRUE(whole.IsOwned());
    EXPECT_NE(whole.c_str(), owned.c_str());
    EXPECT_EQ(QoString(whole.c_str()), u"abc");
    QoStringPos start(-4);
    QoStringRef negative = owned.Mid(start);
    EXPECT_EQ(QoString(negative.c_str()), u"abc");
}

TEST(QoStringRef, ChangesMakeItOwnedOnlyWhenNeeded)
{
    const char16_t escaped[] = u"a&amp;b";
    QoStringRef r(escaped);
    r.UnescapeEntities(true, true);
    EXPECT_TRUE(r.IsOwned());
    EXPECT_EQ(QoString(r.c_str()), u"a&b");
    EXPECT_EQ(QoString(escaped), u"a&amp;b");

    const char16_t plain[] = u"ab";
    QoStringRef p(plain);
    // "ab" has no entity, nothing to escape and no trailing x, so the pointer must still be the
    // caller's after three calls.
    p.UnescapeEntities(true, true);
    p.EscapeXML(false);
    p.TrimRightChar(u'x');
    EXPECT_FALSE(p.IsOwned());
    EXPECT_EQ(p.c_str(), plain);

    QoStringRef e(u"a<b");
    e.EscapeXML(false);
    EXPECT_TRUE(e.IsOwned());
    EXPECT_EQ(QoString(e.c_str()), u"a&lt;b");

    QoStringRef t(u"dir///");
    t.TrimRightChar(u'/');
    EXPECT_TRUE(t.IsOwned());
    EXPECT_EQ(QoString(t.c_str()), u"dir");

    QoStringRef u(u"MiXed");
    u.MakeLower(true);
    EXPECT_EQ(QoString(u.c_str()), u"mixed");
    u.MakeUpper(true);
    EXPECT_EQ(QoString(u.c_str()), u"MIXED");
}

TEST(QoStringRef, FileNamesAndExtensions)
{
    const char16_t path[] = u"/data/dir.old/Onto.OWL";
    QoStringRef r(path);
    QoStringRef name = r.GetFileName();
    EXPECT_FALSE(name.IsOwned());
    EXPECT_EQ(QoString(name.c_str()), u"Onto.OWL");

    QoStringRef ext = r.GetExtension(false);
    EXPECT_FALSE(ext.IsOwned());
    EXPECT_EQ(QoString(ext.c_str()), u"OWL");
    QoStringRef lower = r.GetExtension(true);
    EXPECT_TRUE(lower.IsOwned());
    EXPECT_EQ(QoString(lower.c_str()), u"owl");

    QoStringRef noExt(u"/data/dir.old/README");
    // The dot in "dir.old" lies before the last slash and must not be taken for the start of an
    // extension.
    EXPECT_EQ(noExt.FindExtension(), nullptr);
    EXPECT_EQ(noExt.GetExtension(true).GetLength(), 0);

    QoStringRef found(u"abcabc");
    QoStringPos pos(-2);
    // The start of -2 is raised to 0 and written back into pos, which the next check reads.
    EXPECT_EQ(found.Find(u"ca", pos), found.c_str() + 2);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(found.Find(u"ca", QoStringPos(3)), nullptr);
}

TEST(QoStringRef, CopiesAndConcatenation)
{
    const char16_t text[] = u"left";
    {
        QoStringRef a(text);
        QoStringRef b(a); // borrowed copies free nothing
        EXPECT_EQ(b.c_str(), text);
    }
    QoStringRef a(text);
    QoString right(u"right");
    QoString joined = a + u'|' + right;
    EXPECT_EQ(joined, u"left|right");
    QoString both = a + a;
    EXPECT_EQ(both, u"leftleft");
    QoString mixed = right + a + QoStringRef(u"!");
    EXPECT_EQ(mixed, u"rightleft!");

    QoStringRef owned(u"x");
    owned.SetEnd(0);
    EXPECT_TRUE(owned.IsOwned());
    EXPECT_EQ(owned.GetLength(), 0);
    QoStringRef empty(nullptr);
    EXPECT_THROW(empty.SetEnd(1), std::logic_error);
}
