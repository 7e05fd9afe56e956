// The whole analysis on arbitrary images: small ones, and full 12,000,001-byte ones whose
// last bytes come from the input (so records sit at the very end of the buffer), each
// loaded right after a longer image and in a session with another history. The report
// row must not depend on what earlier images left behind, and the one-pass search must
// agree with a plain scan. Its JSON and CSV must read as their forms.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/format/SaveFacts.h"
#include "core/format/SaveImage.h"
#include "core/format/SaveIntegrity.h"
#include "core/format/TagSearch.h"
#include "core/fuzz/RowForms.h"
#include "core/report/ReportRow.h"
#include "core/util/CoreError.h"

using namespace vexmoor;

namespace {

struct Session {
    core::SaveImage image;
    const core::ReloadParameters parameters{};

    // The row of the report in every form, or the error of the load.
    std::string outcome(const std::vector<std::uint8_t>& bytes) {
        try {
            image.readBytes("fuzzed", bytes.data(), std::int64_t(bytes.size()), 0);
        } catch (const core::CoreError& e) {
            return e.message();
        }
        image.commitLoad();
        const core::SaveReading reading =
            core::readSave(image.data(), image.size(), image.decodeOutcome());
        const core::ReportRow row = core::judgedRow("fuzzed", "", reading, parameters);
        // Every form as its reader takes it: one JSON object, the header's CSV fields.
        if (!fuzzing::JsonLine::valid(core::jsonLine(row))) std::abort();
        if (fuzzing::csvFieldCount(core::csvLine(row)) != fuzzing::csvFieldCount(core::csvHeader()))
            std::abort();
        std::string text = core::jsonLine(row) + core::csvLine(row);
        for (const std::string& cell : core::tableCells(row, "."))
            text += cell + '|';
        return text;
    }
};

std::int32_t plainScan(const std::vector<std::uint8_t>& image, const char* tag,
                       const std::int32_t* value) {
    std::vector<std::uint8_t> padded = image;
    padded.resize(image.size() + core::kImageGuardBytes, 0);
    const std::size_t n = std::strlen(tag);
    for (std::size_t p = 0; p < image.size(); ++p) {
        if (std::memcmp(padded.data() + p, tag, n) != 0) continue;
        std::int32_t found = 0;
        std::memcpy(&found, padded.data() + p + n, 4);
        if (value == nullptr || found == *value) return std::int32_t(p);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Session reused, other;  // two histories of earlier images
    if (size == 0) return 0;
    std::vector<std::uint8_t> image(data + 1, data + size);
    const bool atTheEnd = data[0] == 0xFF && image.size() < std::size_t(core::kImageCapacity);
    if (atTheEnd) image.insert(image.begin(), core::kImageCapacity - image.size(), 'x');

    const std::string outcome = other.outcome(image);
    if (!atTheEnd) {  // a longer image full of records first, then this one
        std::vector<std::uint8_t> stale(image.size() + 4096, 0);
        for (std::size_t at = 0; at + 8 <= stale.size(); at += 8)
            std::memcpy(stale.data() + at, "GAMERPLS", 8);
        reused.outcome(stale);
        if (reused.outcome(image) != outcome) std::abort();
        // Nothing of the longer image is left beyond this one (which an expanded save may
        // outgrow), as far as the buffer goes.
        const std::size_t end = std::min(stale.size(), std::size_t(core::kImageCapacity));
        const std::uint8_t* bytes = reused.image.data();
        for (std::size_t i = std::size_t(reused.image.size()); i < end + core::kImageGuardBytes;
             ++i)
            if (bytes[i] != 0) std::abort();
    }

    // A plain-file image is searched exactly as a byte-by-byte scan finds.
    if (!atTheEnd && (image.size() < 2 || !core::isCompressedHeader(image[0], image[1]))) {
        const core::SaveImage& loaded = other.image;
        const std::int32_t values[] = {848, 300, 798};
        for (const std::int32_t& v : values)
            if (core::FindStrInt(loaded.data(), loaded.size(), "GAME", v, 0) !=
                plainScan(image, "GAME", &v))
                std::abort();
        if (core::FindStr(loaded.data(), loaded.size(), "RPLS", 0) !=
            plainScan(image, "RPLS", nullptr))
            std::abort();
    }
    return 0;
}
