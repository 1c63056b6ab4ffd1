#pragma once

// The product's name and version, and the texts made of them: the splash and About line, the idle
// text, the registry section of the window and toolbar state, the year that names installation keys
// and the maker's common folder. InitProductVersion runs first at start-up; everything else reads.

#include "Libs/qocore/QoString.h"

// The process-wide version fields.
struct QoProductVersion
{
    long year = 0;
    long release = 0; // 0 for a build that is no release
    long beta = 0;    // read only when release is 0
    long servicePack = 0;
};

// The fields as InitProductVersion leaves them (tests set other values).
QoProductVersion& GetProductVersionFields();

// Sets the version and registers the common folder as "%MorvaneCommonFolder%".
void InitProductVersion();

QoString GetFullProductName();
QoString GetProductCode();
QoString GetEditionLetter();
// The full product name after its second blank; empty when it has none.
QoString GetEditionWords();
// "2012 rel. 2 sp1 (x64)".
QoString GetVersionText();
// "2012r2sp1".
QoString GetShortVersionText();
// "version " and the long version text.
QoString GetVersionLine();
QoString GetYearText();
// The product word and the long version text: "Ontoforge v2012 rel. 2 sp1 (x64)".
QoString GetProductAndVersion();
// "UI_OFZ2012r2sp1_English": every version keeps its own window layout.
QoString GetUIStateSectionName();
// The developer build folder without its last character, else the maker's program-files folder
// with "Common" and the year.
QoString GetCommonFolder();
