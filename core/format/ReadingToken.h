#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/SaveIntegrity.h"

// A save's reading (readSave) as a text that leaves the engine and comes back to it: the
// page's workers read saves, each with an engine of its own, and the page's engine judges
// what they read again at every change of the parameters, from this token. The token is
// data, never memory: lowercase hex of a format version, every fact by value (a fact that
// follows from others, such as the playing time per session, the number of human players
// or the product that a version names, is computed again rather than carried), and a SipHash-2-4 of
// both under a key that every engine of this build shares. A token another format wrote, or one
// changed or cut on the way, is refused with a message; so is one whose facts no reading holds.
//
// The key is no secret from the page, which holds the engine: the check tells this
// engine's tokens from anything else that reaches it (a slip of the page's code, a stale
// or mixed-up text), and the decoding takes every value as untrusted, so that even a token
// made with the key gives only a reading that readSave could have given.
namespace vexmoor::core {

// The token's format, its first byte: a change of the layout below changes it.
inline constexpr std::uint8_t kReadingTokenFormat = 1;

std::string readingToken(const SaveReading& reading);

// The reading a token holds; throws CoreError with the reason when it is not a token this
// engine wrote, or not one of a reading.
SaveReading readingOfToken(std::string_view token);

// The token of a format byte and the bytes of a reading as readingToken lays them out,
// with the check of this build: for the tests and the fuzz target, which try bytes that no
// reading gives.
std::string sealedReadingToken(std::span<const std::uint8_t> formatAndFields);

}  // namespace vexmoor::core
