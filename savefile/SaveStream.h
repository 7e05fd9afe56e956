#pragma once

#include <QByteArray>

#include "core/format/SaveImage.h"

namespace vexmoor {

// Reads a save from an open descriptor to its end (standard input: a pipe or a redirected
// file) into the spare buffer (SaveImage::readBytes), with the descriptor's modification
// time; name stands for it in messages. A terminal is refused rather than waited on; a
// stream longer than any save is refused as too large once that is clear, without reading
// the rest. Failures throw AppError and leave the image as it was.
void readSaveStream(core::SaveImage& image, int fd, const QByteArray& name);

}  // namespace vexmoor
