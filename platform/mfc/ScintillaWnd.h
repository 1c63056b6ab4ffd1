#pragma once

// The editing component's window class "scintilla" (the name compared without case): CreateEx with it,
// or a CCtrlView of that class, makes a wxStyledTextCtrl that fills the window. The window answers the
// component's SCI_ messages in the component's own units (UTF-8 bytes of the document); numbers that a
// changed component used for messages of its own are refused here, since the stock component gives them
// other meanings. Notifications reach the window itself first as the reflected WM_NOTIFY, and its parent
// as WM_NOTIFY when the window's message map has no entry for the reflected one. Keys typed into the
// component reach the window as WM_KEYDOWN and WM_CHAR; the component sees them when the window's
// handling falls through to the default.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/dnd.h>

#include "platform/mfc/WndMessages.h"

class wxStyledTextCtrl;
class wxDataObjectComposite;

inline constexpr const char16_t* QO_SCINTILLA_CLASSW = u"Scintilla";

// Messages sent to a child by its parent for notifications it sends: MFC's reflection base.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

using Sci_Position = intptr_t;

// Messages of the component (the stock numbers).
constexpr UINT SCI_INSERTTEXT = 2003;
constexpr UINT SCI_CLEARALL = 2004;
constexpr UINT SCI_GETLENGTH = 2006;
constexpr UINT SCI_GETCHARAT = 2007;
constexpr UINT SCI_GETCURRENTPOS = 2008;
constexpr UINT SCI_GETANCHOR = 2009;
constexpr UINT SCI_GETSTYLEAT = 2010;
constexpr UINT SCI_REDO = 2011;
constexpr UINT SCI_SETUNDOCOLLECTION = 2012;
constexpr UINT SCI_SELECTALL = 2013;
constexpr UINT SCI_SETSAVEPOINT = 2014;
constexpr UINT SCI_CANREDO = 2016;
constexpr UINT SCI_SETVIEWWS = 2021;
constexpr UINT SCI_GOTOLINE = 2024;
constexpr UINT SCI_GOTOPOS = 2025;
constexpr UINT SCI_SETANCHOR = 2026;
constexpr UINT SCI_GETENDSTYLED = 2028;
constexpr UINT SCI_GETEOLMODE = 2030;
constexpr UINT SCI_SETEOLMODE = 2031;
constexpr UINT SCI_MARKERADD = 2043;
constexpr UINT SCI_MARKERDELETE = 2044;
constexpr UINT SCI_MARKERDELETEALL = 2045;
constexpr UINT SCI_MARKERGET = 2046;
constexpr UINT SCI_MARKERNEXT = 2047;
constexpr UINT SCI_MARKERPREVIOUS = 2048;
constexpr UINT SCI_STYLESETBACK = 2052;
constexpr UINT SCI_STYLESETBOLD = 2053;
constexpr UINT SCI_STYLESETITALIC = 2054;
constexpr UINT SCI_STYLESETSIZE = 2055;
constexpr UINT SCI_STYLESETFONT = 2056;
constexpr UINT SCI_STYLESETUNDERLINE = 2059;
constexpr UINT SCI_STYLEGETBOLD = 2483;
constexpr UINT SCI_STYLEGETSIZE = 2485;
constexpr UINT SCI_STYLEGETFONT = 2486;
constexpr UINT SCI_STYLEGETITALIC = 2484;
constexpr UINT SCI_STYLEGETUNDERLINE = 2488;
constexpr UINT SCI_SETSELFORE = 2067;
constexpr UINT SCI_SETSELBACK = 2068;
constexpr UINT SCI_SETCARETFORE = 2069;
constexpr UINT SCI_CLEARCMDKEY = 2071;
constexpr UINT SCI_SETWORDCHARS = 2077;
constexpr UINT SCI_BEGINUNDOACTION = 2078;
constexpr UINT SCI_ENDUNDOACTION = 2079;
constexpr UINT SCI_AUTOCCANCEL = 2101;
constexpr UINT SCI_AUTOCACTIVE = 2102;
constexpr UINT SCI_AUTOCCOMPLETE = 2104;
constexpr UINT SCI_AUTOCSETMAXHEIGHT = 2210;
constexpr UINT SCI_AUTOCSETDROPRESTOFWORD = 2270;
constexpr UINT SCI_GETCOLUMN = 2129;
constexpr UINT SCI_SETINDENTATIONGUIDES = 2132;
constexpr UINT SCI_GETREADONLY = 2140;
constexpr UINT SCI_SETSELECTIONSTART = 2142;
constexpr UINT SCI_GETSELECTIONSTART = 2143;
constexpr UINT SCI_SETSELECTIONEND = 2144;
constexpr UINT SCI_GETSELECTIONEND = 2145;
constexpr UINT SCI_FINDTEXT = 2150;
constexpr UINT SCI_GETFIRSTVISIBLELINE = 2152;
constexpr UINT SCI_GETLINE = 2153;
constexpr UINT SCI_GETLINECOUNT = 2154;
constexpr UINT SCI_SETSEL = 2160;
constexpr UINT SCI_GETSELTEXT = 2161;
constexpr UINT SCI_GETTEXTRANGE = 2162;
constexpr UINT SCI_POINTXFROMPOSITION = 2164;
constexpr UINT SCI_POINTYFROMPOSITION = 2165;
constexpr UINT SCI_LINEFROMPOSITION = 2166;
constexpr UINT SCI_POSITIONFROMLINE = 2167;
constexpr UINT SCI_LINESCROLL = 2168;
constexpr UINT SCI_SCROLLCARET = 2169;
constexpr UINT SCI_REPLACESEL = 2170;
constexpr UINT SCI_SETREADONLY = 2171;
constexpr UINT SCI_CANPASTE = 2173;
constexpr UINT SCI_CANUNDO = 2174;
constexpr UINT SCI_EMPTYUNDOBUFFER = 2175;
constexpr UINT SCI_UNDO = 2176;
constexpr UINT SCI_CUT = 2177;
constexpr UINT SCI_COPY = 2178;
constexpr UINT SCI_PASTE = 2179;
constexpr UINT SCI_CLEAR = 2180;
constexpr UINT SCI_SETTEXT = 2181;
constexpr UINT SCI_GETTEXT = 2182;
constexpr UINT SCI_GETTEXTLENGTH = 2183;
constexpr UINT SCI_GETDIRECTFUNCTION = 2184;
constexpr UINT SCI_GETDIRECTPOINTER = 2185;
constexpr UINT SCI_SETTARGETSTART = 2190;
constexpr UINT SCI_GETTARGETSTART = 2191;
constexpr UINT SCI_SETTARGETEND = 2192;
constexpr UINT SCI_GETTARGETEND = 2193;
constexpr UINT SCI_REPLACETARGET = 2194;
constexpr UINT SCI_REPLACETARGETRE = 2195;
constexpr UINT SCI_SEARCHINTARGET = 2197;
constexpr UINT SCI_SETSEARCHFLAGS = 2198;
constexpr UINT SCI_CALLTIPSHOW = 2200;
constexpr UINT SCI_CALLTIPCANCEL = 2201;
constexpr UINT SCI_SETFOLDLEVEL = 2222;
constexpr UINT SCI_GETFOLDLEVEL = 2223;
constexpr UINT SCI_GETLASTCHILD = 2224;
constexpr UINT SCI_GETFOLDPARENT = 2225;
constexpr UINT SCI_SHOWLINES = 2226;
constexpr UINT SCI_HIDELINES = 2227;
constexpr UINT SCI_GETLINEVISIBLE = 2228;
constexpr UINT SCI_SETFOLDEXPANDED = 2229;
constexpr UINT SCI_GETFOLDEXPANDED = 2230;
constexpr UINT SCI_TOGGLEFOLD = 2231;
constexpr UINT SCI_ENSUREVISIBLE = 2232;
constexpr UINT SCI_SETMARGINWIDTHN = 2242;
constexpr UINT SCI_GETMARGINWIDTHN = 2243;
constexpr UINT SCI_SETWRAPMODE = 2268;
constexpr UINT SCI_GETWRAPMODE = 2269;
constexpr UINT SCI_TEXTWIDTH = 2276;
constexpr UINT SCI_TEXTHEIGHT = 2279;
constexpr UINT SCI_APPENDTEXT = 2282;
constexpr UINT SCI_TARGETFROMSELECTION = 2287;
constexpr UINT SCI_LINELENGTH = 2350;
constexpr UINT SCI_SETVIEWEOL = 2356;
constexpr UINT SCI_GETVIEWEOL = 2355;
constexpr UINT SCI_SETMODEVENTMASK = 2359;
constexpr UINT SCI_LINESONSCREEN = 2370;
constexpr UINT SCI_SETSTATUS = 2382;
constexpr UINT SCI_ALLOCATE = 2446;
constexpr UINT SCI_COPYRANGE = 2419;
constexpr UINT SCI_COPYTEXT = 2420;
constexpr UINT SCI_SETPASTECONVERTENDINGS = 2467;
constexpr UINT SCI_GETCHARACTERPOINTER = 2520;
constexpr UINT SCI_SETCODEPAGE = 2037;
constexpr UINT SCI_STARTSTYLING = 2032;
constexpr UINT SCI_SETSTYLING = 2033;
constexpr UINT SCI_SETLEXER = 4001;
constexpr UINT SCI_COLOURISE = 4003;
constexpr UINT SCI_SETPROPERTY = 4004;
constexpr UINT SCI_SETKEYWORDS = 4005;

// Search flags.
constexpr unsigned SCFIND_WHOLEWORD = 0x2;
constexpr unsigned SCFIND_MATCHCASE = 0x4;
constexpr unsigned SCFIND_WORDSTART = 0x00100000;
constexpr unsigned SCFIND_REGEXP = 0x00200000;

// Line-end modes.
constexpr int SC_EOL_CRLF = 0;
constexpr int SC_EOL_CR = 1;
constexpr int SC_EOL_LF = 2;

// Fold levels.
constexpr int SC_FOLDLEVELBASE = 0x400;
constexpr int SC_FOLDLEVELWHITEFLAG = 0x1000;
constexpr int SC_FOLDLEVELHEADERFLAG = 0x2000;
constexpr int SC_FOLDLEVELNUMBERMASK = 0x0FFF;

// Modification types.
constexpr int SC_MOD_INSERTTEXT = 0x1;
constexpr int SC_MOD_DELETETEXT = 0x2;
constexpr int SC_MOD_CHANGESTYLE = 0x4;
constexpr int SC_MOD_CHANGEFOLD = 0x8;
constexpr int SC_PERFORMED_USER = 0x10;
constexpr int SC_PERFORMED_UNDO = 0x20;
constexpr int SC_PERFORMED_REDO = 0x40;
constexpr int SC_MULTISTEPUNDOREDO = 0x80;
constexpr int SC_LASTSTEPINUNDOREDO = 0x100;
constexpr int SC_MOD_CHANGEMARKER = 0x200;
constexpr int SC_MOD_BEFOREINSERT = 0x400;
constexpr int SC_MOD_BEFOREDELETE = 0x800;
constexpr int SC_MODEVENTMASKALL = 0x3FFFFF;

// Notification codes.
constexpr UINT SCN_STYLENEEDED = 2000;
constexpr UINT SCN_CHARADDED = 2001;
constexpr UINT SCN_SAVEPOINTREACHED = 2002;
constexpr UINT SCN_SAVEPOINTLEFT = 2003;
constexpr UINT SCN_MODIFYATTEMPTRO = 2004;
constexpr UINT SCN_KEY = 2005;
constexpr UINT SCN_DOUBLECLICK = 2006;
constexpr UINT SCN_UPDATEUI = 2007;
constexpr UINT SCN_MODIFIED = 2008;
constexpr UINT SCN_MACRORECORD = 2009;
constexpr UINT SCN_MARGINCLICK = 2010;
constexpr UINT SCN_NEEDSHOWN = 2011;
constexpr UINT SCN_PAINTED = 2013;
constexpr UINT SCN_USERLISTSELECTION = 2014;
constexpr UINT SCN_DWELLSTART = 2016;
constexpr UINT SCN_DWELLEND = 2017;
constexpr UINT SCN_ZOOM = 2018;
constexpr UINT SCN_HOTSPOTCLICK = 2019;
constexpr UINT SCN_HOTSPOTDOUBLECLICK = 2020;
constexpr UINT SCN_CALLTIPCLICK = 2021;
constexpr UINT SCN_AUTOCSELECTION = 2022;
constexpr UINT SCN_AUTOCCANCELLED = 2025;
constexpr UINT SCN_AUTOCCHARDELETED = 2026;
constexpr UINT SCN_HOTSPOTRELEASECLICK = 2027;
constexpr UINT SCN_FOCUSIN = 2028;
constexpr UINT SCN_FOCUSOUT = 2029;

// Modifier bits of notifications.
constexpr int SCMOD_SHIFT = 1;
constexpr int SCMOD_CTRL = 2;
constexpr int SCMOD_ALT = 4;

// The record of SCI_FINDTEXT, in component positions.
struct Sci_TextToFind
{
    struct
    {
        Sci_Position cpMin;
        Sci_Position cpMax;
    } chrg;
    const char* lpstrText;
    struct
    {
        Sci_Position cpMin;
        Sci_Position cpMax;
    } chrgText;
};

// The record of SCI_GETTEXTRANGE.
struct Sci_TextRange
{
    struct
    {
        Sci_Position cpMin;
        Sci_Position cpMax;
    } chrg;
    char* lpstrText;
};

// What a notification carries. Positions and lengths are the component's (bytes) as the window sends
// them; a filter installed on the window (QoScintillaSetNotifyFilter) may turn them into other units
// before the window's owners see them. text is the notification's text as UTF-16 (the inserted or
// removed text of a modification), valid while the notification is handled.
struct SCNotification
{
    NMHDR nmhdr;
    Sci_Position position;
    int ch;
    int modifiers;
    int modificationType;
    const char16_t* text;
    Sci_Position length;
    Sci_Position linesAdded;
    int message;
    uintptr_t wParam;
    intptr_t lParam;
    Sci_Position line;
    int foldLevelNow;
    int foldLevelPrev;
    int margin;
    int listType;
    int x;
    int y;
    int token;
    Sci_Position annotationLinesAdded;
    int updated;
    // The raw bytes of the notification's text and their count (the component's own form).
    const char* rawText;
    Sci_Position rawLength;
};

// The direct-call function SCI_GETDIRECTFUNCTION answers: calls the component without a window message.
using SciFnDirect = intptr_t (*)(void* pointer, unsigned message, uintptr_t wParam, intptr_t lParam);

// The component behind a window of the class; null for other windows.
wxStyledTextCtrl* QoScintillaControl(const CWnd* window);
// Calls that see every notification of the window before its owners, in the order installed; the
// call may change the record (positions into other units). Returns a key for removal.
using QoScintillaNotifyFilter = std::function<void(SCNotification& notification)>;
int QoScintillaAddNotifyFilter(const CWnd* window, QoScintillaNotifyFilter filter);
void QoScintillaRemoveNotifyFilter(const CWnd* window, int key);
// Puts text on the clipboard with its line ends turned into LF (what Copy and Cut give), and the
// RTF bytes beside it in the same object when there are any; a rectangular selection's lines carry
// the column marker, so that a paste puts them back as a rectangle.
void QoScintillaCopyToClipboard(const char* bytes, size_t length, const std::string& rtf = std::string(),
                                bool rectangular = false);
// The clipboard format of the RTF.
inline constexpr char QoScintillaRtfFormat[] = "text/rtf";
// The program's own format that marks the text beside it as a rectangular selection's lines.
inline constexpr char QoScintillaColumnFormat[] = "application/x-ontoforge-column-select";
// Inserts the lines of text as a rectangle: each at the column of pos (a component position) on
// successive lines, short lines padded with spaces, missing lines added; one undo step. The caret
// stays at pos.
void QoScintillaInsertRectangle(wxStyledTextCtrl* control, Sci_Position pos, const std::string& utf8);

// The drag of a window's selection, from its start to its drop: the data it offers (the text, the
// RTF beside it as Copy gives, the column marker for a rectangle) and what a drop of it does. A drop
// into the window it came from moves or copies the text itself in one undo step; a rectangle
// dropped into any window of the class goes in as a rectangle. Finish removes the moved text when
// the drop was elsewhere.
class QoScintillaDrag
{
public:
    explicit QoScintillaDrag(const CWnd* window);
    ~QoScintillaDrag();
    QoScintillaDrag(const QoScintillaDrag&) = delete;
    QoScintillaDrag& operator=(const QoScintillaDrag&) = delete;
    // Null when the window has no selection; owned by the drag.
    wxDataObjectComposite* Data() const { return data; }
    void Finish(wxDragResult result);
    // For the drop handling of the windows.
    struct Source;
    Source* source = nullptr;

private:
    wxDataObjectComposite* data = nullptr;
};
// The RTF bytes of a range (the component's positions) that Copy and Cut put beside the text.
using QoScintillaRichTextSource = std::function<std::string(Sci_Position start, Sci_Position end)>;
void QoScintillaSetRichTextSource(const CWnd* window, QoScintillaRichTextSource source);
// The RTF bytes of a rectangle: its pieces (the component's positions, top to bottom), each followed
// by a line end, as Copy, Cut and drags of a rectangular selection put them beside the text.
using QoScintillaRichRectangleSource =
    std::function<std::string(const std::vector<std::pair<Sci_Position, Sci_Position>>& pieces)>;
void QoScintillaSetRichRectangleSource(const CWnd* window, QoScintillaRichRectangleSource source);
// True when the number is one of a changed component's own messages, which this window refuses.
bool QoScintillaIsRefusedMessage(UINT message);

class QoClassProcedure;
// The procedure of the class for a class name ("scintilla" compared without case), else null.
std::unique_ptr<QoClassProcedure> QoMakeScintillaProcedure(const std::u16string& className);

// Message-map entry for the reflected notifications of the component: void fn(SCNotification*, LRESULT*).
#define ON_SCINTILLA_NOTIFY_REFLECT(fn)                                                                      \
    QO_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, LRESULT r = 0;                                                 \
                 self->fn(reinterpret_cast<SCNotification*>(lParam), &r); return r;)
