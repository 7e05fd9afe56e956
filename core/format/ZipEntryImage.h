#pragma once

#include <cstdint>
#include <string_view>

#include "core/format/Inflate.h"
#include "core/format/SaveImage.h"
#include "core/format/ZipArchive.h"

// A save held in a zip archive, read into a SaveImage as a save file is.
namespace vexmoor::core {

// The largest an entry's compressed data may be: twice the largest save, more than any
// deflate encoder makes of it (stored blocks add 5 bytes to 65,535).
inline constexpr std::uint64_t kLargestEntryData = 2 * std::uint64_t(kImageCapacity);

// Reads the save that entry of the archive holds, through read, into image's spare buffer
// (SaveImage::readFrom), with the time modified: its local header checked
// (zipEntryDataAt), stored or deflated, its size checked against the save's limits before
// any byte is expanded, decoded no further than the size the archive's directory gives,
// its length and CRC-32 compared with the directory's. Throws CoreError "Cannot load
// "NAME": REASON" where the entry is encrypted, compressed otherwise, too large, says a
// size it does not have, is cut or damaged, shares its bytes with another, or fails its
// checksum; the image is then as it was. read takes the entry's bytes from its local
// header to its dataLimit only.
void readZipEntry(SaveImage& image, std::string_view name, const ZipEntry& entry,
                  const ZipArchiveReader& read, std::int64_t modified);

}  // namespace vexmoor::core
