#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/format/ZipArchive.h"

// An entry of a zip archive as it passes from the engine that read the archive's directory
// (the page's) to the one that reads the entry (a worker's): a token, text the page hands
// back without reading it. Nothing in it is taken on trust: the entry is read by
// core::readZipEntry, which checks every value against the archive's bytes and the save's
// limits, as the command's entries are.
namespace vexmoor::web {

struct ArchiveEntry {
    core::ZipEntry entry;
    std::int64_t modified = 0;  // its time, seconds since 1970 (entryTime)
};

std::string archiveEntryToken(const core::ZipEntry& entry, std::int64_t modified);
// Throws CoreError for a text that is no such token.
ArchiveEntry archiveEntryOfToken(std::string_view token);

// The entry's time as `report` takes it (savefile/ZipArchiveFile): its extra field's where
// it has one, else its MS-DOS time as local time, else, where that is no local time (a 30th
// of February, an hour the clock skipped), the archive's own (archiveSeconds).
std::int64_t entryTime(const core::ZipEntry& entry, std::int64_t archiveSeconds);

// A name's bytes as messages show them (the commands' displayPath): each byte that is not
// part of valid UTF-8 as U+FFFD.
std::string shownName(std::string_view bytes);

}  // namespace vexmoor::web
