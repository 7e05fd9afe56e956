#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/format/ZipArchive.h"

// The bytes of a zip archive that the page has read (File.slice), for the core's readers of
// archives (core/format/ZipArchive.h, core/format/ZipEntryImage.h), which read where they need to.
// A read that no slice holds ends the call with NeedBytes: the page reads those bytes and calls
// again with them as well. So the page reads the archive's tail, its directory and each
// entry's own bytes, never the whole file, and the core's order of reads and checks is the
// only one, on the page as in the command.
namespace vexmoor::web {

// The bytes a call needs and was not given: [offset, offset + length) of the archive.
struct NeedBytes {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

class ArchiveSlices {
  public:
    // packed: the slices one after another, each its start (8 bytes) and length (4 bytes),
    // little-endian, then its bytes. Throws CoreError where they do not hold together.
    ArchiveSlices(std::span<const std::uint8_t> packed, std::uint64_t archiveSize);

    // Reads as pread reads the archive of archiveSize bytes, fewer bytes only at its end,
    // from the one slice that holds them all; throws NeedBytes where none does.
    core::ZipArchiveReader reader() const;

  private:
    struct Slice {
        std::uint64_t start = 0;
        std::span<const std::uint8_t> bytes;
    };
    std::vector<Slice> slices_;
    std::uint64_t archiveSize_ = 0;
};

}  // namespace vexmoor::web
