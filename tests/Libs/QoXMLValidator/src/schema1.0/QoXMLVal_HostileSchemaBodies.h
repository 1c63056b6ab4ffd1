#pragma once

// The schema texts of the hostile tests, shared by the tests that load them directly and those that
// name them through an instance's hints. Each returns the children of an xs:schema whose target
// namespace is urn:t, bound to the prefix t.

#include <string>

namespace hostileschemas
{
// Global declarations every model may refer to: a, b, c; the head h with members m and n; the
// abstract head k with the member j.
inline const char* const declarations =
    "<xs:element name='a'/><xs:element name='b'/><xs:element name='c'/>"
    "<xs:element name='h'/><xs:element name='m' substitutionGroup='t:h'/>"
    "<xs:element name='n' substitutionGroup='t:h'/>"
    "<xs:element name='k' abstract='true'/><xs:element name='j' substitutionGroup='t:k'/>";

inline std::string Numbered(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

inline std::string HugeRangesNestedThreeDeep()
{
    return "<xs:sequence maxOccurs='100000'><xs:sequence maxOccurs='100000'>"
           "<xs:element ref='t:a' maxOccurs='100000'/></xs:sequence></xs:sequence>";
}

// (e0 | ... | e<count-1>)*, local elements.
inline std::string RepeatedChoiceOfNames(int count)
{
    std::string choice = "<xs:choice maxOccurs='unbounded'>";
    for (int i = 0; i < count; ++i)
        choice += "<xs:element name='" + Numbered("e", i) + "'/>";
    return choice + "</xs:choice>";
}

inline std::string SequenceOfNames(int count, const char* occurs = "")
{
    std::string sequence = "<xs:sequence>";
    for (int i = 0; i < count; ++i)
        sequence += "<xs:element name='" + Numbered("e", i) + "'" + occurs + "/>";
    return sequence + "</xs:sequence>";
}

// (a | b)*, a, (a | b) repeated: its automaton would have 2^choices states; attribution refuses it.
inline std::string ExponentialFamily(int choices)
{
    std::string content =
        "<xs:sequence><xs:choice minOccurs='0' maxOccurs='unbounded'><xs:element ref='t:a'/>"
        "<xs:element ref='t:b'/></xs:choice><xs:element ref='t:a'/>";
    for (int i = 0; i < choices; ++i)
        content += "<xs:choice><xs:element ref='t:a'/><xs:element ref='t:b'/></xs:choice>";
    return content + "</xs:sequence>";
}

// Choices nested in the document, each holding an element of its own, the innermost also "last".
inline std::string NestedChoices(int depth)
{
    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "<xs:choice><xs:element name='" + Numbered("e", i) + "'/>";
    nested += "<xs:element name='last'/>";
    for (int i = 0; i < depth; ++i)
        nested += "</xs:choice>";
    return "<xs:sequence>" + nested + "</xs:sequence>";
}

// Named groups prefix0 ... each the sequence of a reference to the next (with the occurrence
// attributes given), the last of a reference to t:a.
inline std::string ChainOfGroupReferences(const char* prefix, int links, const char* occurs = "")
{
    std::string groups;
    for (int i = 0; i < links; ++i)
        groups += "<xs:group name='" + Numbered(prefix, i) + "'><xs:sequence>" +
                  (i + 1 < links ? "<xs:group ref='t:" + Numbered(prefix, i + 1) + "'" + occurs + "/>"
                                 : std::string("<xs:element ref='t:a'/>")) +
                  "</xs:sequence></xs:group>";
    return groups;
}

// Complex types c0 ... each extending the next, the last extending the given base (a type of the
// chain closes it into a circle).
inline std::string ComplexExtensionLink(const std::string& name, const std::string& next)
{
    return "<xs:complexType name='" + name + "'><xs:complexContent><xs:extension base='" + next +
           "'/></xs:complexContent></xs:complexType>";
}

inline std::string ChainOfExtensions(int links, const std::string& end)
{
    std::string body;
    for (int i = 0; i < links; ++i)
        body += ComplexExtensionLink(Numbered("c", i), i + 1 < links ? "t:" + Numbered("c", i + 1) : end);
    return body;
}

// The head's declaration and its members prefix0 ...
inline std::string HeadWithMembers(const char* head, const char* prefix, int members, const char* type = "")
{
    std::string body = "<xs:element name='" + std::string(head) + "'" + type + "/>";
    for (int i = 0; i < members; ++i)
        body += "<xs:element name='" + Numbered(prefix, i) + "' substitutionGroup='t:" + head + "'/>";
    return body;
}
} // namespace hostileschemas
