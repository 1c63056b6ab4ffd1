#pragma once

// Helpers of the RDF model tests: text of symbols, and a holder that empties the statement sets of
// the resources it knows at the end, since a resource and its statements keep each other alive.

#include <string>
#include <vector>

#include "rdf/model/QoRDFModel.h"

inline std::u16string RDFText(const QoSymbol& symbol)
{
    const char16_t* text = symbol.c_str();
    return text ? std::u16string(text) : std::u16string();
}

inline std::string RDFNarrow(const QoSymbol& symbol)
{
    std::string out;
    for (char16_t c : RDFText(symbol))
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class RDFGraphHolder
{
public:
    RDFGraphHolder() = default;
    RDFGraphHolder(const RDFGraphHolder&) = delete;
    RDFGraphHolder& operator=(const RDFGraphHolder&) = delete;
    ~RDFGraphHolder()
    {
        for (QoRDFResource& resource : resources)
        {
            if (QoRDFResourceImpl* impl = resource.GetImpl())
                impl->clear();
        }
    }
    const QoRDFResource& Keep(const QoRDFResource& resource)
    {
        resources.push_back(resource);
        return resources.back();
    }
    QoRDFResource Make(const char16_t* uri) { return Keep(QoRDFResource(uri)); }

private:
    std::vector<QoRDFResource> resources;
};

// A statement with subject, predicate and a resource or literal object, inserted into its subject.
inline QoRDFStatement MakeRDFStatement(QoRDFResource subject, const QoRDFResource& predicate,
                                       const QoSymbol& object)
{
    QoRDFStatement statement;
    statement.SetPredicate(predicate);
    if (object.IsClass(QoRDFLiteral::GetClassRecord()))
        statement.SetObjectLiteral(object);
    else
        statement.SetObjectResource(QoRDFResource::Of(object));
    subject.InsertStatement(statement);
    return statement;
}
