#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/format/Explode.h"
#include "core/util/PageBuffer.h"

namespace vexmoor::core {

// Capacities of the fixed buffers: a plain save is held up to 12,000,001 bytes, a
// compressed one up to 1,200,001.
inline constexpr std::int32_t kImageCapacity = kMaxDecodedSize + 1;
inline constexpr std::int32_t kInputCapacity = 1'200'001;

// A compressed save begins with 00 (uncoded literals) and 06 (4,096-byte dictionary).
constexpr bool isCompressedHeader(std::uint8_t first, std::uint8_t second) {
    return first == 0x00 && second == 0x06;
}

// A file's modification time is kept as the instant it names, in seconds since
// 1970-01-01T00:00:00Z, so that a load and a store give a file back the same instant
// whatever the time zone does in between (the repeated hour when summer time ends, a
// time before 1980). Like the two-second steps of FAT file times, it is cut to an even
// second, always toward the past: 35.6 s and 34 s give 34, and -1 s (1969) gives -2.
constexpr std::int64_t evenSecond(std::int64_t secondsSinceEpoch) {
    return secondsSinceEpoch - (secondsSinceEpoch & 1);  // & 1 is 1 for odd negatives too
}

// The loaded save and the fixed storage behind it, created once and reused by every load.
// Bytes of the image at and beyond size() always read as zero, kImageGuardBytes of them
// at least (the tag search reads them). Files are not its business: a reader puts a
// file's bytes where it is told.
//
// A load reads into a spare image buffer and swaps it in only when the source was read
// whole, so a load that fails leaves the image, its size and its time as they were.
class SaveImage {
  public:
    // Throws std::bad_alloc when the buffers cannot be mapped.
    SaveImage();
    SaveImage(const SaveImage&) = delete;
    SaveImage& operator=(const SaveImage&) = delete;

    // The address space one SaveImage's buffers take at most, as a limit on the process's
    // mappings (ulimit -v) counts it, though untouched pages cost no memory.
    static std::size_t addressSpace();

    const std::uint8_t* data() const { return images_[active_].bytes.get(); }
    std::int32_t size() const { return images_[active_].size; }
    // The loaded file's modification time (evenSecond of it); 0 before the first load.
    std::int64_t fileTime() const { return fileTime_; }
    // True once a load has been committed.
    bool hasLoaded() const { return loaded_; }
    // How the image was decoded: none for a plain save (and before the first load).
    const std::optional<DecodeOutcome>& decodeOutcome() const { return images_[active_].decode; }

    // Fills the spare buffer with a save of length bytes: read(destination) must put
    // exactly those bytes there or throw. A compressed save (see isCompressedHeader) goes
    // to the input buffer and is expanded; any other is taken byte for byte. A save too
    // large for its buffer throws CoreError naming name (UTF-8), without calling read.
    // modified is the source's modification time in seconds since the epoch.
    void readFrom(std::string_view name, std::int64_t length, bool compressed,
                  const std::function<void(std::uint8_t*)>& read, std::int64_t modified);

    // readFrom in two steps, for a reader that cannot be called back (the web page's
    // script): where the length bytes go, then the end of the read once they are there.
    std::uint8_t* beginRead(std::string_view name, std::int64_t length, bool compressed);
    void endRead(std::int64_t modified);

    // readFrom of the contents of a file already in memory.
    void readBytes(std::string_view name, const std::uint8_t* bytes, std::int64_t length,
                   std::int64_t modified);

    // Makes the last read the image, with its time. Without a read since the last commit
    // (or after discardRead) nothing changes.
    void commitLoad();
    // Forgets a read that was not committed, so that a load failing before it reaches
    // readFrom cannot leave an earlier read to be committed.
    void discardRead() { stage_ = Stage::Idle; }

  private:
    struct PagesDeleter {
        void operator()(std::uint8_t* p) const { core::freePages(p); }
    };
    using Bytes = std::unique_ptr<std::uint8_t[], PagesDeleter>;
    struct ImageBuffer {
        Bytes bytes;
        std::int32_t size = 0;
        std::int32_t highWater = 0;  // end of the bytes ever written, to clear on reuse
        std::optional<DecodeOutcome> decode;
    };
    // A read is begun (its bytes may be arriving), or read whole and waiting for commit.
    enum class Stage { Idle, Reading, Read };

    ImageBuffer& spare() { return images_[1 - active_]; }

    ImageBuffer images_[2];
    int active_ = 0;
    Bytes input_;
    std::int64_t fileTime_ = 0;
    bool loaded_ = false;
    Stage stage_ = Stage::Idle;
    std::int32_t readLength_ = 0;
    bool readCompressed_ = false;
    std::int64_t pendingTime_ = 0;
};

}  // namespace vexmoor::core
