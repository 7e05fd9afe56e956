#pragma once

#include <QByteArray>

#include "core/format/SaveImage.h"
#include "savefile/SystemCalls.h"

namespace vexmoor {

// Reading a save file into the core's SaveImage and storing the image to a file. Paths
// are native bytes (FilePath.h); messages name the file with displayPath. Failures throw
// AppError and change nothing: neither the image nor an existing file.

// Reads path whole into the spare buffer (SaveImage::readFrom), with its modification
// time. Only a regular file is read: a folder, a FIFO or a device is refused without
// reading from it, and a FIFO put at the path does not block. A read error gives the
// system's reason; a file whose size changes while it is read is refused.
void readSaveFile(core::SaveImage& image, const QByteArray& path, SystemCalls& calls);
void readSaveFile(core::SaveImage& image, const QByteArray& path);

// readSaveFile, then SaveImage::commitLoad.
void LoadSaveFile(core::SaveImage& image, const QByteArray& path);

// Writes the image exactly as it lies in memory, with the loaded file's modification time
// (the time of writing before any load). The bytes go to a new file beside path, which
// replaces path only once it is complete and on disk: a failure at any step leaves an
// existing file byte for byte as it was and removes the new one. A symbolic link at path
// stays a link and its target is replaced. A path that names something other than a
// regular file (a folder, a FIFO, a device) or a file that may not be written is refused
// untouched.
void StoreSaveFile(const core::SaveImage& image, const QByteArray& path, SystemCalls& calls);
void StoreSaveFile(const core::SaveImage& image, const QByteArray& path);

}  // namespace vexmoor
