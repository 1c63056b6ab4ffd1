/*
 * Builds and copies the records that carry a message's arguments and location steps to the
 * renderer. Construction from text goes through InitMsgLineTextPart, which resets the whole
 * record, so a part can be used again without leftovers.
 */
#include "Libs/xmldata/src/QoXMLAppOutputMsgTextPart.h"

namespace
{
// Both copy operations mask with this value, so a new flag stays behind on copying unless it is
// added here.
constexpr uint8_t CopiedFlags =
    QoXMLAppOutputMsgTextPart::FlagQuoted | QoXMLAppOutputMsgTextPart::FlagShortened;
}

QoXMLAppOutputMsgTextPart::QoXMLAppOutputMsgTextPart(const char16_t* text, bool quoted, bool shortened)
{
    InitMsgLineTextPart(*this, text, quoted, shortened);
}

QoXMLAppOutputMsgTextPart::QoXMLAppOutputMsgTextPart(const QoXMLAppOutputMsgTextPart& other)
    : text(other.text), detailText(other.detailText), errorPosition(other.errorPosition), count(other.count),
      link(other.link), definitionLink(other.definitionLink), flags(other.flags & CopiedFlags)
{
}

QoXMLAppOutputMsgTextPart& QoXMLAppOutputMsgTextPart::operator=(const QoXMLAppOutputMsgTextPart& other)
{
    text = other.text;
    detailText = other.detailText;
    errorPosition = other.errorPosition;
    count = other.count;
    link = other.link;
    definitionLink = other.definitionLink;
    // The target keeps its other bits and takes only these two from the source: own flags 5 and
    // source flags 2 give 4 | 2 = 6.
    flags = static_cast<uint8_t>((flags & ~CopiedFlags) | (other.flags & CopiedFlags));
    return *this;
}

void InitMsgLineTextPart(QoXMLAppOutputMsgTextPart& part, const char16_t* text, bool quoted, bool shortened)
{
    // Null is tested first and becomes the empty text.
    if (text)
        part.text = text;
    else
        part.text.Clear();
    part.detailText.Clear();
    part.errorPosition = -1;
    part.count = 1;
    part.link = QoXMLAppOutputMsgLocationRef();
    part.definitionLink = QoXMLAppOutputMsgLocationRef();
    part.flags = static_cast<uint8_t>((quoted ? QoXMLAppOutputMsgTextPart::FlagQuoted : 0) |
                                      (shortened ? QoXMLAppOutputMsgTextPart::FlagShortened : 0));
}

QoXMLAppOutputMsgLocationPart::QoXMLAppOutputMsgLocationPart(const char16_t* text, const char16_t* secondText,
                                                             const QoXMLAppOutputMsgLocationRef& location)
    : text(text ? text : u""), secondText(secondText ? secondText : u""), location(location)
{
}
