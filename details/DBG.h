// The details window: one member per control, named as the control.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/Controls.h"

namespace corvale {

class Decoder;

// A straight line of the waveform, in twips of the window's client area.
struct Segment {
    int x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};

// Where on the plot a duration starts, and how long after the code's start.
struct TimeMark {
    int x;  // twips, as the segments
    int64_t Microseconds;
    bool operator==(const TimeMark&) const = default;
};

// A rectangle outline of the design.
struct Shape {
    int Left, Top, Width, Height;
};

struct DBG {
    std::string Caption = "IR Database Entry Details";
    int Width = 8625, Height = 5160, Left = 0, Top = 0;  // client area, twips
    bool Created = false;                                // made on first use, then kept
    bool Visible = false;

    Label Label7{{}, "IR Protocol"}, IRP{{}, "IRP"};
    Label Label8{{}, "Manufacturer"}, MFG{{}, "MFG"};
    Label Label9{{}, "Model"}, MDL{{}, "MDL"};
    Label Label10{{}, "Type"}, TYP{{}, "TYP"};
    Label Label3{{}, "Device"}, DVC{{}, "DVC"};
    Label Label4{{}, "Key"}, KEY{{}, "KEY"};
    Label Label6{{}, "Key Label"}, LBL{{}, "LBL"};
    Label Label1{{}, "Frequency"}, FRQ{{}, "40,000 HZ"};
    Label Label2{{}, "Burst Pair Count"}, BPC{{}, "BPC"};
    Label Label11{{}, "Once Count"}, ONC{{}, "ONC"};
    Label Label5{{}, "Repeat Count"}, RPT{{}, "RPT"};
    TextBox BurstList{{}, "Text1"};
    CheckBox HexOPT{{}, "HEX Display"};
    Button Next{{}, "Next"};
    Button Skip{{}, "Skip"};
    Button Finish{{}, "Finish"};
    Label Label12{{}, "Waveform"};
    std::array<OptionButton, 3> Option1{OptionButton{{}, "x1/2"}, OptionButton{{}, "x1", true}, OptionButton{{}, "x2"}};
    Button Command1{{}, "Adjust Suffix Display"};
    // The adjustment in force, and the button that sets it back to 0.
    Label SuffixValue{{}, "Suffix: off"};
    Button cmdSuffixReset{{}, "Reset"};
    // Whether the listing is decimal or hexadecimal.
    Label ListingBase{{}, ""};
    Button cmdCopy{{}, "Copy"};
    // The code as the Pronto hex export writes it.
    Button cmdCopyProntoHex{{}, "Copy as Pronto hex"};
    // Sends the key on show through the LIRC daemon; shown only when one
    // answers on its socket as the window opens.
    Button cmdSend{{false, false}, "Send"};
    // Which protocol of the library sends the code on show, and its values.
    Label Label13{{}, "Recognised"}, Recognised{{}, ""};
    std::string RecognisedAlso;  // "Sent the same by NEC2, ...": the tip of Recognised
    Shape Shape1{100, 3980, 8415, 1095};
    Shape Shape2{120, 3960, 8415, 1095};

    // The waveform as last drawn.
    std::vector<Segment> Waveform;
    std::vector<TimeMark> WaveformTimes;
    double WaveformScale = 0;  // twips per microsecond of what is drawn to scale

    // The decoder of the library's protocols, made when the window opens on
    // a library (or protocol list) other than the one it was made for.
    std::shared_ptr<const Decoder> Recogniser;
    std::string RecogniserLibrary;
    std::vector<std::string> RecogniserProtocols;
};

}  // namespace corvale
