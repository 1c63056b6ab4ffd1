/*
 * Builds the product's name and version texts from one name constant and one process-wide record
 * of version numbers. InitProductVersion fills that record and has to run before the texts are
 * read: until then the fields are zero and the year comes out as 0. The long and the short version
 * text share one builder and differ only in the formats they pass to it. The section name of the
 * window state and the common folder are in turn put together from these texts.
 */
#include "app/QoProductVersion.h"

#include "resources/resource.h"
#include "settings/QoEnvironment.h"
#include "settings/QoShellVariablesResolver.h"

namespace
{
const char16_t FullProductName[] = u"Morvane Ontoforge";

// The full product name after its count-th blank, or empty.
QoString AfterBlank(int count)
{
    // For the name above, count 1 gives "Ontoforge", while count 2 finds no second blank and gives
    // an empty text.
    const std::u16string_view name(FullProductName);
    size_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        at = name.find(u' ', at);
        if (at == std::u16string_view::npos)
            return QoString();
        ++at;
    }
    // The view ends where the literal ends, so the pointer into it is still null-terminated.
    return QoString(name.data() + at);
}

QoString Formatted(const char16_t* format, long a, long b = 0)
{
    QoString text;
    text.Format(format, a, b);
    return text;
}

// The version text with the given forms of release, beta and plain year, and of the service pack.
QoString VersionText(const char16_t* releaseForm, const char16_t* betaForm, const char16_t* servicePackForm)
{
    const QoProductVersion& v = GetProductVersionFields();
    QoString text;
    // A release number wins over a beta number; with neither, the year stands alone.
    if (v.release > 0)
        text = Formatted(releaseForm, v.year, v.release);
    else if (v.beta > 0)
        text = Formatted(betaForm, v.year, v.beta);
    else
        text = Formatted(u"%ld", v.year);
    if (v.servicePack > 0)
        text += Formatted(servicePackForm, v.servicePack);
    return text;
}
} // namespace

QoProductVersion& GetProductVersionFields()
{
    static QoProductVersion fields;
    return fields;
}

void InitProductVersion()
{
    // The fields are set first because GetCommonFolder may put the year into the folder's name;
    // the other way round it could register a folder ending in "Common0".
    GetProductVersionFields() = QoProductVersion{2012, 2, 0, 1};
    QoShellVariablesResolver::Instance().SetMakerCommonFolder(GetCommonFolder());
}

QoString GetFullProductName()
{
    return QoString(FullProductName);
}

QoString GetProductCode()
{
    return QoString(u"OF");
}

QoString GetEditionLetter()
{
    return QoString(u"Z");
}

QoString GetEditionWords()
{
    return AfterBlank(2);
}

QoString GetVersionText()
{
    QoString text = VersionText(u"%ld rel. %ld", u"%ld beta %ld", u" sp%ld");
    text += u" (x64)";
    return text;
}

QoString GetShortVersionText()
{
    return VersionText(u"%ldr%ld", u"%ldb%ld", u"sp%ld");
}

QoString GetVersionLine()
{
    return QoString(QoString(u"version ") + GetVersionText());
}

QoString GetYearText()
{
    return Formatted(u"%ld", GetProductVersionFields().year);
}

QoString GetProductAndVersion()
{
    QoString text;
    text.FormatResource(IDS_PRODUCT_AND_VERSION, AfterBlank(1).c_str(), GetVersionText().c_str());
    return text;
}

QoString GetUIStateSectionName()
{
    QoString language;
    language.LoadStringOrClear(IDS_UI_LANGUAGE_NAME);
    return QoString(QoString(u"UI_") + GetProductCode() + GetEditionLetter() + GetShortVersionText() + u"_" +
                    language);
}

QoString GetCommonFolder()
{
    QoString developerFolder = GetSiblingExeFolder();
    if (!developerFolder.IsEmpty())
        return developerFolder.Left(developerFolder.GetLength() - 1);
    return QoString(GetCompanyFolder() + u"Common" + GetYearText());
}
