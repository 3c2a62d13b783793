// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The wire protocol's numbers: what each request's first byte asks for, the
// success codes of the replies, and the sizes the requests move data in.
namespace Request {
inline constexpr std::uint8_t PageWriteStart = 2; // acknowledged with 11, its data packs with 16
inline constexpr std::uint8_t PageData = 3;
inline constexpr std::uint8_t BlockRead = 4;
inline constexpr std::uint8_t Erase = 5;
inline constexpr std::uint8_t RegisterRead = 6;
inline constexpr std::uint8_t RegisterWrite = 7;
} // namespace Request

// Success codes that the reply handlers test themselves.
namespace ReplyCode {
inline constexpr std::uint8_t BlockData = 4;
inline constexpr std::uint8_t RegisterData = 6;
inline constexpr std::uint8_t PageAck = 11;
inline constexpr std::uint8_t Done = 16; // data pack, erase and register write acknowledged
} // namespace ReplyCode

// A block read moves 8 bytes; a page write 128 bytes in data packs of 8 (the
// 12-byte chips have one page of two packs).
inline constexpr int kBlockSize = 8;
inline constexpr int kProgramPageSize = 128;
inline constexpr int kDataPackSize = 8;
inline constexpr std::uint8_t kPacksPerPage = kProgramPageSize / kDataPackSize;
