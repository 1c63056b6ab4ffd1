#pragma once

// What the analysers of instance-document records share with the other schema analysers: the
// processContents shown for a wildcard, an element or attribute paired with its global declaration,
// the lines of a schema's annotations, the admission test of a complex type's content and the texts of
// identity-constraint fields.

#include <cstdint>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

class QoXMLValidatorException;

// What a component refers to: the term of a particle, the declaration of an attribute use, the type
// of a declaration, the value of a facet; the empty symbol for other components.
QoSymbol ReferencedComponentOf(const QoSymbol& component);

// The processContents of a wildcard: the attribute of its schema element as a link to its value when
// written, else the keyword of its flags; "???" for a component that is no wildcard.
QoSymbol GetProcessContentsSymbol(const QoSymbol& wildcard);

// The element or attribute symbol paired with the global declaration of the same name and namespace
// in the schema of the component; the symbol alone when there is none or it names no such item.
QoSymbol PairWithGlobalDeclaration(const QoSymbol& component, const QoSymbol& itemSymbol);

// The record's value, paired with the declaration of the element that holds it when the record's last
// nested record is the element check of clause 5.2.1.
QoSymbol MakeContainingElementArgument(const QoSymbol& value, const QoXMLValidatorException& record);

// Whether the content of the complex type (or of a base it extends) admits an element of the item's
// name; the built-in anyType admits every element.
bool TypeAdmitsElement(const QoSymbol& type, const QoInfoset_InformationItem& elementItem);

// The XPath texts of identity-constraint fields joined by ", "; the empty symbol for no field.
QoSymbol JoinFieldXPaths(const QoSymbol& fields);

// The XPath text of a selector or field; the empty symbol for other components.
QoSymbol GetSelectorOrFieldXPath(const QoSymbol& component);

// The documentation and appinfo elements of a component's annotations, in order, as value symbols;
// empty for components that carry no annotation.
QoSymbol CollectAnnotations(const QoSymbol& component);

// Walks the first nested records down to a facet check and answers its facet; false when a
// repetition or a record without nested records comes first.
bool FindFacetViolation(const QoXMLValidatorException& record, QoSymbol& facet);

// The values a record and its repetitions vary in, appended to the list symbol; the record is analysed
// first when it was not, so that its analyser chooses the part. Answers the list's count.
uint64_t CollectRecordValues(const QoXMLValidatorException& record, QoSymbol& values);

// The annotation line of class M about component: appended below the context's line when the
// component has annotations.
enum class AnnotationLine
{
    Type,
    BaseType,
    DerivedType,
    ContainingElement,
};
void AddAnnotationLine(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record,
                       AnnotationLine which, const QoSymbol& component);
