// The bodies of the fuzz targets, shared with the tests that replay inputs
// which once went wrong. A failure that is not one of the program's own
// aborts the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvale::fuzz {

// Reads the bytes as a protocol file and loads it under every name it gives.
void ProtocolReader(const uint8_t* data, size_t size);
// Reads the bytes as a device file (beside a small protocol) and loads it.
void DeviceReader(const uint8_t* data, size_t size);
// Reads the bytes as each format the import takes (Pronto hex, Flipper .ir,
// lircd.conf) and as whatever the content is recognised as.
void Importers(const uint8_t* data, size_t size);
// Makes a remote of keys of the bytes, writes it in every foreign format and
// reads back what a format has a reader for.
void Writers(const uint8_t* data, size_t size);
// Reads the bytes as a protocol and evaluates each of its labels.
void Expression(const uint8_t* data, size_t size);
// A protocol text, then optionally "[KEYCODES]" and key lines of a device of
// that protocol: every key is expanded for what each output asks.
void Expansion(const uint8_t* data, size_t size);
// Reads the bytes as one IRP text and, what it says, as a protocol that is
// expanded; and as a file of IRP texts.
void IrpReader(const uint8_t* data, size_t size);
// Reads the bytes as an ADI key file, walks and edits the set, saves it.
void LirReader(const uint8_t* data, size_t size);
// A protocol text, then optionally "[CAPTURE]" and mode2 text: each capture
// is decoded with the protocol and two of the library's kind.
void Decode(const uint8_t* data, size_t size);
// Reads the bytes as mode2 text and decodes its captures.
void Mode2Reader(const uint8_t* data, size_t size);

}  // namespace corvale::fuzz
