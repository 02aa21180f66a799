// The decoder's fuzz targets: a protocol of the input decoding captures of
// the input, and mode2 text decoded with two protocols of the library's kind.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "decode/Decode.h"
#include "decode/Mode2.h"
#include "defs/Errors.h"
#include "host/Host.h"
#include "tests/fuzz/FuzzTargets.h"

namespace corvale::fuzz {

namespace {

// A pulse-distance and a bi-phase protocol, as the library writes them.
const char* const kProtocols[] = {
    "PROTOCOL=NEC1\nFREQUENCY=38000\nMODULATION=PWM\nBITORDER=LSB\nTIMEBASE=564\nONE=1,3\nZERO=1,1\n"
    "DEFINE D AS DEVICE\nDEFINE F AS FUNCTION\nFORM=[16 -8],D:8,~D:8,F:8,~F:8,[1 ^108000];[16 -4 1 ^108000]\n",
    "PROTOCOL=RC5\nFREQUENCY=36000\nMODULATION=PPM\nBITORDER=MSB\nTIMEBASE=889\nONE=-1,-1\nZERO=1,1\n"
    "DEFINE E = ^113778\nFORM=[1],1:1,0:1,D:5,F:6,[0],E;[1],1:1,0:1,D:5,F:6,[0],E\n",
};

// A NEC1 code of device 4, function 8, first frame and a repeat.
const char* const kDefaultCapture =
    "pulse 9024\nspace 4512\npulse 564\nspace 564\npulse 564\nspace 564\npulse 564\nspace 1692\n"
    "pulse 564\nspace 40000\npulse 9024\nspace 2256\npulse 564\n";

// Every capture decoded; an answer the decoder gives must hold what it says.
void DecodeAll(const Decoder& decoder, const std::vector<Mode2Capture>& captures) {
    for (const Mode2Capture& c : captures)
        for (const int32_t carrier : {0, 38000}) {
            const DecodeResult r = decoder.Decode({carrier, c.Durations});
            if (!r.Matches.empty() && (r.Refused || r.Matches[0].Protocol.empty())) std::abort();
        }
}

std::vector<ProtocolDef> Protocols(const std::string& extra) {
    QuietHost host;
    std::vector<ProtocolDef> protocols;
    for (const char* text : kProtocols) protocols.push_back(ReadProtocol(text, "fuzz.irp", host));
    if (!extra.empty()) protocols.push_back(ReadProtocol(extra, "input.irp", host));
    return protocols;
}

}  // namespace

void Decode(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t marker = text.find("[CAPTURE]\n");
    const std::string protocol = marker == std::string::npos ? text : text.substr(0, marker);
    const std::string capture = marker == std::string::npos ? kDefaultCapture : text.substr(marker + 10);
    std::vector<Mode2Problem> problems;
    try {
        DecodeAll(corvale::Decoder(Protocols(protocol)), ReadMode2(capture, problems));
    } catch (const CorvaleError&) {
        // A protocol the reader refuses is one of the program's own failures.
    }
}

void Mode2Reader(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const corvale::Decoder decoder(Protocols(""));
    std::vector<Mode2Problem> problems;
    LooksLikeMode2(text);
    const std::vector<Mode2Capture> captures = ReadMode2(text, problems);
    for (const Mode2Problem& p : problems)
        if (p.Line < 1 || p.Text.empty()) std::abort();
    DecodeAll(decoder, captures);
}

}  // namespace corvale::fuzz
