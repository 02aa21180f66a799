// The floor of `corvale render` for the benchmark's device: the same JSON
// lines for keys K0 ... K(N-1), NEC1 codes of device k / 256 and function
// k % 256, formatted the same way from durations worked out beforehand (each
// byte's bit pairs) and written through a 64 KiB buffer. What render spends beyond this is reading
// the library and expanding the forms.
//
//     corvale_render_floor N
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// NEC1 at 564 us units: a header, 32 bits least significant first (device,
// device complemented, function, function complemented), a stop mark and the
// rest of a 108 ms frame. The pairs of each byte value are worked out once.
struct Nec1 {
    int32_t byteDurations[256][16];
    int32_t byteTime[256];

    Nec1() {
        for (uint32_t byte = 0; byte < 256; ++byte) {
            byteTime[byte] = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int32_t space = (byte >> bit) & 1 ? 1692 : 564;
                byteDurations[byte][2 * bit] = 564;
                byteDurations[byte][2 * bit + 1] = -space;
                byteTime[byte] += 564 + space;
            }
        }
    }

    // The 68 durations of the code's once part.
    void Once(uint32_t device, uint32_t function, int32_t* d) const {
        const uint32_t bytes[4] = {device & 0xFF, ~device & 0xFF, function & 0xFF, ~function & 0xFF};
        d[0] = 9024;
        d[1] = -4512;
        int32_t total = 9024 + 4512 + 564;
        for (int b = 0; b < 4; ++b) {
            std::memcpy(d + 2 + 16 * b, byteDurations[bytes[b]], sizeof byteDurations[0]);
            total += byteTime[bytes[b]];
        }
        d[66] = 564;
        d[67] = -(108000 - total);
    }
};

char* Append(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* Durations(char* out, const int32_t* durations, size_t count) {
    *out++ = '[';
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) *out++ = ',';
        out = std::to_chars(out, out + 12, durations[i]).ptr;
    }
    *out++ = ']';
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const long keys = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    static const Nec1 nec1;
    const int32_t repeat[4] = {9024, -2256, 564, -96156};
    int32_t once[68];
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    char line[1024];
    for (long k = 0; k < keys; ++k) {
        const uint32_t device = static_cast<uint32_t>(k / 256), function = static_cast<uint32_t>(k % 256);
        nec1.Once(device, function, once);
        char* out = line;
        out = Append(out, "{\"key\":\"K");
        out = std::to_chars(out, out + 20, k).ptr;
        out = Append(out, "\",\"device\":");
        out = std::to_chars(out, out + 12, device).ptr;
        out = Append(out, ",\"function\":");
        out = std::to_chars(out, out + 12, function).ptr;
        out = Append(out, ",\"frequency\":38000,\"once\":");
        out = Durations(out, once, 68);
        out = Append(out, ",\"repeat\":");
        out = Durations(out, repeat, 4);
        out = Append(out, "}\n");
        std::fwrite(line, 1, static_cast<size_t>(out - line), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
