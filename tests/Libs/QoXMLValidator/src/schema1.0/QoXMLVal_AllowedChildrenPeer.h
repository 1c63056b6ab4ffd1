#pragma once

// Judges an allowed-children answer ("mode 0|mode 1|required", expanded names separated by spaces)
// against QoXMLVal_AllowedChildrenPeer.py's ("mode 0|mode 1|strict|either|unflagged|complete").
// The offered names must be equal. The required flags follow the token rule of the editor queries:
// an element of a sequence is flagged while its particle is still owed; the members of a choice of
// several particles and of an all group are not flagged (no one of them is required on its own); the
// member of a choice of one particle may be flagged or not. Two causes are counted, not failed:
// choice and all members the peer's validator expects, left unflagged; a name flagged where the
// content may already end (a token that enters no counter in an optional group: the rule flags it).

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace allowedchildrenpeer
{
struct Causes
{
    size_t unflaggedMembers = 0; // positions with expected choice or all members left unflagged
    size_t flaggedOptional = 0;  // positions with a name flagged where the content may end
};

inline std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        out.push_back(text.substr(start, bar - start));
    out.push_back(text.substr(start));
    return out;
}

inline std::set<std::string> Names(const std::string& text)
{
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string n; in >> n;)
        out.insert(n);
    return out;
}

// Whether the answers agree; the counted causes are added to causes.
inline bool Agree(const std::string& ours, const std::string& peer, Causes& causes)
{
    const std::vector<std::string> o = Fields(ours), p = Fields(peer);
    if (o.size() != 3 || p.size() != 6 || o[0] != p[0] || o[1] != p[1])
        return false;
    const std::set<std::string> flagged = Names(o[2]), strict = Names(p[2]), either = Names(p[3]);
    for (const std::string& n : strict)
        if (!flagged.count(n))
            return false;
    bool optional = false;
    for (const std::string& n : flagged)
        if (!strict.count(n) && !either.count(n))
        {
            if (p[5] != "1")
                return false;
            optional = true;
        }
    causes.flaggedOptional += optional ? 1 : 0;
    causes.unflaggedMembers += p[4].empty() ? 0 : 1;
    return true;
}
} // namespace allowedchildrenpeer
