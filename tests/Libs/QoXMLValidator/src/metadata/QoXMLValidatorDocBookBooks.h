/*
 * Builds the XML text in a string stream from nested loops, chapters outside and sections inside,
 * with no file access or randomness, so equal arguments give identical text. The seed and the loop
 * counters alone decide the IDs, the section count and which list styles appear.
 */
#pragma once

// Generated DocBook 5 books for the tests that ask the grammar's questions over docbook.xsd.

#include <sstream>
#include <string>

namespace docbookbooks
{
// A DocBook 5 book of chapters and sections with lists, tables, links and the attributes DocBook
// enumerates; each book differs by its seed.
inline std::string DocBookBook(int seed, int chapters)
{
    // Indexed by (seed + s) % 4, so seed 1 starts at loweralpha and moves on one per section; the
    // seed must not be negative, or the remainder could be too.
    static const char* const numerations[] = {"arabic", "loweralpha", "upperroman", "lowerroman"};
    static const char* const marks[] = {"bullet", "dash", "box"};
    std::ostringstream out;
    out << "<?xml version='1.0'?>\n<book xmlns='http://docbook.org/ns/docbook' "
           "xmlns:xlink='http://www.w3.org/1999/xlink' version='5.0' xml:lang='en'><title>Book "
        << seed << "</title>\n";
    for (int c = 0; c < chapters; ++c)
    {
        // Seed 1, chapter 0 gives "1-0", hence the IDs "c1-0" and "s1-0-0". The leading letter is
        // needed because an xml:id may not start with a digit.
        const std::string n = std::to_string(seed) + "-" + std::to_string(c);
        out << "<chapter xml:id='c" << n << "' status='draft'><title>Chapter " << n << "</title>\n";
        // Two or three sections: seed 1 gives three in chapter 0 and two in chapter 1.
        for (int s = 0; s < 2 + (seed + c) % 2; ++s)
        {
            const std::string id = "s" + n + "-" + std::to_string(s);
            // The xref points at its own section's ID, so the reference resolves however many
            // sections there are.
            out << "<section xml:id='" << id << "' role='r" << s << "'><title>Part " << id << "</title>"
                << "<para>Text <emphasis role='strong'>stressed</emphasis> and <literal>code</literal> with "
                << "<xref linkend='" << id << "'/> and <link xlink:href='http://example.org/" << id
                << "'>a link</link>.</para>"
                << "<orderedlist numeration='" << numerations[(seed + s) % 4]
                << "' continuation='restarts' inheritnum='ignore'>"
                << "<listitem><para>one</para></listitem><listitem><para>two</para></listitem></orderedlist>"
                << "<itemizedlist mark='" << marks[(c + s) % 3] << "' spacing='compact'>"
                << "<listitem override='bullet'><para>three</para></listitem></itemizedlist>"
                << "<programlisting language='c' linenumbering='numbered' startinglinenumber='" << 1 + s
                << "'>x = " << s << ";</programlisting>"
                << "<note><para>Keep <quote>this</quote> in mind.</para></note>"
                << "<informaltable frame='all' colsep='1' rowsep='0'><tgroup cols='2' align='left'>"
                << "<tbody><row><entry valign='top'>a</entry><entry>b</entry></row></tbody>"
                << "</tgroup></informaltable>"
                << "<variablelist><varlistentry><term>t</term><listitem><para>d</para></listitem>"
                << "</varlistentry></variablelist></section>\n";
        }
        out << "</chapter>\n";
    }
    out << "</book>\n";
    return out.str();
}

} // namespace docbookbooks
