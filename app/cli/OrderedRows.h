#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

#include "core/format/SaveImage.h"
#include "core/report/ReportRow.h"

namespace vexmoor {

class ZipArchiveFile;

// An entry of a zip archive to load: the archive, whose directory is read once and shared by
// its entries, and the entry's index in that directory.
struct ArchiveEntry {
    std::shared_ptr<const ZipArchiveFile> archive;
    std::size_t entry = 0;
};

// One row of a report to come: a save to load (a file, or an entry of an archive), or a
// row known without loading (a folder or archive that cannot be read). A save of a folder
// costs its path and two null pointers, whatever the size of a row: a folder of a million
// saves lists in a few tens of MB.
struct RowSource {
    QByteArray file;
    std::shared_ptr<const core::ReportRow> known;
    std::shared_ptr<const ArchiveEntry> archived;  // file is then the entry's path
};

// Makes the rows of sources on up to jobs threads, each with an image of its own (so at
// most jobs images are in memory), and hands them to take in the order of sources, as soon
// as each one and all before it are done. A job runs at most a few rows ahead of the row
// that take waits for, so the rows made and not yet taken are few, however many sources
// there are. load makes the row of a save with a thread's image. take returns false to
// stop: rows not yet begun are then not made. An exception from load or take ends the run
// and is thrown again here. The images are taken first: a job whose image or thread the
// system refuses is left out (the rows stay the same), and when not even one image can be
// had, AppError says so (notEnoughMemoryMessage).
void makeRowsInOrder(const std::vector<RowSource>& sources, int jobs,
                     const std::function<core::ReportRow(const RowSource&, core::SaveImage&)>& load,
                     const std::function<bool(core::ReportRow)>& take);

// The processors this process may run on, at least 1.
int availableProcessors();

}  // namespace vexmoor
