#pragma once

// The XPointer processor that XInclude uses to select parts of an included document: the framework
// (shorthand and scheme-based pointers) with the xmlns() and element() schemes. Nothing is thrown
// for bad input: problems become validation error records in the context's error and warning lists,
// and the evaluation answers the number of nodes it selected.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoReferenceCounted.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoXMLValidatorImpl;
class QoXPointerContext;

// A node that a pointer walks: element() steps count the element children.
class QoXPointerNode
{
public:
    class TIterator
    {
    public:
        class TImpl : public QoReferenceCounted
        {
        public:
            ~TImpl() override = default;
            virtual void Reset() = 0;
            virtual bool IsValid() const = 0;
            // Null when the walk stands on no node.
            virtual QoXPointerNode* Current() = 0;
            virtual void Next() = 0;
        };
    };
    using TIteratorHandle = QoRefHandle<TIterator::TImpl>;

    virtual ~QoXPointerNode() = default;
    // The base has no children: an empty handle.
    virtual TIteratorHandle GetChildren() { return TIteratorHandle(); }
    virtual bool IsElement() const { return false; }
};

// A node over one information item (the item may be null).
class QoXPointerInfosetNode : public QoXPointerNode
{
public:
    QoXPointerInfosetNode() = default;
    explicit QoXPointerInfosetNode(const QoInfoset_InformationItem& item) : item(item) {}

    TIteratorHandle GetChildren() override;
    bool IsElement() const override;

    const QoInfoset_InformationItem& GetItem() const noexcept { return item; }
    void SetItem(const QoInfoset_InformationItem& newItem) noexcept { item = newItem; }

private:
    QoInfoset_InformationItem item;
};

// The information-set children of an element, each shown through one reused node.
class QoXPointerInfosetNodeIteratorImpl : public QoXPointerNode::TIterator::TImpl
{
public:
    explicit QoXPointerInfosetNodeIteratorImpl(const QoInfoset_InformationItemIterator& children)
        : children(children)
    {
    }

    void Reset() override { children.First(); }
    bool IsValid() const override { return children.IsValid(); }
    QoXPointerNode* Current() override;
    void Next() override { children.Next(); }

private:
    QoInfoset_InformationItemIterator children;
    QoXPointerInfosetNode current;
};

// One scheme of the registry: stateless, one instance each for the whole process.
class QoXPointerScheme
{
public:
    // What Evaluate answers.
    enum : int
    {
        Stop = 0,
        NoResult = 1,
        Found = 2,
    };
    using Key = std::pair<std::u16string, std::u16string>;

    virtual ~QoXPointerScheme() = default;
    virtual int Evaluate(const std::u16string& schemeData, QoXPointerContext& context) const = 0;
    // Null for the built-in schemes.
    virtual const char16_t* GetNamespaceURI() const { return nullptr; }
    virtual const char16_t* GetLocalName() const = 0;
    virtual const Key& GetKey() const = 0;
};

class QoXPointerScheme_xmlns : public QoXPointerScheme
{
public:
    int Evaluate(const std::u16string& schemeData, QoXPointerContext& context) const override;
    const char16_t* GetLocalName() const override { return u"xmlns"; }
    const Key& GetKey() const override;
    static const QoXPointerScheme_xmlns& Instance();
};

class QoXPointerScheme_element : public QoXPointerScheme
{
public:
    int Evaluate(const std::u16string& schemeData, QoXPointerContext& context) const override;
    const char16_t* GetLocalName() const override { return u"element"; }
    const Key& GetKey() const override;
    static const QoXPointerScheme_element& Instance();
};

// Where a pointer is evaluated: the document, the namespace bindings, the results and the reports.
class QoXPointerContext
{
public:
    virtual QoXPointerNode* GetDocumentElement() = 0;
    virtual QoXPointerNode* GetElementById(const char16_t* id) = 0;
    virtual uint64_t GetResultCount() const = 0;
    virtual void AddResult(QoXPointerNode* node) = 0;
    // Each report answers whether the evaluation may go on.
    virtual bool ReportXmlnsInvalid(const char16_t* unit, int32_t line, const std::u16string& text,
                                    uint64_t offset) = 0;
    virtual bool ReportInvalid(const char16_t* unit, int32_t line, const std::u16string& text,
                               uint64_t offset) = 0;
    virtual bool ReportUnknownScheme(const char16_t* unit, int32_t line, const std::u16string& pointer,
                                     const std::u16string& schemeName) = 0;
    virtual bool ReportElementInvalid(const char16_t* unit, int32_t line, const std::u16string& text,
                                      uint64_t offset) = 0;
    virtual bool ReportElementNotFound(const char16_t* unit, int32_t line, const std::u16string& text) = 0;

    // Binds the prefix, replacing an earlier binding.
    void DeclareNamespace(const std::u16string& prefix, const std::u16string& uri)
    {
        namespaces[prefix] = uri;
    }
    // The URI bound to the prefix, or null.
    const char16_t* LookupNamespace(const std::u16string& prefix) const;

protected:
    ~QoXPointerContext() = default;

    // Ordered unit by unit.
    std::map<std::u16string, std::u16string> namespaces;
};

class QoXPointerContextInfoset : public QoXPointerContext
{
public:
    QoXPointerContextInfoset() = default;
    QoXPointerContextInfoset(const QoXPointerContextInfoset&) = delete;
    QoXPointerContextInfoset& operator=(const QoXPointerContextInfoset&) = delete;
    virtual ~QoXPointerContextInfoset() = default;

    // Ready for one evaluation over the document item; problems are reported at reportItem.
    void Init(const QoInfoset_InformationItem& document, QoXMLValidatorImpl* validator,
              const QoInfoset_InformationItem& reportItem);

    QoXPointerNode* GetDocumentElement() override;
    QoXPointerNode* GetElementById(const char16_t* id) override;
    uint64_t GetResultCount() const override { return results.size(); }
    void AddResult(QoXPointerNode* node) override;
    bool ReportXmlnsInvalid(const char16_t* unit, int32_t line, const std::u16string& text,
                            uint64_t offset) override;
    bool ReportInvalid(const char16_t* unit, int32_t line, const std::u16string& text,
                       uint64_t offset) override;
    bool ReportUnknownScheme(const char16_t* unit, int32_t line, const std::u16string& pointer,
                             const std::u16string& schemeName) override;
    bool ReportElementInvalid(const char16_t* unit, int32_t line, const std::u16string& text,
                              uint64_t offset) override;
    bool ReportElementNotFound(const char16_t* unit, int32_t line, const std::u16string& text) override;

    void GetResults(std::vector<QoInfoset_InformationItem>& out) const { out = results; }
    const std::vector<QoXMLValidatorException>& GetErrors() const noexcept { return errors; }
    const std::vector<QoXMLValidatorException>& GetWarnings() const noexcept { return warnings; }

private:
    QoXMLValidatorException MakeRecord(int32_t kind, const char16_t* unit, int32_t line,
                                       const std::u16string& value, const std::u16string& detail,
                                       uint64_t number) const;

    QoInfoset_InformationItem document;
    QoXMLValidatorImpl* validator = nullptr; // not owned
    QoInfoset_InformationItem reportItem;
    std::vector<QoXMLValidatorException> errors;
    std::vector<QoXMLValidatorException> warnings;
    std::vector<QoInfoset_InformationItem> results;
    QoXPointerInfosetNode documentElement;
    QoXPointerInfosetNode foundById;
};

class QoXPointerProcessor
{
public:
    enum : uint32_t
    {
        SchemeElement = 1,
        SchemeXmlns = 2,
    };

    explicit QoXPointerProcessor(uint32_t flags);
    virtual ~QoXPointerProcessor() = default;

    // The number of nodes selected: the context's result count when the whole pointer was read, 1
    // when a shorthand pointer found its element, 0 on failure.
    uint64_t Evaluate(QoXPointerContext& context, const char16_t* pointer) const;

private:
    std::map<QoXPointerScheme::Key, const QoXPointerScheme*> schemes; // not owned
};
