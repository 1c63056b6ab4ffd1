#pragma once

// The test collections of the XML conformance suite: every collection file that the master file
// xmlconf.xml names as an external entity. A collection file may hold several top-level elements, so
// its text is given inside an element of its own, without the XML declaration and the document
// type declaration that may not stand there.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct QoXmlconfCollection
{
    std::filesystem::path file;
    std::string wrappedText; // UTF-8, inside <COLLECTION>...</COLLECTION>
};

inline std::vector<QoXmlconfCollection> QoReadXmlconfCollections(const std::filesystem::path& root)
{
    std::ifstream master(root / "xmlconf.xml");
    std::stringstream text;
    text << master.rdbuf();
    const std::string all = text.str();
    std::vector<QoXmlconfCollection> collections;
    for (size_t at = all.find("<!ENTITY"); at != std::string::npos; at = all.find("<!ENTITY", at + 1))
    {
        const size_t end = all.find('>', at);
        const size_t system = all.find("SYSTEM", at);
        const size_t open = all.find('"', system);
        const size_t close = all.find('"', open + 1);
        if (system > end || close > end)
            continue;
        QoXmlconfCollection collection;
        collection.file = root / all.substr(open + 1, close - open - 1);
        std::ifstream in(collection.file);
        std::stringstream body;
        body << in.rdbuf();
        std::string content = body.str();
        for (const char* start : {"<?xml ", "<!DOCTYPE"})
        {
            const size_t from = content.find(start);
            if (from != std::string::npos)
                content.erase(from, content.find('>', from) + 1 - from);
        }
        collection.wrappedText = "<COLLECTION>" + content + "</COLLECTION>";
        collections.push_back(std::move(collection));
    }
    return collections;
}
