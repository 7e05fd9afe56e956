#pragma once

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "core/Explode.h"
#include "core/PageBuffer.h"

namespace vexmoor {

// Capacities of the fixed buffers: a plain save is held up to 12,000,001 bytes, a
// compressed one up to 1,200,001.
inline constexpr std::int32_t kDataBufSize = 12'000'001;
inline constexpr std::int32_t kInBufSize = 1'200'001;
// Zero bytes kept after the end of each buffer, so that a tag compared at the very last
// positions of a full image reads zeros instead of passing the end.
inline constexpr std::int32_t kGuardBytes = 16;

// A compressed save begins with 00 (uncoded literals) and 06 (4,096-byte dictionary).
inline bool isCompressedHeader(const std::uint8_t header[2]) {
    return header[0] == 0x00 && header[1] == 0x06;
}

// The loaded save and the fixed storage behind it, created once and reused by every
// load. Bytes of the image at and beyond dataSize() always read as zero. Reading and
// writing files is the job of SaveFiles.h; this class only holds what was read.
//
// A load reads into a spare image buffer and swaps it in only when the source was read
// whole, so a load that fails leaves the image, its size and its time as they were.
class SaveImage {
  public:
    SaveImage();
    SaveImage(const SaveImage&) = delete;
    SaveImage& operator=(const SaveImage&) = delete;

    const std::uint8_t* dataBuf() const { return images_[active_].bytes.get(); }
    std::int32_t dataSize() const { return images_[active_].size; }
    // The loaded file's modification time in seconds since 1970-01-01T00:00:00Z, cut to
    // an even second toward the past (-1 becomes -2); 0 before the first load.
    std::int64_t fileTime() const { return fileTime_; }
    // True once a load has been committed: a store then gives its file fileTime().
    bool hasLoaded() const { return loaded_; }
    // How the image was decoded: none for a plain save (and before the first load).
    const std::optional<core::DecodeOutcome>& decodeOutcome() const {
        return images_[active_].decode;
    }
    // The last compressed file read, exactly as stored.
    const std::uint8_t* inBuf() const { return inBuf_.get(); }

    // Fills the spare buffer with a save of length bytes: read(destination) must put
    // exactly those bytes there or throw AppError. A save that begins 00 06 (compressed
    // says so) goes to the input buffer and is expanded; any other is taken byte for byte.
    // A save too large for its buffer throws AppError naming name, without calling read.
    // modified is the source's modification time in seconds since the epoch.
    void readFrom(const QString& name, std::int64_t length, bool compressed,
                  const std::function<void(std::uint8_t*)>& read, std::int64_t modified);

    // As readFrom, for the contents of a file already in memory (tools and fuzzing).
    void readBytes(const QString& name, const std::uint8_t* bytes, std::int64_t length,
                   std::int64_t modified);

    // Makes the last read the image, with its time. Without a read since the last commit
    // (or after discardRead) nothing changes.
    void commitLoad();
    // Forgets a read that was not committed, so that a load failing before it reaches
    // readFrom cannot leave an earlier read to be committed.
    void discardRead() { readPending_ = false; }

  private:
    struct PagesDeleter {
        void operator()(std::uint8_t* p) const { core::freePages(p); }
    };
    using Bytes = std::unique_ptr<std::uint8_t[], PagesDeleter>;
    struct ImageBuffer {
        Bytes bytes;
        std::int32_t size = 0;
        std::int32_t highWater = 0;  // end of the bytes ever written, to clear on reuse
        std::optional<core::DecodeOutcome> decode;
    };

    ImageBuffer& spare() { return images_[1 - active_]; }

    ImageBuffer images_[2];
    int active_ = 0;
    Bytes inBuf_;
    std::int64_t fileTime_ = 0;
    bool loaded_ = false;
    bool readPending_ = false;
    std::int64_t pendingTime_ = 0;
};

}  // namespace vexmoor
