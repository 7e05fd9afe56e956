/*
 * Turns the outcome of decoding a save and the facts found in its image into one verdict, and
 * words that verdict in English and Russian. readSave sets the order: the statistics come first
 * because the identity needs the GAME position they found, and the verdict needs both. No state is
 * kept between calls.
 */
#include "core/format/SaveIntegrity.h"

namespace vexmoor::core {

Integrity judgeIntegrity(const std::optional<DecodeOutcome>& decode, bool startsWithCiv3,
                         const SaveFacts& facts) {
    // Only a stream that reached its end code goes on to the image checks. A damaged stream whose
    // image also lacks a GAME record therefore reads Damaged, the cause rather than the
    // consequence.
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
    // Independent of the verdict: an image without a GAME record whose stream ended cleanly loses
    // nothing, and neither does a plain save, which has no decode.
    return decode && (decode->end != DecodeEnd::EndCode || decode->bytesAfterEnd);
}

Wording integrityWording(Integrity integrity) {
    switch (integrity) {
        case Integrity::Ok:
            return {"ok", "в порядке"};
        case Integrity::Truncated:
            return {"truncated", "обрезано"};
        case Integrity::Damaged:
            return {"damaged", "повреждено"};
        case Integrity::TooLarge:
            return {"too large", "слишком велико"};
        case Integrity::NotCiv3:
            return {"not a Civ3 save", "не сохранение Civ3"};
        case Integrity::NoGameRecord:
            return {"no GAME record", "нет записи GAME"};
        case Integrity::NoReloadRecords:
            return {"no reload records", "нет записей о перезагрузках"};
        case Integrity::ExtraBytes:
            return {"extra bytes", "лишние байты"};
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return {"ok", "в порядке"};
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
