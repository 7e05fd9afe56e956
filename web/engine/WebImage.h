#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace vexmoor::web {

// Capacities of the buffers, as in the desktop program: a plain save is held up to
// 12,000,001 bytes, a compressed one up to 1,200,001.
inline constexpr std::int32_t kImageCapacity = 12'000'001;
inline constexpr std::int32_t kInputCapacity = 1'200'001;

// A compressed save begins with 00 (uncoded literals) and 06 (4,096-byte dictionary).
constexpr bool isCompressedHeader(int first, int second) {
    return first == 0x00 && second == 0x06;
}

// The save image of the page: the page puts a file's bytes where prepare() says, then
// load() expands a compressed file into the image or takes a plain one as it is. Bytes
// beyond the image always read as zero, with the guard bytes the tag search needs. The
// buffers are allocated at the first load, so a page that only judges costs no memory.
class WebImage {
  public:
    // Where the file's length bytes go. A file too large for its buffer throws CoreError
    // naming the file, as the desktop program words it; the image is unchanged then.
    std::uint8_t* prepare(std::string_view name, double length, bool compressed);

    // Makes the bytes put at the place prepare() returned the image.
    void load();

    const std::uint8_t* data() const { return image_.get(); }
    std::int32_t size() const { return size_; }

  private:
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    using Bytes = std::unique_ptr<std::uint8_t[], FreeDeleter>;

    void allocate();

    Bytes image_;
    Bytes input_;
    std::int32_t size_ = 0;
    std::int32_t highWater_ = 0;  // end of the bytes ever written, to clear on reuse
    std::int32_t pendingLength_ = 0;
    bool pendingCompressed_ = false;
};

}  // namespace vexmoor::web
