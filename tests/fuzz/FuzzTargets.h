// The bodies of the fuzz targets, shared with the tests that replay inputs
// which once went wrong.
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

}  // namespace corvale::fuzz
