// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of zip, PNG and Ethernet (reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF): the check value of "123456789"
// is 0xCBF43926.
std::uint32_t crc32(const std::uint8_t *data, std::size_t size);
