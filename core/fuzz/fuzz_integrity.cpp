// Whole saves built from the fuzzer's choices as the game lays them out (BuiltSave.h), plain
// and compressed with StormLib. Each must read "ok" with the statistics of the plain model
// (core/tests/StatisticsModel.h); no cut of it and no padding after it may read "ok": a cut
// stream is truncated, a padded one has extra bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/format/SaveFacts.h"
#include "core/format/SaveImage.h"
#include "core/format/SaveIntegrity.h"
#include "core/format/TagSearch.h"
#include "core/fuzz/BuiltSave.h"
#include "core/fuzz/FuzzInput.h"
#include "core/tests/StatisticsModel.h"
#include "core/tests/decoder/StormCodec.h"

using namespace vexmoor;
using fuzzing::Bytes;
using fuzzing::fail;

namespace {

using fuzzing::Built;
using fuzzing::kMark;

core::SaveReading load(core::SaveImage& image, const Bytes& bytes) {
    image.readBytes("fuzzed", bytes.data(), std::int64_t(bytes.size()), 0);
    image.commitLoad();
    return core::readSave(image.data(), image.size(), image.decodeOutcome());
}

std::string factsText(const core::SaveFacts& f) {
    return std::to_string(f.gameRecord) + ' ' + std::to_string(f.turnAsRead) + ' ' +
           std::to_string(f.turn) + ' ' + (f.year ? std::to_string(*f.year) : "-") + ' ' +
           std::to_string(int(f.calendar)) + ' ' + std::to_string(f.playSeconds) + ' ' +
           std::to_string(f.reloads) + ' ' + std::to_string(f.sessionSeconds) + ' ' +
           std::to_string(double(f.reloadPercent)) + ' ' + std::to_string(f.edited) + ' ' +
           std::to_string(f.reloadSectionAt) + ' ' + std::to_string(f.reloadListWhole) + ' ' +
           std::to_string(int(f.saveEnd));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<core::SaveImage> image = std::make_unique<core::SaveImage>();
    fuzzing::FuzzInput in(data, size);
    const Built built = fuzzing::buildWholeSave(in);
    const Bytes& whole = built.image;

    const core::SaveReading plain = load(*image, whole);
    if (plain.integrity != core::Integrity::Ok)
        fail("a whole save reads " + std::string(core::integrityText(plain.integrity)));
    if (plain.facts.reloads != built.reloads || plain.facts.reloadSectionAt != built.section)
        fail("a whole save's reloads " + std::to_string(plain.facts.reloads) + " at " +
             std::to_string(plain.facts.reloadSectionAt) + ", not " +
             std::to_string(built.reloads));
    Bytes guarded = whole;
    guarded.resize(whole.size() + core::kImageGuardBytes, 0);
    const std::string model =
        factsText(testkit::modelStatistics(guarded.data(), std::int32_t(whole.size())));
    if (factsText(plain.facts) != model)
        fail("statistics " + factsText(plain.facts) + ", the model's " + model);

    // Cuts: in the last bytes, and anywhere; a cut of exactly the trailer leaves the save the
    // game wrote before the patch added to it.
    const std::size_t cuts[] = {1, 1 + in.below(40), 1 + in.below(whole.size() - 1)};
    for (const std::size_t cut : cuts) {
        if (cut == 0 || cut >= whole.size() || (built.trailer && cut == built.trailer)) continue;
        const Bytes shorter(whole.begin(), whole.end() - std::ptrdiff_t(cut));
        if (load(*image, shorter).integrity == core::Integrity::Ok)
            fail("cut by " + std::to_string(cut) + " bytes, it reads ok");
    }
    // Bytes after its end, which do not end in the C3X mark (those could be a trailer).
    Bytes padding = in.bytes(1 + in.below(64));
    if (padding.empty()) padding.push_back(0);
    if (padding.size() >= 4 && std::memcmp(&padding[padding.size() - 4], kMark, 4) == 0)
        padding.back() = 'x';
    Bytes longer = whole;
    longer.insert(longer.end(), padding.begin(), padding.end());
    if (load(*image, longer).integrity == core::Integrity::Ok) fail("padded, it reads ok");

    // The same compressed: whole, cut anywhere, with bytes after its end code.
    if (in.byte() & 1) {
        const Bytes stream = testkit::stormImplode(whole);
        const core::SaveReading expanded = load(*image, stream);
        if (expanded.integrity != core::Integrity::Ok || factsText(expanded.facts) != model)
            fail("the compressed save reads " +
                 std::string(core::integrityText(expanded.integrity)));
        // A cut that keeps the stream's two header bytes: one byte alone is no stream.
        const std::size_t cut = 1 + in.below(stream.size() - 2);
        if (cut + 2 <= stream.size()) {
            const Bytes shorter(stream.begin(), stream.end() - std::ptrdiff_t(cut));
            const core::Integrity integrity = load(*image, shorter).integrity;
            if (integrity != core::Integrity::Truncated)
                fail("a stream cut by " + std::to_string(cut) + " reads " +
                     std::string(core::integrityText(integrity)));
        }
        Bytes padded = stream;
        padded.insert(padded.end(), padding.begin(), padding.end());
        if (load(*image, padded).integrity != core::Integrity::ExtraBytes)
            fail("a padded stream does not read extra bytes");
    }
    return 0;
}
