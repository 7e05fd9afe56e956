// Reads arbitrary bytes as a zip archive of saves: its directory, which entries are saves,
// and each of those read into a save image, which either succeeds or throws CoreError with
// the entry's reason, never anything else; an image that loads is whole and as large as the
// entry says.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/format/SaveImage.h"
#include "core/format/ZipArchive.h"
#include "core/format/ZipEntryImage.h"
#include "core/util/CoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexmoor::core;
    static const std::unique_ptr<SaveImage> image = std::make_unique<SaveImage>();
    const ZipArchiveReader read = [&](std::uint64_t offset, std::uint8_t* to, std::size_t length) {
        if (offset >= size) return std::size_t(0);
        const std::size_t n = std::min<std::size_t>(length, std::size_t(size - offset));
        if (n > 0) std::memcpy(to, data + offset, n);
        return n;
    };
    ZipDirectory directory;
    try {
        directory = readZipArchive(read, size);
    } catch (const CoreError&) {
        return 0;
    }
    for (const ZipSave& save : savesInZip(directory)) {
        const ZipEntry& entry = directory.entries[save.entry];
        try {
            readZipEntry(*image, entry.name, entry, read, 0);
        } catch (const CoreError&) {
            continue;
        }
        image->commitLoad();
        if (!image->decodeOutcome() && std::uint64_t(image->size()) != entry.size) std::abort();
    }
    return 0;
}
