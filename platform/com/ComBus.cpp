#include "platform/com/ComBus.h"

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/win32/PathText.h"

extern char** environ;

namespace
{
// RemoteObject puts this name into its calls and the XML below declares it for the registration,
// so the two texts have to stay equal.
constexpr const char* InterfaceName = "org.morvane.Com.Dispatch";
// GDBus checks incoming calls against these signatures before OnCall sees them. A change here
// needs the same change in the g_variant_new and g_variant_get formats on both sides: an Invoke
// call is (iqa(qv)ai) and its answer (i(qv)a(qv)).
constexpr const char* Introspection = R"xml(<node>
  <interface name="org.morvane.Com.Dispatch">
    <method name="GetIDsOfNames">
      <arg name="names" type="as" direction="in"/>
      <arg name="result" type="i" direction="out"/>
      <arg name="ids" type="ai" direction="out"/>
    </method>
    <method name="Invoke">
      <arg name="id" type="i" direction="in"/>
      <arg name="flags" type="q" direction="in"/>
      <arg name="arguments" type="a(qv)" direction="in"/>
      <arg name="named" type="ai" direction="in"/>
      <arg name="result" type="i" direction="out"/>
      <arg name="value" type="(qv)" direction="out"/>
      <arg name="after" type="a(qv)" direction="out"/>
    </method>
    <method name="QueryInterface">
      <arg name="iid" type="s" direction="in"/>
      <arg name="result" type="i" direction="out"/>
    </method>
    <method name="Release">
      <arg name="count" type="u" direction="in"/>
    </method>
  </interface>
</node>)xml";

// {0000000F-0000-0000-C000-000000000046} and its kin.
constexpr IID IID_IMoniker = {0x0000000F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IEnumMoniker = {0x00000102, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IRunningObjectTable = {0x00000010, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// ---- The program's view of the session bus ----

std::mutex g_busLock;
// Guarded by g_busLock. The cache keeps one reference of its own, apart from those SessionBus
// gives to callers.
GDBusConnection* g_bus = nullptr;
// The text of the environment variable when g_bus was made, not the address resolved from it,
// because the next SessionBus call compares it with the variable again.
std::string g_busAddress;

// A new reference, or null without a bus.
GDBusConnection* SessionBus()
{
    // Held while connecting as well, so two threads that find no connection do not open two.
    const std::lock_guard<std::mutex> hold(g_busLock);
    const char* variable = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string address = variable ? variable : "";
    if (g_bus != nullptr && (g_dbus_connection_is_closed(g_bus) || address != g_busAddress))
    {
        g_object_unref(g_bus);
        g_bus = nullptr;
    }
    if (g_bus == nullptr)
    {
        gchar* resolved = address.empty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)
                                          : g_strdup(address.c_str());
        if (resolved == nullptr)
            return nullptr;
        // MESSAGE_BUS_CONNECTION makes GDBus send the Hello message that gives the connection its
        // unique name; the bus does not route calls for a client that has not sent it.
        g_bus = g_dbus_connection_new_for_address_sync(
            resolved,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(resolved);
        if (g_bus == nullptr)
            return nullptr;
        // GDBus can end the whole process when a connection closes. With that off, the loss shows
        // up as RPC_E_DISCONNECTED from the next call.
        g_dbus_connection_set_exit_on_close(g_bus, FALSE);
        g_busAddress = address;
    }
    return G_DBUS_CONNECTION(g_object_ref(g_bus));
}

// One reference of GLib's, given up with the holder.
template <class Type, auto Unref> struct Held
{
    explicit Held(Type* value = nullptr) : value(value) {}
    ~Held()
    {
        if (value != nullptr)
            Unref(value);
    }
    // A copy would give the same single reference up twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Type* value;
};
using BusReference = Held<GDBusConnection, g_object_unref>;
using Reply = Held<GVariant, g_variant_unref>;

// A call that waits as long as the other side takes (as a cross-process call does); a peer that is
// gone or never was gives RPC_E_DISCONNECTED.
GVariant* Call(GDBusConnection* bus, const std::string& name, const std::string& path, const char* interface,
               const char* method, GVariant* arguments, const char* replyType, HRESULT& failure)
{
    GError* error = nullptr;
    // NO_AUTO_START keeps the bus from launching a service for a name nobody owns, and G_MAXINT
    // turns GDBus's timeout off. An answer of another type than replyType counts as an error too,
    // so callers can unpack the reply with a fixed format. Floating `arguments` are taken over by
    // the call.
    GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), interface, method, arguments,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  G_MAXINT, nullptr, &error);
    // `failure` is written on this path alone, so callers set it to S_OK first and look at it when
    // the reply is null.
    if (reply == nullptr)
    {
        failure = RPC_E_DISCONNECTED;
        if (error != nullptr)
        {
            // GDBus answers InvalidArgs when the arguments do not fit the signature the peer
            // declared. The peer is there in that case, so it is told apart from a lost one.
            if (error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_INVALID_ARGS)
                failure = E_INVALIDARG;
            g_error_free(error);
        }
    }
    return reply;
}

// A call that fails counts as no owner: `owned` stays FALSE and the failure code is dropped.
bool NameHasOwner(GDBusConnection* bus, const std::string& name)
{
    HRESULT failure = S_OK;
    Reply reply(Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "NameHasOwner", g_variant_new("(s)", name.c_str()), "(b)", failure));
    gboolean owned = FALSE;
    if (reply.value != nullptr)
        g_variant_get(reply.value, "(b)", &owned);
    return owned != FALSE;
}

// ---- Variants on the wire: (qv), the type and its value ----

// The number types: each travels as the D-Bus integer of its size and sign, and sits at the start
// of a variant's value (or where a by-reference form points).
struct NumberType
{
    VARTYPE type;
    size_t size;
    GVariant* (*encode)(const void* value);
    bool (*decode)(GVariant* value, void* slot); // false when the value is of another wire type
};

// Turns a C++ type and a D-Bus type letter into the two functions a NumberType points at. Number
// must have the size of the letter's wire type, since g_variant_get writes straight through the
// pointer: 'n' writes 2 bytes, 'i' and 'u' write 4.
template <class Number, char Signature> struct WireNumber
{
    static constexpr char text[2] = {Signature, 0};
    static GVariant* Encode(const void* value)
    {
        return g_variant_new(text, *static_cast<const Number*>(value));
    }
    static bool Decode(GVariant* value, void* slot)
    {
        // The peer sends the type number and the value separately, so they may disagree;
        // g_variant_get must not be given a format that does not fit the value.
        if (!g_variant_is_of_type(value, G_VARIANT_TYPE(text)))
            return false;
        g_variant_get(value, text, static_cast<Number*>(slot));
        return true;
    }
};

template <class Number, char Signature> constexpr NumberType MakeNumberType(VARTYPE type)
{
    return {type, sizeof(Number), &WireNumber<Number, Signature>::Encode,
            &WireNumber<Number, Signature>::Decode};
}

// The letter follows size and sign alone: VT_BOOL travels as 'n' like VT_I2, and the type number
// sent beside the value tells them apart. A further number type needs a row here and nothing else,
// as encoding, decoding and StoreReturned look it up through NumberOf.
constexpr NumberType NumberTypes[] = {
    MakeNumberType<int16_t, 'n'>(VT_I2),   MakeNumberType<VARIANT_BOOL, 'n'>(VT_BOOL),
    MakeNumberType<uint16_t, 'q'>(VT_UI2), MakeNumberType<int32_t, 'i'>(VT_I4),
    MakeNumberType<int32_t, 'i'>(VT_INT),  MakeNumberType<int32_t, 'i'>(VT_ERROR),
    MakeNumberType<uint32_t, 'u'>(VT_UI4), MakeNumberType<uint32_t, 'u'>(VT_UINT),
};

// Null means that the type is no plain number; callers then go on to their own switch.
const NumberType* NumberOf(VARTYPE type)
{
    for (const NumberType& number : NumberTypes)
        if (number.type == type)
            return &number;
    return nullptr;
}

// Objects travel as paths: "ao", empty for none, one path otherwise.
class ObjectCodec
{
public:
    virtual ~ObjectCodec() = default;
    // The path of the object, handed out for one reference; false when it cannot travel.
    virtual bool Encode(IUnknown* object, std::string& path) = 0;
    // A new reference, or null when the path names nothing.
    virtual IUnknown* Decode(const std::string& path) = 0;
};

// D-Bus has no null path, hence an array of none or one. An object that the codec refuses gives
// DISP_E_TYPEMISMATCH, while a null object is no error.
GVariant* EncodeObject(IUnknown* object, ObjectCodec& codec, HRESULT& failure)
{
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
    if (object != nullptr)
    {
        std::string path;
        if (!codec.Encode(object, path))
        {
            // The builder owns memory until it is ended, so an early return has to clear it.
            g_variant_builder_clear(&paths);
            failure = DISP_E_TYPEMISMATCH;
            return nullptr;
        }
        g_variant_builder_add(&paths, "o", path.c_str());
    }
    return g_variant_builder_end(&paths);
}

// Sends the UTF-16 units as numbers and not as a D-Bus string, which must be valid UTF-8 without
// zeros, while a BSTR may hold zeros or lone surrogates. The three units A, 0, B become [65, 0,
// 66].
GVariant* EncodeText(const char16_t* text, UINT length)
{
    GVariantBuilder units;
    g_variant_builder_init(&units, G_VARIANT_TYPE("aq"));
    for (UINT i = 0; i < length; ++i)
        g_variant_builder_add(&units, "q", static_cast<guint16>(text[i]));
    return g_variant_builder_end(&units);
}

// The value of type `type` (without VT_BYREF) that `value` points at.
GVariant* EncodeValue(VARTYPE type, const void* value, ObjectCodec& codec, HRESULT& failure);

// Sends vt unchanged, VT_BYREF bit included, but the value itself in place of an address, which
// would mean nothing to the other process. VT_VARIANT by reference nests: pointing at a VT_I4 of 7
// it becomes (16396, (3, 7)), where 16396 is VT_BYREF, 0x4000, plus VT_VARIANT, 12.
GVariant* EncodeVariant(const VARIANT& variant, ObjectCodec& codec, HRESULT& failure)
{
    GVariant* value = nullptr;
    if ((variant.vt & VT_BYREF) != 0)
    {
        if (variant.byref == nullptr)
        {
            failure = E_POINTER;
            return nullptr;
        }
        // Reads through the caller's pointer with the bit taken off. The other branch passes
        // &lVal, the start of the value union and so the address of whichever member vt names.
        value = EncodeValue(static_cast<VARTYPE>(variant.vt & ~VT_BYREF), variant.byref, codec, failure);
    }
    else
        value = EncodeValue(variant.vt, &variant.lVal, codec, failure);
    if (value == nullptr)
        return nullptr;
    return g_variant_new("(qv)", static_cast<guint16>(variant.vt), value);
}

// Returns a floating value that the enclosing g_variant_new or builder takes over, or null with
// `failure` set. `value` is the address of the value, so for a text or an object it points at the
// pointer.
GVariant* EncodeValue(VARTYPE type, const void* value, ObjectCodec& codec, HRESULT& failure)
{
    if (const NumberType* number = NumberOf(type))
        return number->encode(value);
    switch (type)
    {
    case VT_EMPTY:
    case VT_NULL:
        // The (qv) pair needs some value, so types without one send a byte that DecodeValue does
        // not look at.
        return g_variant_new_byte(0);
    case VT_BSTR:
    {
        const BSTR text = *static_cast<const BSTR*>(value);
        // SysStringLen gives the stored length, and 0 for a null BSTR, so null travels as empty
        // text and arrives as an empty BSTR that is not null.
        return EncodeText(text, SysStringLen(text));
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return EncodeObject(*static_cast<IUnknown* const*>(value), codec, failure);
    case VT_VARIANT:
        return EncodeVariant(*static_cast<const VARIANT*>(value), codec, failure);
    default:
        failure = DISP_E_BADVARTYPE;
        return nullptr;
    }
}

// A value of the type into `slot`, a variant of that type that then owns it.
bool DecodeValue(VARTYPE type, GVariant* value, ObjectCodec& codec, VARIANT& slot)
{
    // `vt` is set only when the value is in place, so a failed decode leaves VT_EMPTY and nothing
    // for the caller to clear.
    VariantInit(&slot);
    const auto is = [&](const char* wanted) { return g_variant_is_of_type(value, G_VARIANT_TYPE(wanted)); };
    const NumberType* number = NumberOf(type);
    if (number != nullptr)
    {
        if (!number->decode(value, &slot.lVal))
            return false;
        slot.vt = type;
        return true;
    }
    switch (type)
    {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_BSTR:
    {
        if (!is("aq"))
            return false;
        gsize length = 0;
        const auto* units = static_cast<const guint16*>(g_variant_get_fixed_array(value, &length, sizeof(guint16)));
        std::u16string text(length, u'\0');
        for (gsize i = 0; i < length; ++i)
            text[i] = static_cast<char16_t>(units[i]);
        // Made from the count and not up to a terminator, so zeros inside the text survive.
        slot.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(length));
        if (slot.bstrVal == nullptr)
            return false;
        break;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
    {
        if (!is("ao"))
            return false;
        if (g_variant_n_children(value) > 0)
        {
            const gchar* path = nullptr;
            // EncodeObject writes at most one path, so the first is the whole value. The text is
            // borrowed from `value`, not copied.
            g_variant_get_child(value, 0, "&o", &path);
            IUnknown* object = codec.Decode(path);
            if (object == nullptr)
                return false;
            if (type == VT_DISPATCH)
            {
                IDispatch* dispatch = nullptr;
                // VT_DISPATCH needs the IDispatch pointer, which may be another address than the
                // IUnknown. QueryInterface adds a reference of its own, so the one from Decode is
                // given up whether it succeeds or not.
                const HRESULT asked = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
                object->Release();
                if (FAILED(asked))
                    return false;
                slot.pdispVal = dispatch;
            }
            else
                slot.punkVal = object;
        }
        break;
    }
    default:
        return false;
    }
    slot.vt = type;
    return true;
}

// A (qv) without VT_BYREF into an owned variant; a nested variant for VT_VARIANT.
bool DecodeVariant(GVariant* typed, ObjectCodec& codec, VARIANT& out)
{
    // A VT_BYREF type is refused, as there is nothing here to hold what it would point at.
    // DecodeValue does not accept VT_VARIANT, so variants nest one level deep at most.
    VariantInit(&out);
    if (!g_variant_is_of_type(typed, G_VARIANT_TYPE("(qv)")))
        return false;
    guint16 type = 0;
    GVariant* value = nullptr;
    g_variant_get(typed, "(qv)", &type, &value);
    bool decoded = false;
    if ((type & VT_BYREF) == 0)
        decoded = DecodeValue(type, value, codec, out);
    g_variant_unref(value);
    return decoded;
}

// What a by-reference argument points at, held for the call on the serving side.
struct ReferencedValue
{
    VARIANT slot; // for VT_BYREF | VT_VARIANT the variant itself, else a variant of the pointed type
};

// Decodes one argument of the serving side; by-reference forms point into `held`.
bool DecodeArgument(GVariant* typed, ObjectCodec& codec, VARIANT& argument, ReferencedValue& held)
{
    // On failure both variants stay VT_EMPTY, which is why Server::Invoke can leave the failed
    // argument out of its cleanup.
    VariantInit(&argument);
    VariantInit(&held.slot);
    guint16 type = 0;
    GVariant* value = nullptr;
    g_variant_get(typed, "(qv)", &type, &value);
    bool decoded = false;
    if ((type & VT_BYREF) == 0)
        decoded = DecodeValue(type, value, codec, argument);
    else if ((type & ~VT_BYREF) == VT_VARIANT)
    {
        decoded = DecodeVariant(value, codec, held.slot);
        if (decoded)
        {
            argument.vt = type;
            argument.pvarVal = &held.slot;
        }
    }
    else
    {
        decoded = DecodeValue(static_cast<VARTYPE>(type & ~VT_BYREF), value, codec, held.slot);
        if (decoded)
        {
            argument.vt = type;
            // The called object writes through this address into held.slot, whose vt keeps the
            // pointed type, so clearing the slot later frees a text or object put there. `held`
            // must not move while `argument` is in use.
            argument.byref = &held.slot.lVal;
        }
    }
    g_variant_unref(value);
    return decoded;
}

// Writes what came back for a by-reference argument of the calling side into the place it points
// at, freeing what was there.
void StoreReturned(VARIANT& argument, GVariant* typed, ObjectCodec& codec)
{
    if ((argument.vt & VT_BYREF) == 0 || argument.byref == nullptr)
        return;
    guint16 type = 0;
    GVariant* value = nullptr;
    g_variant_get(typed, "(qv)", &type, &value);
    const VARTYPE pointed = static_cast<VARTYPE>(argument.vt & ~VT_BYREF);
    // An answer of another type than was sent is dropped and the caller's value stays, since the
    // memory behind byref fits the sent type alone.
    if (type == argument.vt)
    {
        if (pointed == VT_VARIANT)
        {
            VARIANT returned;
            // Decoded completely before the old value is cleared, so a failure leaves the caller's
            // variant as it was. The assignment then moves ownership, and `returned` is not
            // cleared.
            if (DecodeVariant(value, codec, returned))
            {
                VariantClear(argument.pvarVal);
                *argument.pvarVal = returned;
            }
        }
        else
        {
            VARIANT returned;
            if (DecodeValue(pointed, value, codec, returned))
            {
                // Copies just the bytes the type has: the byref of a VT_BOOL may point at 2 bytes
                // inside a larger structure, and writing 4 would run over the neighbour.
                if (const NumberType* number = NumberOf(pointed))
                    std::memcpy(argument.byref, &returned.lVal, number->size);
                else
                    switch (pointed)
                    {
                    case VT_BSTR:
                        SysFreeString(*argument.pbstrVal);
                        *argument.pbstrVal = returned.bstrVal;
                        break;
                    case VT_DISPATCH:
                    case VT_UNKNOWN:
                        if (*argument.ppunkVal != nullptr)
                            (*argument.ppunkVal)->Release();
                        *argument.ppunkVal = returned.punkVal;
                        break;
                    default:
                        VariantClear(&returned);
                        break;
                    }
            }
        }
    }
    g_variant_unref(value);
}

// ---- The calling side: one stand-in per remote object ----

std::mutex g_dispatchInterfacesLock;
// Beyond IUnknown and IDispatch, RemoteObject::QueryInterface refuses interfaces that are not
// listed here without asking the peer.
std::vector<IID> g_dispatchInterfaces;

bool IsDispatchInterface(REFIID iid)
{
    const std::lock_guard<std::mutex> hold(g_dispatchInterfacesLock);
    return std::find(g_dispatchInterfaces.begin(), g_dispatchInterfaces.end(), iid) != g_dispatchInterfaces.end();
}

class RemoteObject;
std::mutex g_remoteLock;
std::map<std::tuple<GDBusConnection*, std::string, std::string>, RemoteObject*> g_remotes;

// Forwards IDispatch calls to one object of the peer. `references` counts the users in this
// process, `remoteReferences` how often the path was received; the last Release gives the latter
// back to the peer in one call.
class RemoteObject final : public IDispatch
{
public:
    // A new reference to the stand-in of the object, which the peer handed out once more.
    static RemoteObject* Get(GDBusConnection* bus, const std::string& name, const std::string& path)
    {
        const std::lock_guard<std::mutex> hold(g_remoteLock);
        auto key = std::make_tuple(bus, name, path);
        auto found = g_remotes.find(key);
        if (found != g_remotes.end())
        {
            ++found->second->references;
            ++found->second->remoteReferences;
            return found->second;
        }
        auto* made = new RemoteObject(bus, name, path);
        g_remotes.emplace(std::move(key), made);
        return made;
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // Answered without asking the peer, as Server::Export refuses objects that have no
        // IDispatch. Both interfaces give the same address, on which the comparison in
        // Codec::Encode relies.
        if (iid == IID_IUnknown || iid == IID_IDispatch)
        {
            AddRef();
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        // The stand-in has IDispatch's slots only: another interface is handed out only when the
        // program declared it as used through them, and the object has it.
        if (!IsDispatchInterface(iid))
            return E_NOINTERFACE;
        HRESULT failure = S_OK;
        const std::string text = QoUTF16ToUTF8(QoGuidText(iid));
        Reply reply(Call(bus, name, path, InterfaceName, "QueryInterface", g_variant_new("(s)", text.c_str()),
                         "(i)", failure));
        if (reply.value == nullptr)
            return failure;
        gint32 result = E_NOINTERFACE;
        g_variant_get(reply.value, "(i)", &result);
        // The peer keeps no reference for this question, so success adds a local one only, and the
        // same address serves for the declared interface.
        if (SUCCEEDED(result))
        {
            AddRef();
            *object = static_cast<IDispatch*>(this);
        }
        return result;
    }
    ULONG AddRef() override
    {
        const std::lock_guard<std::mutex> hold(g_remoteLock);
        return ++references;
    }
    ULONG Release() override
    {
        uint32_t handedOut = 0;
        {
            const std::lock_guard<std::mutex> hold(g_remoteLock);
            if (--references != 0)
                return references;
            g_remotes.erase(std::make_tuple(bus, name, path));
            handedOut = remoteReferences;
        }
        // No answer is awaited: the peer may be gone already.
        if (!g_dbus_connection_is_closed(bus))
            g_dbus_connection_call(bus, name.c_str(), path.c_str(), InterfaceName, "Release",
                                   g_variant_new("(u)", handedOut), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                                   nullptr, nullptr, nullptr);
        delete this;
        return 0;
    }

    // Zero tells callers that there is no type information, which agrees with E_NOTIMPL from
    // GetTypeInfo.
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info != nullptr)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (names == nullptr || ids == nullptr || count == 0)
            return E_INVALIDARG;
        GVariantBuilder texts;
        g_variant_builder_init(&texts, G_VARIANT_TYPE("as"));
        for (UINT i = 0; i < count; ++i)
        {
            // Positions have to match `ids`, so a null name goes as empty text and is not left
            // out.
            const std::string text = names[i] ? QoUTF16ToUTF8(names[i]) : std::string();
            g_variant_builder_add(&texts, "s", text.c_str());
        }
        HRESULT failure = S_OK;
        Reply reply(Call(bus, name, path, InterfaceName, "GetIDsOfNames", g_variant_new("(as)", &texts), "(iai)",
                         failure));
        if (reply.value == nullptr)
            return failure;
        gint32 result = E_FAIL;
        GVariant* found = nullptr;
        g_variant_get(reply.value, "(i@ai)", &result, &found);
        gsize length = 0;
        const auto* values = static_cast<const gint32*>(g_variant_get_fixed_array(found, &length, sizeof(gint32)));
        // The length of the answer is the peer's choice. With a count of 3 and two values sent,
        // ids[2] becomes DISPID_UNKNOWN.
        for (UINT i = 0; i < count; ++i)
            ids[i] = i < length ? values[i] : DISPID_UNKNOWN;
        g_variant_unref(found);
        return result;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                   UINT* argumentError) override
    {
        // A null array is accepted when its count is 0, as the loops below then do not touch it.
        if (parameters == nullptr || (parameters->cArgs > 0 && parameters->rgvarg == nullptr) ||
            (parameters->cNamedArgs > 0 && parameters->rgdispidNamedArgs == nullptr))
            return E_INVALIDARG;
        Codec codec(*this);
        GVariantBuilder arguments, named;
        g_variant_builder_init(&arguments, G_VARIANT_TYPE("a(qv)"));
        g_variant_builder_init(&named, G_VARIANT_TYPE("ai"));
        // The arguments keep the order of rgvarg, which COM callers fill with the last argument
        // first. The server passes the array on as it stands, so neither side reverses it.
        for (UINT i = 0; i < parameters->cArgs; ++i)
        {
            HRESULT failure = S_OK;
            GVariant* argument = EncodeVariant(parameters->rgvarg[i], codec, failure);
            if (argument == nullptr)
            {
                // No g_variant_new has taken the builders over yet, so both are cleared here. The
                // index reported is the position in rgvarg.
                g_variant_builder_clear(&arguments);
                g_variant_builder_clear(&named);
                if (argumentError != nullptr)
                    *argumentError = i;
                return failure;
            }
            g_variant_builder_add_value(&arguments, argument);
        }
        for (UINT i = 0; i < parameters->cNamedArgs; ++i)
            g_variant_builder_add(&named, "i", parameters->rgdispidNamedArgs[i]);
        HRESULT failure = S_OK;
        // g_variant_new ends both builders, so they need no clearing from here on, even when the
        // call fails.
        Reply reply(Call(bus, name, path, InterfaceName, "Invoke",
                         g_variant_new("(iqa(qv)ai)", id, static_cast<guint16>(flags), &arguments, &named),
                         "(i(qv)a(qv))", failure));
        if (reply.value == nullptr)
            return failure;
        gint32 answer = E_FAIL;
        GVariant* value = nullptr;
        GVariant* after = nullptr;
        g_variant_get(reply.value, "(i@(qv)@a(qv))", &answer, &value, &after);
        if (result != nullptr && !DecodeVariant(value, codec, *result))
            VariantInit(result);
        // The server sends an empty array when it could not send the arguments back; the counts
        // then differ and the caller's by-reference values stay as they were. Otherwise values are
        // stored even when the answer is a failure code.
        if (g_variant_n_children(after) == parameters->cArgs)
            for (UINT i = 0; i < parameters->cArgs; ++i)
            {
                GVariant* returned = g_variant_get_child_value(after, i);
                StoreReturned(parameters->rgvarg[i], returned, codec);
                g_variant_unref(returned);
            }
        g_variant_unref(value);
        g_variant_unref(after);
        return answer;
    }

private:
    // Objects of this peer travel by path; others cannot.
    class Codec : public ObjectCodec
    {
    public:
        explicit Codec(RemoteObject& owner) : owner(owner) {}
        bool Encode(IUnknown* object, std::string& path) override
        {
            IUnknown* identity = nullptr;
            if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
                return false;
            identity->Release();
            const std::lock_guard<std::mutex> hold(g_remoteLock);
            for (const auto& [key, remote] : g_remotes)
                if (static_cast<IUnknown*>(static_cast<IDispatch*>(remote)) == identity &&
                    std::get<0>(key) == owner.bus && std::get<1>(key) == owner.name)
                {
                    path = std::get<2>(key);
                    return true;
                }
            return false;
        }
        IUnknown* Decode(const std::string& path) override
        {
            // The peer counted this path once when it encoded it, and Get records the same one
            // here.
            return static_cast<IDispatch*>(RemoteObject::Get(owner.bus, owner.name, path));
        }

    private:
        RemoteObject& owner;
    };

    RemoteObject(GDBusConnection* bus, const std::string& name, const std::string& path)
        : bus(G_DBUS_CONNECTION(g_object_ref(bus))), name(name), path(path)
    {
    }
    ~RemoteObject() { g_object_unref(bus); }

    // A reference of its own, so calls go on reaching the same peer after SessionBus has moved to
    // another connection.
    GDBusConnection* bus;
    std::string name;
    std::string path;
    ULONG references = 1;
    uint32_t remoteReferences = 1;
};

// ---- The running object table ----

class Moniker final : public QoComObject<QoComInterface<IMoniker, IID_IMoniker>>
{
public:
    explicit Moniker(std::string name) : name(std::move(name)) {}
    HRESULT GetDisplayName(void*, IMoniker*, LPOLESTR* text) override
    {
        if (text == nullptr)
            return E_POINTER;
        *text = QoComTaskText(QoUTF8ToUTF16(name));
        return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // RunningObjectTable reads the bus name through this and not through GetDisplayName.
    const std::string& GetName() const { return name; }

private:
    ~Moniker() = default;
    std::string name;
};

// The names of instances on the bus, in name order.
std::vector<std::string> RunningNames(GDBusConnection* bus, HRESULT& failure)
{
    // An empty list has two meanings that `failure` tells apart: without instances on the bus it
    // stays as the caller set it, after a failed call it holds a code.
    std::vector<std::string> names;
    Reply reply(Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                     nullptr, "(as)", failure));
    if (reply.value == nullptr)
        return names;
    GVariantIter* iterator = nullptr;
    const gchar* name = nullptr;
    g_variant_get(reply.value, "(as)", &iterator);
    const size_t prefix = std::strlen(QoComBusNamePrefix);
    while (g_variant_iter_loop(iterator, "&s", &name))
        if (std::strncmp(name, QoComBusNamePrefix, prefix) == 0)
            names.emplace_back(name);
    g_variant_iter_free(iterator);
    // D-Bus promises no order for ListNames.
    std::sort(names.begin(), names.end());
    return names;
}

// Walks a snapshot of the names, so programs that start or end meanwhile do not disturb the
// position. Reset asks the bus again, and Clone copies the present snapshot with its position.
// `next` stays between 0 and names.size().
class MonikerEnumeration final : public QoComObject<QoComInterface<IEnumMoniker, IID_IEnumMoniker>>
{
public:
    explicit MonikerEnumeration(GDBusConnection* bus) : bus(G_DBUS_CONNECTION(g_object_ref(bus))) {}
    HRESULT Fill()
    {
        HRESULT failure = S_OK;
        names = RunningNames(bus, failure);
        next = 0;
        return failure;
    }
    HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override
    {
        // With a count of 1 the return code alone tells whether a moniker was given, so `fetched`
        // may be null then.
        if (monikers == nullptr || (count > 1 && fetched == nullptr))
            return E_POINTER;
        ULONG given = 0;
        // With three names, Next(2) gives two and S_OK; a second Next(2) gives one, sets `fetched`
        // to 1 and returns S_FALSE. Array slots past the given ones are not written.
        while (given < count && next < names.size())
            monikers[given++] = new Moniker(names[next++]);
        if (fetched != nullptr)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // `next` never passes the end, so the subtraction cannot wrap. With one name left, Skip(5)
        // moves to the end and returns S_FALSE.
        const size_t left = names.size() - next;
        next += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override { return Fill(); }
    HRESULT Clone(IEnumMoniker** copy) override
    {
        if (copy == nullptr)
            return E_POINTER;
        auto* made = new MonikerEnumeration(bus);
        made->names = names;
        made->next = next;
        *copy = made;
        return S_OK;
    }

private:
    ~MonikerEnumeration() { g_object_unref(bus); }
    GDBusConnection* bus;
    std::vector<std::string> names;
    size_t next = 0;
};

// Uses the bus itself as the table: nothing is registered here, and a program counts as running
// while its bus name has an owner.
class RunningObjectTable final
    : public QoComObject<QoComInterface<IRunningObjectTable, IID_IRunningObjectTable>>
{
public:
    // Takes over the caller's reference without adding one, unlike MonikerEnumeration; the
    // destructor gives it up.
    explicit RunningObjectTable(GDBusConnection* bus) : bus(bus) {}
    HRESULT IsRunning(IMoniker* moniker) override
    {
        // The bus name can be read from this program's own Moniker class only, so another
        // implementation of IMoniker is refused, and so is null.
        auto* known = dynamic_cast<Moniker*>(moniker);
        if (known == nullptr)
            return E_INVALIDARG;
        return NameHasOwner(bus, known->GetName()) ? S_OK : S_FALSE;
    }
    HRESULT GetObject(IMoniker* moniker, IUnknown** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        auto* known = dynamic_cast<Moniker*>(moniker);
        if (known == nullptr)
            return E_INVALIDARG;
        if (!NameHasOwner(bus, known->GetName()))
            return MK_E_UNAVAILABLE;
        *object = static_cast<IDispatch*>(RemoteObject::Get(bus, known->GetName(), "/"));
        return S_OK;
    }
    HRESULT EnumRunning(IEnumMoniker** monikers) override
    {
        if (monikers == nullptr)
            return E_POINTER;
        *monikers = nullptr;
        auto* made = new MonikerEnumeration(bus);
        // The names are fetched before the enumeration is handed out, so a lost bus is reported
        // here and not taken for an empty list.
        const HRESULT filled = made->Fill();
        if (FAILED(filled))
        {
            made->Release();
            return filled;
        }
        *monikers = made;
        return S_OK;
    }

private:
    ~RunningObjectTable() { g_object_unref(bus); }
    GDBusConnection* bus;
};

// ---- Started programs ----

std::mutex g_childrenLock;
// Started programs that have not been waited for. A child is added only once its start has
// succeeded, so ReapChildren on another thread cannot take the exit status that QoStartLocalServer
// is polling for.
std::vector<pid_t> g_children;
// Keeps the bus names of several starts in this process apart; the process id in the name does so
// between processes.
std::atomic<unsigned> g_instanceNumber{0};

// Programs that ended since are reaped; the others live on as the products they are.
void ReapChildren()
{
    const std::lock_guard<std::mutex> hold(g_childrenLock);
    std::erase_if(g_children,
                  [](pid_t child)
                  {
                      int status = 0;
                      // waitpid gives 0 while the child runs. Its pid after the end, or -1 when
                      // there is nothing to wait for, both drop the entry.
                      return waitpid(child, &status, WNOHANG) != 0;
                  });
}

// ---- The serving side ----

class Server
{
public:
    // Borrows the connection, so the owner has to keep its reference until the server is
    // destroyed, as QoComServeObjects does.
    explicit Server(GDBusConnection* bus) : bus(bus)
    {
        info = g_dbus_node_info_new_for_xml(Introspection, nullptr);
    }
    ~Server()
    {
        for (auto& [path, served] : exports)
        {
            g_dbus_connection_unregister_object(bus, served.registration);
            served.dispatch->Release();
            served.identity->Release();
        }
        g_dbus_node_info_unref(info);
    }

    // The object's path; counts one more reference of the clients. Empty when it cannot be served.
    std::string Export(IUnknown* object, const std::string& wanted = std::string())
    {
        // Objects are known by their IUnknown pointer, which COM keeps the same whichever
        // interface is asked, so one object gets one path. Handing the same object out twice gives
        // "/o1" both times and a count of 2.
        IUnknown* identity = nullptr;
        if (object == nullptr || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
            return {};
        if (const auto known = paths.find(identity); known != paths.end())
        {
            // The entry holds its own reference from the first export, so the one just taken is
            // surplus.
            identity->Release();
            ++exports[known->second].handedOut;
            return known->second;
        }
        IDispatch* dispatch = nullptr;
        if (FAILED(identity->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        {
            identity->Release();
            return {};
        }
        // A number is not given out again after its object is gone, so a late call with an old
        // path does not reach a newer object.
        const std::string path = wanted.empty() ? "/o" + std::to_string(++made) : wanted;
        static const GDBusInterfaceVTable table = {&Server::OnCall, nullptr, nullptr, {}};
        // OnCall gets `this` as its data and runs in the main context of the registering thread,
        // which is the one running the loop in QoComServeObjects. That is why the tables have no
        // lock.
        const guint registration =
            g_dbus_connection_register_object(bus, path.c_str(), info->interfaces[0], &table, this, nullptr, nullptr);
        if (registration == 0)
        {
            dispatch->Release();
            identity->Release();
            return {};
        }
        // Both references taken above move into the entry, and this first handing out is counted
        // as 1.
        exports[path] = Served{identity, dispatch, 1, registration};
        paths[identity] = path;
        return path;
    }

private:
    struct Served
    {
        IUnknown* identity;
        IDispatch* dispatch;
        uint64_t handedOut;
        guint registration;
    };

    class Codec : public ObjectCodec
    {
    public:
        explicit Codec(Server& server) : server(server) {}
        // Encoding on this side is a handing out: an unknown object gets its path now, a known one
        // is counted once more.
        bool Encode(IUnknown* object, std::string& path) override
        {
            path = server.Export(object);
            return !path.empty();
        }
        IUnknown* Decode(const std::string& path) override
        {
            // A path that is not exported gives null, which ends as DISP_E_TYPEMISMATCH in Invoke.
            const auto found = server.exports.find(path);
            if (found == server.exports.end())
                return nullptr;
            found->second.identity->AddRef();
            return found->second.identity;
        }

    private:
        Server& server;
    };

    static void OnCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* server = static_cast<Server*>(data);
        const auto found = server->exports.find(path);
        if (found == server->exports.end())
        {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject",
                                                       path);
            return;
        }
        Served& served = found->second;
        if (std::strcmp(method, "GetIDsOfNames") == 0)
        {
            GVariantIter* iterator = nullptr;
            g_variant_get(parameters, "(as)", &iterator);
            std::vector<std::u16string> names;
            const gchar* text = nullptr;
            while (g_variant_iter_loop(iterator, "&s", &text))
                names.push_back(QoUTF8ToUTF16(text));
            g_variant_iter_free(iterator);
            // Filled in a second pass: while `names` still grew its strings could move, and
            // pointers into short ones would dangle.
            std::vector<LPOLESTR> pointers;
            for (std::u16string& name : names)
                pointers.push_back(name.data());
            // Preset, so an id the object does not write goes out as DISPID_UNKNOWN.
            std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
            const HRESULT result =
                names.empty() ? E_INVALIDARG
                              : served.dispatch->GetIDsOfNames(IID_NULL, pointers.data(), UINT(names.size()),
                                                               LOCALE_USER_DEFAULT, ids.data());
            GVariantBuilder answer;
            g_variant_builder_init(&answer, G_VARIANT_TYPE("ai"));
            for (DISPID id : ids)
                g_variant_builder_add(&answer, "i", id);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(iai)", result, &answer));
        }
        else if (std::strcmp(method, "Invoke") == 0)
            server->Invoke(served, parameters, invocation);
        else if (std::strcmp(method, "QueryInterface") == 0)
        {
            const gchar* text = nullptr;
            g_variant_get(parameters, "(&s)", &text);
            CLSID iid{};
            HRESULT result = CLSIDFromString(QoUTF8ToUTF16(text).c_str(), &iid);
            if (SUCCEEDED(result))
            {
                void* object = nullptr;
                // A question only: the pointer is released at once, and later calls go through the
                // entry's dispatch pointer.
                result = served.identity->QueryInterface(iid, &object);
                if (SUCCEEDED(result) && object != nullptr)
                    static_cast<IUnknown*>(object)->Release();
            }
            else
                result = E_INVALIDARG;
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", result));
        }
        else if (std::strcmp(method, "Release") == 0)
        {
            guint32 count = 0;
            g_variant_get(parameters, "(u)", &count);
            g_dbus_method_invocation_return_value(invocation, nullptr);
            served.handedOut -= std::min<uint64_t>(count, served.handedOut);
            // The application object lives as long as the program.
            if (served.handedOut == 0 && found->first != "/")
            {
                // The erase comes last because it destroys the entry that `served` and `found`
                // refer to.
                g_dbus_connection_unregister_object(server->bus, served.registration);
                server->paths.erase(served.identity);
                served.dispatch->Release();
                served.identity->Release();
                server->exports.erase(found);
            }
        }
        else
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                       method);
    }

    void Invoke(Served& served, GVariant* parameters, GDBusMethodInvocation* invocation)
    {
        // The call may hand the object out and so change the table: hold the object for it.
        IDispatch* dispatch = served.dispatch;
        dispatch->AddRef();
        gint32 id = 0;
        guint16 flags = 0;
        GVariant* arguments = nullptr;
        GVariant* named = nullptr;
        g_variant_get(parameters, "(iq@a(qv)@ai)", &id, &flags, &arguments, &named);
        Codec codec(*this);
        const size_t count = g_variant_n_children(arguments);
        std::vector<VARIANT> values(count);
        // An array that does not move, since by-reference arguments point into its slots. Index i
        // belongs to the same argument here and in `values`.
        std::unique_ptr<ReferencedValue[]> held(new ReferencedValue[count]);
        HRESULT result = S_OK;
        size_t decoded = 0;
        // `decoded` counts the arguments that came through whole. If the third of four fails it
        // stays at 2: the object is not called, and the cleanup below covers those two.
        for (; decoded < count; ++decoded)
        {
            GVariant* argument = g_variant_get_child_value(arguments, decoded);
            const bool good = DecodeArgument(argument, codec, values[decoded], held[decoded]);
            g_variant_unref(argument);
            if (!good)
            {
                result = DISP_E_TYPEMISMATCH;
                break;
            }
        }
        gsize namedCount = 0;
        const auto* namedIds = static_cast<const gint32*>(g_variant_get_fixed_array(named, &namedCount, sizeof(gint32)));
        // A copy, because DISPPARAMS takes a writable pointer while the fixed array belongs to
        // `named`.
        std::vector<DISPID> namedList(namedIds, namedIds + namedCount);
        VARIANT answer;
        VariantInit(&answer);
        if (SUCCEEDED(result))
        {
            DISPPARAMS call{values.data(), namedList.data(), UINT(count), UINT(namedCount)};
            UINT argumentError = 0;
            result = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &call, &answer, nullptr,
                                      &argumentError);
        }
        HRESULT encodeFailure = S_OK;
        GVariant* value = EncodeVariant(answer, codec, encodeFailure);
        // The reply needs a (qv) in this place, so an answer of a type that cannot travel is
        // replaced by VT_EMPTY. A failure code from the call itself is kept.
        if (value == nullptr)
        {
            VARIANT empty;
            VariantInit(&empty);
            value = EncodeVariant(empty, codec, encodeFailure);
            if (SUCCEEDED(result))
                result = DISP_E_TYPEMISMATCH;
        }
        GVariantBuilder after;
        g_variant_builder_init(&after, G_VARIANT_TYPE("a(qv)"));
        bool allAfter = decoded == count;
        VARIANT unchanged;
        VariantInit(&unchanged);
        // Fillers keep the positions, so the client can match by index: a by-reference VT_I4 that
        // now holds 5 and a text passed by value go back as (16387, 5) and (0, 0).
        for (size_t i = 0; i < count && allAfter; ++i)
        {
            // Only what the caller passed by reference goes back (an object sent back would be
            // handed out once more without the caller taking it).
            GVariant* returned =
                EncodeVariant((values[i].vt & VT_BYREF) != 0 ? values[i] : unchanged, codec, encodeFailure);
            if (returned == nullptr)
                allAfter = false;
            else
                g_variant_builder_add_value(&after, returned);
        }
        if (!allAfter)
        {
            // All or nothing: a client that sent arguments sees a length other than its own count
            // and stores none of them.
            g_variant_builder_clear(&after);
            g_variant_builder_init(&after, G_VARIANT_TYPE("a(qv)"));
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(i@(qv)a(qv))", result, value, &after));
        VariantClear(&answer);
        for (size_t i = 0; i < decoded; ++i)
        {
            // A by-reference argument owns nothing itself. Its value lives in `held`, and clearing
            // that slot also frees what the object wrote there during the call.
            if ((values[i].vt & VT_BYREF) == 0)
                VariantClear(&values[i]);
            VariantClear(&held[i].slot);
        }
        g_variant_unref(arguments);
        g_variant_unref(named);
        dispatch->Release();
    }

    GDBusConnection* bus;
    GDBusNodeInfo* info = nullptr;
    // std::map keeps entries in place, so the `served` reference in OnCall survives exports made
    // during a call.
    std::map<std::string, Served> exports;
    // The reverse of `exports`, so Export can find the path of an object it already serves; the
    // two are changed together.
    std::map<IUnknown*, std::string> paths;
    unsigned made = 0;
};
} // namespace

// Declares that the program uses this interface through IDispatch's slots only, which lets
// RemoteObject::QueryInterface ask the peer for it. Declaring it twice changes nothing.
void QoComAllowDispatchInterface(REFIID iid)
{
    const std::lock_guard<std::mutex> hold(g_dispatchInterfacesLock);
    if (std::find(g_dispatchInterfaces.begin(), g_dispatchInterfaces.end(), iid) == g_dispatchInterfaces.end())
        g_dispatchInterfaces.push_back(iid);
}

// Gives the start of the bus names for one class. The letter in front is needed because an element
// of a bus name may not begin with a digit: {00000010-0000-0000-C000-000000000046} adds
// "C0000001000000000C000000000000046." to the common prefix, 34 characters.
std::string QoComClassBusPrefix(REFCLSID clsid)
{
    char text[64];
    std::snprintf(text, sizeof text, "C%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X.", clsid.Data1, clsid.Data2,
                  clsid.Data3, clsid.Data4[0], clsid.Data4[1], clsid.Data4[2], clsid.Data4[3], clsid.Data4[4],
                  clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
    return QoComBusNamePrefix + std::string(text);
}

// Makes a new table object on each successful call and passes the reference from SessionBus on to
// it. The first parameter is ignored.
HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** table)
{
    if (table == nullptr)
        return E_POINTER;
    *table = nullptr;
    GDBusConnection* bus = SessionBus();
    if (bus == nullptr)
        return E_FAIL;
    *table = new RunningObjectTable(bus);
    return S_OK;
}

// Starts the program, blocks until it owns the bus name passed to it, and asks its root object for
// `iid`. A program that ends early or misses the deadline gives CO_E_SERVER_EXEC_FAILURE.
HRESULT QoStartLocalServer(REFCLSID clsid, const std::u16string& program, REFIID iid, void** object)
{
    // The program the class names, by its full path: a bare name is not searched for, and the text is
    // one path, never a command line.
    const std::string path = QoUTF16ToUTF8(program);
    struct stat info
    {
    };
    // access alone would accept a directory, which usually has its execute bit set, so the file
    // type is checked as well.
    if (path.empty() || path.front() != '/' || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        access(path.c_str(), X_OK) != 0)
        return CO_E_APPNOTFOUND;
    BusReference bus(SessionBus());
    if (bus.value == nullptr)
        return CO_E_SERVER_EXEC_FAILURE;
    ReapChildren();
    // Process 4242 starting its first program gets the class prefix followed by "I4242_0". The
    // name is chosen here and passed as an argument, so the loop below knows which one to look
    // for.
    const std::string name = QoComClassBusPrefix(clsid) + "I" + std::to_string(getpid()) + "_" +
                             std::to_string(g_instanceNumber++);
    char* arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>("-Embedding"),
                         const_cast<char*>(name.c_str()), nullptr};
    pid_t child = 0;
    // The child inherits this environment, so it finds the session bus by the same variable.
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return CO_E_SERVER_EXEC_FAILURE;
    // The steady clock, so setting the system time neither shortens nor stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(QoComServerStartTimeout);
    bool owned = false;
    bool ended = false;
    while (!owned && !ended)
    {
        int status = 0;
        // Looked at before the name, so a program that crashes on start ends the wait at once and
        // not at the deadline.
        ended = waitpid(child, &status, WNOHANG) == child;
        owned = !ended && NameHasOwner(bus.value, name);
        if (!owned && !ended)
        {
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (!owned)
    {
        if (!ended)
        {
            // The blocking waitpid after the signal leaves no zombie behind. A program that ended
            // by itself was already reaped in the loop.
            kill(child, SIGTERM);
            int status = 0;
            waitpid(child, &status, 0);
        }
        return CO_E_SERVER_EXEC_FAILURE;
    }
    {
        const std::lock_guard<std::mutex> hold(g_childrenLock);
        g_children.push_back(child);
    }
    // Get records one handing out, which matches the 1 that Export counted for the root.
    RemoteObject* root = RemoteObject::Get(bus.value, name, "/");
    const HRESULT result = root->QueryInterface(iid, object);
    root->Release();
    return result;
}

// Serves `root` at "/" under the bus name and blocks until the connection closes, then returns 0.
// Without a bus or a root, or when the export or the name fails, it returns 1.
int QoComServeObjects(const std::string& busName, IUnknown* root)
{
    GDBusConnection* bus = SessionBus();
    if (bus == nullptr || root == nullptr)
    {
        if (bus != nullptr)
            g_object_unref(bus);
        return 1;
    }
    int exitCode = 1;
    {
        // In a scope of its own because the server borrows `bus`: its destructor unregisters the
        // objects and has to run before the unref below.
        Server server(bus);
        HRESULT failure = S_OK;
        // Exported before the name is requested, because QoStartLocalServer takes the name's
        // appearance as the sign that "/" can be called. Calls that arrive before the loop runs
        // wait in the main context.
        if (!server.Export(root, "/").empty())
        {
            // DBUS_NAME_FLAG_DO_NOT_QUEUE; 1 is DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER.
            Reply reply(Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "RequestName", g_variant_new("(su)", busName.c_str(), 4u), "(u)", failure));
            guint32 answer = 0;
            if (reply.value != nullptr)
                g_variant_get(reply.value, "(u)", &answer);
            // A failed call leaves `answer` at 0 and is treated like a refused name.
            if (answer == 1)
            {
                GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
                const gulong closed = g_signal_connect_swapped(bus, "closed", G_CALLBACK(g_main_loop_quit), loop);
                // Checked after the handler is connected: a connection already closed by then is
                // noticed here, a later close by the handler. Entering the loop after a close
                // nobody noticed would wait forever.
                if (!g_dbus_connection_is_closed(bus))
                    g_main_loop_run(loop);
                g_signal_handler_disconnect(bus, closed);
                g_main_loop_unref(loop);
                exitCode = 0;
            }
        }
    }
    root->Release();
    g_object_unref(bus);
    return exitCode;
}
