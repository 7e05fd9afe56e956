#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/format/Explode.h"
#include "core/format/SaveFacts.h"
#include "core/format/SaveIdentity.h"
#include "core/util/Wording.h"

// Whether a loaded file is a whole Civ3 save: how its compressed stream ended and what the
// image holds, in one verdict.
namespace vexmoor::core {

enum class Integrity : std::uint8_t {
    Ok,
    Truncated,        // the compressed stream ran out of input before its end code, or the
                      // image stops short of the save's end: the RPLS section's list is cut
                      // or lacks counted records, or the end bytes after it (a zero word, the
                      // PEER section, a C3X trailer) are cut or missing (core/format/ReloadList.h)
    Damaged,          // the compressed stream holds a code that cannot be decoded
    TooLarge,         // the stream decodes to more than an image holds
    NotCiv3,          // the image does not open with "CIV3"
    NoGameRecord,     // no GAME record that the statistics accept
    NoReloadRecords,  // no RPLS section
    ExtraBytes,       // a whole save, but bytes follow its end: after the end bytes of the
                      // image, or after the compressed stream's end code
};

// Checked in this order, the first that fails gives the verdict: the stream (a plain save
// has no decode), the header, the GAME record, the RPLS section, whether its list and the
// save's end after it are whole, bytes after the save's end or after the end code. Nothing in the
// format can tell changed bytes from the game's own: it carries no checksum, so a save with flipped
// bits can still read "ok".
Integrity judgeIntegrity(const std::optional<DecodeOutcome>& decode, bool startsWithCiv3,
                         const SaveFacts& facts);

// "ok", "truncated", "damaged", "too large", "not a Civ3 save", "no GAME record",
// "no reload records", "extra bytes".
std::string_view integrityText(Integrity integrity);

// The integrity in both languages ("truncated", "обрезано").
Wording integrityWording(Integrity integrity);

// Whether the image leaves out part of the file it was decoded from: a stream that did not
// end at its end code, or bytes after it. Written over that file, it loses them for good.
bool imageLosesInput(const std::optional<DecodeOutcome>& decode);

// What the image is, from its own bytes and from how it was decoded.
struct SaveReading {
    SaveFacts facts;
    SaveIdentity identity;
    Integrity integrity = Integrity::Ok;

    bool operator==(const SaveReading&) const = default;
};

// Reads the statistics, the identity and the integrity of the image data[0, size) (with its
// guard bytes, see analyseSave); decode is how it was decoded, none for a plain save.
SaveReading readSave(const std::uint8_t* data, std::int32_t size,
                     const std::optional<DecodeOutcome>& decode);

}  // namespace vexmoor::core
