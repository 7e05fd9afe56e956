#include "core/SaveIntegrity.h"

#include "core/FactTexts.h"

namespace vexmoor::core {

Integrity judgeIntegrity(const std::optional<DecodeOutcome>& decode, bool startsWithCiv3,
                         const SaveFacts& facts) {
    if (decode) {
        switch (decode->end) {
            case DecodeEnd::EndCode:
                break;
            case DecodeEnd::Truncated:
                return Integrity::Truncated;
            case DecodeEnd::Damaged:
                return Integrity::Damaged;
            case DecodeEnd::OutputFull:
                return Integrity::TooLarge;
        }
    }
    if (!startsWithCiv3) return Integrity::NotCiv3;
    if (!facts.gameRecord) return Integrity::NoGameRecord;
    if (!facts.reloadSection) return Integrity::NoReloadRecords;
    if (!facts.reloadListWhole || facts.saveEnd == SaveEnd::Missing) return Integrity::Truncated;
    if (facts.saveEnd == SaveEnd::BytesAfter) return Integrity::ExtraBytes;
    if (decode && decode->bytesAfterEnd) return Integrity::ExtraBytes;
    return Integrity::Ok;
}

bool imageLosesInput(const std::optional<DecodeOutcome>& decode) {
    return decode && (decode->end != DecodeEnd::EndCode || decode->bytesAfterEnd);
}

std::string_view integrityText(Integrity integrity) {
    return integrityWording(integrity).english;
}

SaveReading readSave(const std::uint8_t* data, std::int32_t size,
                     const std::optional<DecodeOutcome>& decode) {
    SaveReading reading;
    reading.facts = analyseSave(data, size);
    reading.identity = readSaveIdentity(data, size, reading.facts.gameRecordAt);
    reading.integrity = judgeIntegrity(decode, reading.identity.startsWithCiv3, reading.facts);
    return reading;
}

}  // namespace vexmoor::core
