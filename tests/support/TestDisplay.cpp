/*
 * Asks the X server about its screen, pointer, focus and windows, and sends it key presses. Each
 * public function takes the one display from Connection, gives up when it is null, and then opens
 * a Caught scope, so that an X error becomes a failed result instead of ending the program.
 * WindowsNamed hands its compiled pattern to Search, which walks the window tree with TitleMatches
 * and Shown. Its ids are decimal text that WindowOf turns back into window numbers. Caught scopes
 * share the globals previous and failed, so they must follow one another and never nest.
 */
#include "tests/support/TestDisplay.h"

#include <cstdint>
#include <cstdlib>

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <regex.h>

namespace test_display
{
namespace
{
// A failed open is kept as well: the first call decides, and later calls return the same null
// without trying again.
Display* Connection()
{
    // Opened once, on the display the test runs on; it stays open for the program's life.
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

// Errors of this connection's requests are expected (a window goes away while it is read) and are
// dropped; those of other connections in the process (the toolkit's) go to their own handler.
XErrorHandler previous = nullptr;
bool failed = false;

// Xlib's default handler ends the process, so returning from here is what lets a test outlive a
// window that has gone. The handler is set for the whole process, hence the check of which
// connection the error belongs to.
int OnError(Display* display, XErrorEvent* error)
{
    if (display == Connection())
    {
        failed = true;
        return 0;
    }
    return previous != nullptr ? previous(display, error) : 0;
}

// The requests of a scope with errors caught; Failed tells whether one went wrong.
class Caught
{
public:
    Caught()
    {
        // Cleared before the handler is installed, so that an error of an earlier scope does not
        // count against this one.
        failed = false;
        previous = XSetErrorHandler(&OnError);
    }
    ~Caught()
    {
        // Errors arrive later than the requests that cause them. Waiting for the server here
        // brings in the last ones while OnError is still installed; after the next line they would
        // reach the other handler.
        XSync(Connection(), False);
        XSetErrorHandler(previous);
    }
    bool Failed()
    {
        // Without this round trip the answer could be false only because the error had not arrived
        // yet.
        XSync(Connection(), False);
        return failed;
    }
};

Window WindowOf(const std::string& id)
{
    // Base 0 takes decimal as well as 0x ids. Text that is no number gives 0, which HasInputFocus
    // refuses.
    return static_cast<Window>(std::strtoul(id.c_str(), nullptr, 0));
}

int ShiftOf(unsigned long mask)
{
    // The position of the mask's lowest set bit: 0xFF00 gives 8. The test for zero keeps an empty
    // mask from looping for ever.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int Channel(unsigned long pixel, unsigned long mask)
{
    // An empty mask would make top zero and the division below fail.
    if (mask == 0)
        return 0;
    // Scales a channel of any width to 0..255. With mask 0xF800 and pixel 0x8000, value is 16 and
    // top is 31, so the result is 16 * 255 / 31 = 131.
    const unsigned long value = (pixel & mask) >> ShiftOf(mask);
    const unsigned long top = mask >> ShiftOf(mask);
    return static_cast<int>(value * 255 / top);
}
} // namespace

bool ScreenSize(int& width, int& height)
{
    Display* display = Connection();
    if (display == nullptr)
        return false;
    Caught errors;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool GrabArea(int x, int y, int width, int height, unsigned char* rgb)
{
    Display* display = Connection();
    // Negative sizes must be stopped here, because the casts to unsigned below would turn them
    // into huge ones.
    if (display == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0)
        return false;
    Caught errors;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    // Nothing has been written to rgb yet, so a failed grab leaves the caller's buffer as it was.
    if (image == nullptr || errors.Failed() || image->width != width || image->height != height)
    {
        if (image != nullptr)
            XDestroyImage(image);
        return false;
    }
    unsigned char* out = rgb;
    // Only with this exact layout can bytes be copied straight across: pixel 0x112233 lies in
    // memory as 33 22 11 and a spare byte, and goes out as 11 22 33. Other layouts take the slower
    // path through XGetPixel and Channel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF;
    for (int row = 0; row < height; ++row)
    {
        if (direct)
        {
            // The usual 24-bit screen: blue, green, red and a spare byte a pixel.
            const unsigned char* in = reinterpret_cast<const unsigned char*>(image->data) +
                                      size_t(row) * size_t(image->bytes_per_line);
            for (int column = 0; column < width; ++column, in += 4, out += 3)
            {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            continue;
        }
        for (int column = 0; column < width; ++column, out += 3)
        {
            const unsigned long pixel = XGetPixel(image, column, row);
            out[0] = static_cast<unsigned char>(Channel(pixel, image->red_mask));
            out[1] = static_cast<unsigned char>(Channel(pixel, image->green_mask));
            out[2] = static_cast<unsigned char>(Channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return true;
}

bool PointerAt(int& x, int& y)
{
    Display* display = Connection();
    if (display == nullptr)
        return false;
    Caught errors;
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    // The result is also False when the pointer is on another screen than this root window's.
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY,
                         &buttons) != False;
}

bool HasInputFocus(const std::string& id)
{
    Display* display = Connection();
    const Window window = WindowOf(id);
    if (display == nullptr || window == 0)
        return false;
    Caught errors;
    Window focus = 0;
    int revert = 0;
    // The focus can be None or PointerRoot, which are markers and not windows; the loop must not
    // ask for their parents.
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    // From the focus up to the root: the window or one of its parents.
    while (focus != None && focus != PointerRoot && focus != root)
    {
        if (focus == window)
            return true;
        Window parent = 0, top = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &top, &parent, &children, &count))
            return false;
        // Only the parent is wanted, but the list of children is allocated all the same and must
        // be freed at each step.
        if (children != nullptr)
            XFree(children);
        focus = parent;
    }
    return false;
}

int MenusShown()
{
    Display* display = Connection();
    if (display == nullptr)
        return 0;
    Caught errors;
    const Window root = DefaultRootWindow(display);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom menus[] = {XInternAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False),
                          XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False),
                          XInternAtom(display, "_NET_WM_WINDOW_TYPE_MENU", False)};
    Window top = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are looked at. The window manager leaves override-redirect
    // windows there instead of putting them in a frame.
    if (!XQueryTree(display, root, &top, &parent, &children, &count))
        return 0;
    int shown = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || !attributes.override_redirect ||
            attributes.map_state != IsViewable)
            continue;
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads at most eight atoms. A window without the property still gives Success, but with
        // format 0 and no data, so it is not counted.
        if (XGetWindowProperty(display, children[i], type, 0, 8, False, XA_ATOM, &actual, &format, &items,
                               &after, &data) != Success)
            continue;
        bool menu = false;
        if (data != nullptr && format == 32)
        {
            // Format-32 properties come as longs, whatever their size on the wire.
            const unsigned long* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long k = 0; k < items; ++k)
                for (Atom candidate : menus)
                    menu = menu || atoms[k] == candidate;
        }
        if (data != nullptr)
            XFree(data);
        // A window that lists several menu types counts once.
        shown += menu ? 1 : 0;
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

namespace
{
// Whether the window's title (WM_NAME) matches; a window without one has the empty title.
bool TitleMatches(Display* display, Window window, const regex_t& pattern)
{
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || property.nitems == 0)
    {
        if (property.value != nullptr)
            XFree(property.value);
        return regexec(&pattern, "", 0, nullptr, 0) == 0;
    }
    char** list = nullptr;
    int count = 0;
    bool matches = false;
    // A positive result is the number of characters that could not be converted, so such a title
    // is still compared; only negative results are errors.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list != nullptr)
    {
        for (int i = 0; i < count && !matches; ++i)
            matches = regexec(&pattern, list[i], 0, nullptr, 0) == 0;
        XFreeStringList(list);
    }
    XFree(property.value);
    return matches;
}

bool Shown(Display* display, Window window)
{
    XWindowAttributes attributes;
    // IsViewable also requires the window's ancestors to be mapped, so a mapped window inside a
    // hidden one does not count.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The children of the window that match, then those of each child's subtree in turn.
void Search(Display* display, Window window, const regex_t& pattern, std::vector<std::string>& found)
{
    Window top = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished ends only its own branch; the callers go on with its siblings.
    if (!XQueryTree(display, window, &top, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        if (TitleMatches(display, children[i], pattern) && Shown(display, children[i]))
            found.push_back(std::to_string(children[i]));
    // Goes into children that did not match or are hidden too. If A holds A1, A1 holds A1a and B
    // holds B1, the order is A, B, A1, A1a, B1.
    for (unsigned int i = 0; i < count; ++i)
        Search(display, children[i], pattern, found);
    if (children != nullptr)
        XFree(children);
}
} // namespace

std::vector<std::string> WindowsNamed(const std::string& pattern)
{
    std::vector<std::string> found;
    Display* display = Connection();
    regex_t compiled;
    // The pattern is compiled only when there is a display, and a failed compile leaves nothing to
    // free. A bad pattern gives an empty list, just as a missing server does.
    if (display == nullptr || regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0)
        return found;
    {
        Caught errors;
        for (int screen = 0; screen < ScreenCount(display); ++screen)
            Search(display, RootWindow(display, screen), compiled, found);
    }
    regfree(&compiled);
    return found;
}

bool PressKey(const std::string& keys)
{
    Display* display = Connection();
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor))
        return false;
    // The names of the modifiers that xdotool knows besides the key symbols' own.
    auto symbolName = [](const std::string& name) -> std::string
    {
        if (name == "alt")
            return "Alt_L";
        if (name == "ctrl" || name == "control")
            return "Control_L";
        if (name == "shift")
            return "Shift_L";
        if (name == "super")
            return "Super_L";
        if (name == "meta")
            return "Meta_L";
        return name;
    };
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    std::vector<KeyCode> codes;
    // Collects the key codes first and sends nothing, so an unknown name can still return with no
    // key pressed. An empty name, as in "ctrl+" or empty text, has no symbol and fails too.
    for (size_t from = 0; from <= keys.size();)
    {
        size_t plus = keys.find('+', from);
        if (plus == from && plus + 1 == keys.size())
            plus = std::string::npos; // "ctrl++": the last key is the plus sign
        const std::string name = keys.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        const KeySym symbol = XStringToKeysym(symbolName(name).c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
            return false;
        // A symbol on the key's second level needs Shift, as a hand types it.
        if (XkbKeycodeToKeysym(display, code, 0, 0) != symbol)
        {
            // For "A" on a key with a and A, level 0 is a and level 1 is A, so Shift_L goes in
            // before the key. A symbol found on neither level is refused.
            if (XkbKeycodeToKeysym(display, code, 0, 1) != symbol || shift == 0)
                return false;
            codes.push_back(shift);
        }
        codes.push_back(code);
        if (plus == std::string::npos)
            break;
        from = plus + 1;
    }
    if (codes.empty())
        return false;
    // One bit for each of 256 key codes. A key already down would combine with the ones sent here.
    char held[32];
    XQueryKeymap(display, held);
    for (char byte : held)
        if (byte != 0)
            return false;
    Caught errors;
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    // Releases in reverse order, so modifiers are held until the key is up: "alt+f" sends Alt
    // down, f down, f up, Alt up.
    for (size_t i = codes.size(); i-- > 0;)
        XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
    // The check also flushes the queued events and waits until the server has handled them. True
    // does not mean that the focused program has reacted yet.
    return !errors.Failed();
}
} // namespace test_display
