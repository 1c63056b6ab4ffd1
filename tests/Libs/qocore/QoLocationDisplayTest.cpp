#include "Libs/qocore/QoLocationDisplay.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "tests/Libs/qocore/ResourceIdentifierTestSupport.h"

using namespace ridtest;

TEST(QoLocationDisplay, PasswordOfTheAuthorityIsMasked)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"ftp://user:secret@host/x", "ftp://user:***@host/x"},
        {"https://u:p@h:8443/a?b#c", "https://u:***@h:8443/a?b#c"},
        {"ftp://u:pw@h", "ftp://u:***@h"},
        {"ftp://u:pw@h?x", "ftp://u:***@h?x"},
        {"http://u:se cret@h/x", "http://u:***@h/x"},
        {"http://u:p:q@h/", "http://u:***@h/"},
        // an unescaped '@' in the password: everything up to the last '@' is hidden
        {"http://u:p@ss@h/x", "http://u:***@h/x"},
        {"//u:p@h/x", "//u:***@h/x"},
        {"\\\\u:p@srv\\share\\x", "\\\\u:***@srv\\share\\x"},
        // nothing to hide
        {"http://u@h/", "http://u@h/"},
        {"http://u:@h/", "http://u:@h/"},
        {"http://h/a:b@c", "http://h/a:b@c"},
        {"http://h:8080/x", "http://h:8080/x"},
        {"urn:a:b@c", "urn:a:b@c"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"C:\\dir\\a:b@c", "C:\\dir\\a:b@c"},
        {"/home/u:p@h", "/home/u:p@h"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        QoString text = U(c.text);
        MaskLocationPassword(text);
        EXPECT_EQ(Str(text), c.expected);
    }
}

TEST(QoLocationDisplay, IdentifierShowsItsLocationWithoutThePasswordButConnectsWithIt)
{
    const QoResourceIdentifier id = Id("ftp://user:secret@host/dir/a%20b.owl#f");
    ASSERT_TRUE(id.IsValid());
    QoString shown;
    id.ToDisplayString(shown);
    EXPECT_EQ(Str(shown), "ftp://user:***@host/dir/a%20b.owl#f");
    id.GetDisplayPath(shown);
    EXPECT_EQ(Str(shown), "ftp://user:***@host/dir/a%20b.owl#f");

    // The forms used to connect keep the password.
    QoString io;
    id.GetIOLocation(io);
    EXPECT_EQ(Str(io), "ftp://user:secret@host/dir/a%20b.owl");
    QoString host, path, user, password;
    unsigned short port = 0;
    EXPECT_EQ(id.GetServerParts(host, port, path, user, password), 32u);
    EXPECT_EQ(Str(password), "secret");
    QoString full;
    id.ToString(full, true);
    EXPECT_EQ(Str(full), "ftp://user:secret@host/dir/a%20b.owl#f");
}

TEST(QoLocationDisplay, DisplayFormsNeverCarryThePassword)
{
    const char* texts[] = {
        "ftp://user:secret@host/dir/a.owl",
        "http://user:secret@host/s.zip|zip/m.owl",
        "https://user:secret@[::1]:8443/x?y",
        "ftp://user:se cret@host/x",      // invalid: shown by its raw text
        "http://user:secret@host/a|b",    // invalid
        "//user:secret@host/x",           // a reference with an authority
        "file://user:secret@srv/share/x", // shown as a UNC path
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const QoResourceIdentifier id = Id(text);
        QoString shown;
        id.ToDisplayString(shown, true);
        EXPECT_EQ(Str(shown).find("secret"), std::string::npos) << Str(shown);
        EXPECT_NE(Str(shown).find("user:***@"), std::string::npos) << Str(shown);
        id.ToDisplayString(shown, false);
        EXPECT_EQ(Str(shown).find("secret"), std::string::npos) << Str(shown);
        id.GetDisplayPath(shown);
        EXPECT_EQ(Str(shown).find("secret"), std::string::npos) << Str(shown);
        EXPECT_NE(Str(shown).find("user:***@"), std::string::npos) << Str(shown);
    }
    QoString shown(u"old");
    QoResourceIdentifier().ToDisplayString(shown);
    EXPECT_EQ(Str(shown), "");
}
