#pragma once

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace vexmoor {

// Capacities of the fixed buffers: a plain save is held up to 12,000,001 bytes, a
// compressed one up to 1,200,001.
inline constexpr std::int32_t kDataBufSize = 12'000'001;
inline constexpr std::int32_t kInBufSize = 1'200'001;
// Zero bytes kept after the end of each buffer, so that a tag compared at the very last
// positions of a full image reads zeros instead of passing the end.
inline constexpr std::int32_t kGuardBytes = 16;

// The loaded save and the fixed storage behind it, created once and reused by every
// load. Bytes of the image at and beyond dataSize() always read as zero.
//
// A load reads into a spare image buffer and swaps it in only when the file was read
// whole, so a load that fails leaves the image, its size and its time as they were.
class SaveImage {
  public:
    SaveImage();
    SaveImage(const SaveImage&) = delete;
    SaveImage& operator=(const SaveImage&) = delete;

    const std::uint8_t* dataBuf() const { return images_[active_].bytes.get(); }
    std::int32_t dataSize() const { return images_[active_].size; }
    // The loaded file's local modification time in days since 1899-12-30, the time of
    // day as the fraction, whole even seconds only; 0 before the first load.
    double fileDateTime() const { return fileDateTime_; }
    // The last compressed file read, exactly as stored.
    const std::uint8_t* inBuf() const { return inBuf_.get(); }

    // Reads fileName whole: a file that begins 00 06 is expanded, any other is taken
    // byte for byte. Throws AppError naming the file and the reason; then nothing changes.
    void LoadSaveFile(const QString& fileName);

    // Writes the image exactly as it lies in memory and gives the file the loaded
    // file's modification time (the time of writing before any load). Written through
    // a temporary file: on failure (AppError) an existing file of that name is intact.
    void StoreSaveFile(const QString& fileName) const;

    // The two halves of LoadSaveFile, for callers that have work to do between reading
    // the file and replacing the image: readFile() fills the spare buffer (throwing as
    // LoadSaveFile does), commitLoad() makes it the image. A later readFile() discards a
    // read that was never committed.
    void readFile(const QString& fileName);
    void commitLoad();

    // As readFile, for the contents of a file already in memory (tools and fuzzing);
    // name stands for the file in messages.
    void readBytes(const QString& name, const std::uint8_t* bytes, qint64 length,
                   double fileDateTime);

  private:
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    using Bytes = std::unique_ptr<std::uint8_t[], FreeDeleter>;
    struct ImageBuffer {
        Bytes bytes;
        std::int32_t size = 0;
        std::int32_t highWater = 0;  // end of the bytes ever written, to clear on reuse
    };

    ImageBuffer& spare() { return images_[1 - active_]; }
    // Puts length bytes, which read copies to the place it is given, into the spare
    // buffer: straight there for a plain save, through the decoder for a compressed one.
    void fillSpare(const QString& name, qint64 length, bool compressed,
                   const std::function<void(std::uint8_t*)>& read);

    ImageBuffer images_[2];
    int active_ = 0;
    Bytes inBuf_;
    double fileDateTime_ = 0;
    bool timeLoaded_ = false;
    bool readPending_ = false;
    double pendingDateTime_ = 0;
};

}  // namespace vexmoor
