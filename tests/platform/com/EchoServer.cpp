// A local server for the transport tests: one application object whose members give back what they
// receive, change by-reference arguments, hand out a child object and count its references.
//
//     qo_test_echo_server -Embedding BUSNAME

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"

// The AddressSanitizer runtime looks this function up by its C name at startup. In a build without
// the sanitizer nothing calls it.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0"; // glib keeps what it allocated to the end of the process
}

namespace
{
// Starts with the server's own reference.
class Child final : public QoComObjectOf<QoComLife::Counted, QoComInterface<IDispatch, IID_IDispatch>>
{
public:
    // A count of 0 tells callers that there is no type information, in line with GetTypeInfo
    // below.
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Only the first name is looked up; names of arguments after it get no id.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override
    {
        *ids = std::u16string(names[0]) == u"Value" ? 1 : DISPID_UNKNOWN;
        return *ids == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    // Answers 7 for any id and any kind of call. The caller must pass a result to write to.
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        result->vt = VT_I4;
        result->lVal = 7;
        return S_OK;
    }
};

// An interface the application object claims besides IDispatch.
constexpr IID IID_Claimed = {0x3C0F5E2B, 0x91B4, 0x4A6D, {0x8E, 0x27, 0x5B, 0x1C, 0x9D, 0x0A, 0x7F, 0x32}};

// IID_Claimed leads to the same IDispatch pointer as IID_IDispatch. References to this object are
// not counted; those to its child are.
class Echo final
    : public QoComObjectOf<QoComLife::Static, QoComInterface<IDispatch, IID_IDispatch, IID_Claimed>>
{
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override
    {
        // The position in this list plus one is the DISPID, from Echo as 1 to Quit as 8, and
        // Invoke switches on these numbers. A new name belongs at the end, or the cases must be
        // renumbered with it.
        static const char16_t* const members[] = {u"Echo",  u"Bump", u"Child", u"IsChild",
                                                  u"ChildReferences", u"Fail", u"Named", u"Quit"};
        for (DISPID id = 0; id < DISPID(std::size(members)); ++id)
            if (std::u16string(names[0]) == members[id])
            {
                *ids = id + 1;
                return S_OK;
            }
        *ids = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        switch (id)
        {
        case 1:
            // VariantCopy clears its destination first, so result must already be an initialised
            // VARIANT.
            return parameters->cArgs == 1 ? VariantCopy(result, &parameters->rgvarg[0]) : DISP_E_BADPARAMCOUNT;
        case 2:
            // Works on the caller's variants in place; the result is how many arguments arrived,
            // whether or not their type was one that Bump changes.
            for (UINT i = 0; i < parameters->cArgs; ++i)
                Bump(parameters->rgvarg[i]);
            result->vt = VT_I4;
            result->lVal = int32_t(parameters->cArgs);
            return S_OK;
        case 3:
            // The returned pointer carries a reference that the receiver must release. With the
            // child's own reference the count goes from 1 to 2.
            child.AddRef();
            result->vt = VT_DISPATCH;
            result->pdispVal = &child;
            return S_OK;
        case 4:
            result->vt = VT_BOOL;
            // Compares addresses, so the answer is true only if the child comes back as this very
            // pointer and not as another object that forwards to it.
            result->boolVal = parameters->cArgs == 1 && parameters->rgvarg[0].vt == VT_DISPATCH &&
                                      parameters->rgvarg[0].pdispVal == &child
                                  ? VARIANT_TRUE
                                  : VARIANT_FALSE;
            return S_OK;
        case 5:
            result->vt = VT_I4;
            // Includes the child's own reference, so 1 means that no reference handed out is still
            // held.
            result->lVal = int32_t(child.References());
            return S_OK;
        case 6:
            return DISP_E_EXCEPTION;
        case 7:
            // A property write carries its value as the named argument DISPID_PROPERTYPUT.
            if (kind != DISPATCH_PROPERTYPUT || parameters->cNamedArgs != 1 ||
                parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_MEMBERNOTFOUND;
            return S_OK;
        case 8:
            // Ends the process at once, without returning from the call and without running
            // destructors.
            _exit(0);
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Changes the value behind a by-reference argument. Arguments passed by value, and types not
    // listed, are left as they are.
    void Bump(VARIANT& argument)
    {
        switch (argument.vt)
        {
        case VT_BYREF | VT_I2:
            ++*argument.piVal;
            break;
        case VT_BYREF | VT_I4:
            ++*argument.plVal;
            break;
        case VT_BYREF | VT_UI4:
            ++*argument.pulVal;
            break;
        // VARIANT_TRUE is -1, so the value is swapped between the two constants instead of
        // incremented.
        case VT_BYREF | VT_BOOL:
            *argument.pboolVal = *argument.pboolVal ? VARIANT_FALSE : VARIANT_TRUE;
            break;
        case VT_BYREF | VT_BSTR:
        {
            // The length comes from the BSTR, so embedded null characters are kept. The text is
            // copied before the old string is freed; "ab" comes back as "ab!" in a new string.
            std::u16string text(*argument.pbstrVal, SysStringLen(*argument.pbstrVal));
            text += u"!";
            SysFreeString(*argument.pbstrVal);
            *argument.pbstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
            break;
        }
        case VT_BYREF | VT_VARIANT:
            // Frees what the variant held before its type is overwritten; afterwards the old
            // content could no longer be released.
            VariantClear(argument.pvarVal);
            argument.pvarVal->vt = VT_I4;
            argument.pvarVal->lVal = 42;
            break;
        case VT_BYREF | VT_DISPATCH:
            // The argument owns its pointer, so the old object loses a reference and the child
            // gains one for the caller.
            if (*argument.ppdispVal != nullptr)
                (*argument.ppdispVal)->Release();
            child.AddRef();
            *argument.ppdispVal = &child;
            break;
        default:
            break;
        }
    }

    Child child;
};
} // namespace

int main(int count, char** arguments)
{
    if (count != 3 || std::string(arguments[1]) != "-Embedding")
    {
        std::fprintf(stderr, "usage: qo_test_echo_server -Embedding BUSNAME\n");
        return 2;
    }
    // Static storage suits an object whose references do not control its life: Release never
    // destroys it, and it remains until the process ends.
    static Echo echo;
    return QoComServeObjects(arguments[2], &echo);
}
