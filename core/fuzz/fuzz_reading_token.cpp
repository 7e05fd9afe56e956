// The reading token (core/format/ReadingToken.h) against the fuzzer's bytes, taken three ways: as a
// token's text, which must be refused with a message or be a token this engine writes; as
// the fields of a token sealed with this build's key, which must be refused or give a
// reading whose token is those fields again and whose row forms as the page's engine forms
// it; and as a save's image, read with each way a stream can end, whose reading must come
// back from its token unchanged, and so must that of a whole save built from them
// (BuiltSave.h).
#include <cstdint>
#include <string>
#include <vector>

#include "core/format/ReadingToken.h"
#include "core/format/SaveIntegrity.h"
#include "core/format/TagSearch.h"
#include "core/fuzz/BuiltSave.h"
#include "core/fuzz/FuzzInput.h"
#include "core/fuzz/RowForms.h"
#include "core/report/FactTexts.h"
#include "core/report/ReportRow.h"
#include "core/util/CoreError.h"

using namespace vexmoor;
using fuzzing::fail;

namespace {

// The reading as the page's engine uses it: judged as a row in every form, its details.
void useReading(const core::SaveReading& reading) {
    const core::ReportRow row =
        core::judgedRow("t.sav", "2024-01-01T00:00:00", reading, core::ReloadParameters{});
    if (!fuzzing::JsonLine::valid(core::jsonLine(row))) fail("not one JSON object");
    for (const core::ProfileColumn profile :
         {core::ProfileColumn::Hidden, core::ProfileColumn::Shown})
        if (fuzzing::csvFieldCount(core::csvLine(row, profile, core::SeriesColumns::Hidden)) !=
            fuzzing::csvFieldCount(core::csvHeader(profile, core::SeriesColumns::Hidden)))
            fail("a CSV line of another number of fields than its header");
    for (const std::string_view key : core::detailKeys())
        core::detailText(row, key);
    core::tableCells(row, ",", core::ProfileColumn::Hidden, core::SeriesColumns::Hidden);
}

// The reading a token gives, or none when it is refused (with a message).
std::optional<core::SaveReading> decoded(const std::string& token) {
    try {
        return core::readingOfToken(token);
    } catch (const core::CoreError& e) {
        if (e.message().empty()) fail("a token refused without a message");
        return std::nullopt;
    }
}

// The readings of an image, as each way of a stream's end leaves it, come back from their
// tokens unchanged.
void checkTokensOf(std::vector<std::uint8_t> image) {
    const auto size = std::int32_t(image.size());
    image.resize(image.size() + std::size_t(core::kImageGuardBytes));
    using core::DecodeEnd;
    const std::optional<core::DecodeOutcome> outcomes[] = {
        std::nullopt,
        core::DecodeOutcome{size, DecodeEnd::EndCode},
        core::DecodeOutcome{size, DecodeEnd::EndCode, core::DecodeDamage::None, true},
        core::DecodeOutcome{size, DecodeEnd::Truncated},
        core::DecodeOutcome{size, DecodeEnd::Damaged},
        core::DecodeOutcome{size, DecodeEnd::OutputFull},
    };
    for (const auto& outcome : outcomes) {
        const core::SaveReading reading = core::readSave(image.data(), size, outcome);
        try {
            if (!(core::readingOfToken(core::readingToken(reading)) == reading))
                fail("a reading changed by its token");
        } catch (const core::CoreError& e) {
            fail("a reading's own token refused: " + e.message());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(data, data + size);
    if (const auto reading = decoded(text)) {
        if (core::readingToken(*reading) != text) fail("a token accepted that no engine writes");
        useReading(*reading);
    }

    const std::string sealed = core::sealedReadingToken({data, size});
    if (const auto reading = decoded(sealed)) {
        if (core::readingToken(*reading) != sealed) fail("fields accepted that read otherwise");
        useReading(*reading);
    }

    checkTokensOf(std::vector<std::uint8_t>(data, data + size));
    fuzzing::FuzzInput in(data, size);
    checkTokensOf(fuzzing::buildWholeSave(in).image);
    return 0;
}
