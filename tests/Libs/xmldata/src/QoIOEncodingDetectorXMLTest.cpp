#include "Libs/xmldata/src/QoIOEncodingDetectorXML.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"

namespace
{
struct Case
{
    std::u16string text;
    bool found;
    std::u16string name;
    uint64_t declarationEnd; // checked when the text starts with "<?xml"
};

const Case Cases[] = {
    {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true, u"UTF-8", 19},
    {u"<?xml version='1.0' encoding='ISO-8859-1'?>", true, u"ISO-8859-1", 19},
    {u"<?xml version=\"1.0\" encoding='Shift_JIS' standalone=\"yes\"?>", true, u"Shift_JIS", 19},
    {u"<?xml version='1.0' standalone='yes' encoding='UTF-16'?>", false, u"", 19},
    // White space of every kind around "=" and between pseudo-attributes.
    {u"<?xml\tversion\n=\r'1.0'\r\n encoding \t= \"windows-1252\"?>", true, u"windows-1252", 21},
    {u"<?xml encoding='EUC-JP'?>", true, u"EUC-JP", 5},
    // The value is taken as it is, spaces and case included; a quote of the other kind is part of it.
    {u"<?xml version='1.0' encoding=' utf 8 '?>", true, u" utf 8 ", 19},
    {u"<?xml version='1.0' encoding=\"a'b\"?>", true, u"a'b", 19},
    {u"<?xml version='1.0' encoding=''?>", true, u"", 19},
    // Names compare exactly.
    {u"<?xml version='1.0' Encoding='UTF-8'?>", false, u"", 19},
    {u"<?xml version='1.0' encodings='UTF-8'?>", false, u"", 19},
    // Only the first pseudo-attribute moves the declaration end.
    {u"<?xml version='1.0' other='x' encoding='US-ASCII'?>", true, u"US-ASCII", 19},
    // Not sniffed: no declaration at the very start.
    {u"\uFEFF<?xml version='1.0' encoding='UTF-8'?>", false, u"", 0},
    {u" <?xml version='1.0' encoding='UTF-8'?>", false, u"", 0},
    {u"<?XML version='1.0' encoding='UTF-8'?>", false, u"", 0},
    {u"<?xm", false, u"", 0},
    {u"", false, u"", 0},
    {u"<root encoding='UTF-8'/>", false, u"", 0},
    // The declaration ends before an encoding.
    {u"<?xml version='1.0'?><a encoding='UTF-8'/>", false, u"", 19},
    {u"<?xml?>", false, u"", 5},
    // The text ends inside the declaration.
    {u"<?xml version='1.0' encoding='UTF-8", false, u"", 19},
    {u"<?xml version='1.0' encoding=", false, u"", 19},
    {u"<?xml version='1.0", false, u"", 5},
    // Broken syntax ends the search.
    {u"<?xml version '1.0' encoding='UTF-8'?>", false, u"", 5},
    {u"<?xml version=1.0 encoding='UTF-8'?>", false, u"", 5},
    {u"<?xml version='1.0' encoding=UTF-8?>", false, u"", 19},
};

void Check(QoIOEncodingDetectorXML& detector, const QoTextFrameBuffer& buffer, const Case& c,
           const std::string& how)
{
    QoString name(u"unchanged");
    const bool found = detector.Detect(buffer, name);
    const std::string row =
        how + ": " + QoString(c.text.c_str(), static_cast<long long>(c.text.size())).ToUTF8String();
    ASSERT_EQ(found, c.found) << row;
    if (found)
    {
        EXPECT_EQ(std::u16string(name.View()), c.name) << row;
        // The name lies between the start and the closing quote.
        const uint64_t start = detector.GetEncodingStart();
        const uint64_t end = detector.GetEncodingEnd();
        EXPECT_EQ(c.text.substr(start, end - start), c.name) << row;
        EXPECT_EQ(c.text[end], c.text[start - 1]) << row;
    }
    else
    {
        EXPECT_EQ(name, u"unchanged") << row;
        EXPECT_EQ(detector.GetEncodingStart(), 0u) << row;
    }
    if (c.text.rfind(u"<?xml", 0) == 0)
    {
        EXPECT_EQ(detector.GetDeclarationEnd(), c.declarationEnd) << row;
    }
}

TEST(QoIOEncodingDetectorXMLTest, DeclarationsInMemory)
{
    for (const Case& c : Cases)
    {
        QoIOEncodingDetectorXML detector;
        QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(c.text.data(), c.text.size(), false));
        Check(detector, buffer, c, "memory");
    }
}

TEST(QoIOEncodingDetectorXMLTest, DeclarationsSpreadOverSmallWindows)
{
    for (uint64_t windowSize : {1u, 2u, 3u, 7u})
        for (const Case& c : Cases)
        {
            QoIOEncodingDetectorXML detector;
            QoTextFrameBuffer buffer(new WindowedTestBuffer<char16_t>(c.text, windowSize, false));
            Check(detector, buffer, c, "window " + std::to_string(windowSize));
        }
}

TEST(QoIOEncodingDetectorXMLTest, ANullBufferDeclaresNothing)
{
    QoIOEncodingDetectorXML detector;
    QoString name;
    EXPECT_FALSE(detector.Detect(QoTextFrameBuffer(), name));
}

TEST(QoIOEncodingDetectorXMLTest, AZeroUnitEndsTheText)
{
    const std::u16string text = u"<?xml version='1.0' encoding='UT" + std::u16string(1, u'\0') + u"F-8'?>";
    QoIOEncodingDetectorXML detector;
    QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), false));
    QoString name;
    EXPECT_FALSE(detector.Detect(buffer, name));
}
} // namespace
