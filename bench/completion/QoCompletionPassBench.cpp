// qo_completion_bench: the grammar's part of the completion pass after a typed "<" in a large DocBook
// document, per keystroke against the 400 ms budget. A document of about SIZE MB (chapters of sections
// with paragraphs, lists and tables under DocBook 4.5 through the catalogs) is made in memory; at
// KEYS carets spread over it, each the place after a paragraph, the pass reads the caret context from
// the text before the caret and asks the grammar for the elements allowed there, as the text view does
// when "<" is typed. The grammar is read once before (the first keystroke of a document pays it alone;
// its time is printed apart). Prints the milliseconds per keystroke: median, 99th percentile, worst,
// and how many passed the budget.
//
// Usage: qo_completion_bench [SIZE-MB [KEYS]]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/QoTextCompletionGrammar.h"

namespace
{
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

std::u16string MakeDocument(size_t bytes, std::vector<size_t>& carets)
{
    std::u16string text =
        u"<?xml version=\"1.0\"?>\n<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
        u"\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n<book><title>Bench</title>\n";
    for (int chapter = 1; text.size() < bytes; ++chapter)
    {
        text += u"<chapter id=\"c" +
                std::u16string(std::to_string(chapter).begin(), std::to_string(chapter).end()) +
                u"\"><title>Chapter</title>\n";
        for (int section = 0; section < 20; ++section)
        {
            text += u"  <section><title>Section</title>\n";
            for (int para = 0; para < 10; ++para)
            {
                text += u"    <para>Some text with <emphasis>emphasis</emphasis> and a <xref "
                        u"linkend=\"c1\"/>.</para>\n";
                carets.push_back(text.size());
            }
            text +=
                u"    "
                u"<itemizedlist><listitem><para>one</para></listitem><listitem><para>two</para></listitem>"
                u"</itemizedlist>\n    <informaltable><tgroup cols=\"2\"><tbody><row><entry>a</entry>"
                u"<entry>b</entry></row></tbody></tgroup></informaltable>\n  </section>\n";
        }
        text += u"</chapter>\n";
    }
    text += u"</book>\n";
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const size_t keys = argc > 2 ? static_cast<size_t>(std::atol(argv[2])) : 200;
    std::vector<size_t> places;
    const std::u16string text = MakeDocument(static_cast<size_t>(megabytes * 1024 * 1024), places);

    QoTextCompletionGrammar grammar;
    const Clock::time_point loading = Clock::now();
    if (!grammar.Prepare(text, QoString(u"/tmp/qo_completion_bench.xml")))
    {
        std::fprintf(stderr, "the DocBook DTD was not read (is docbook-xml installed?)\n");
        return 1;
    }
    const double load = Milliseconds(loading);

    std::vector<double> times;
    size_t offered = 0;
    for (size_t k = 0; k < keys && !places.empty(); ++k)
    {
        const size_t caret = places[(k * places.size()) / keys];
        const Clock::time_point start = Clock::now();
        QoTextCaretContext context;
        QoReadCaretContext(std::u16string_view(text).substr(0, caret), context,
                           start + std::chrono::milliseconds(400));
        const std::vector<QoString> names = grammar.ElementNames(context, nullptr);
        times.push_back(Milliseconds(start));
        offered += names.size();
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q)
    { return times[std::min(times.size() - 1, static_cast<size_t>(q * times.size()))]; };
    const size_t over =
        static_cast<size_t>(std::count_if(times.begin(), times.end(), [](double t) { return t > 400; }));
    std::printf("document %.1f MB, grammar read once in %.0f ms\n", text.size() / 1048576.0, load);
    std::printf(
        "per keystroke after \"<\" (%zu carets): median %.1f ms, 99th percentile %.1f ms, worst %.1f ms; "
        "over the 400 ms budget: %zu; names offered on average: %.1f\n",
        times.size(), at(0.5), at(0.99), times.back(), over,
        times.empty() ? 0.0 : double(offered) / times.size());
    return 0;
}
