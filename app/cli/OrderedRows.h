#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

#include "core/ReportRow.h"
#include "core/SaveImage.h"

namespace vexmoor {

// One row of a report to come: a save to load, or a row known without loading (a folder
// that cannot be listed). A save to load costs its path and a null pointer, whatever the
// size of a row: a folder of a million saves lists in a few tens of MB.
struct RowSource {
    QByteArray file;
    std::shared_ptr<const core::ReportRow> known;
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
void makeRowsInOrder(
    const std::vector<RowSource>& sources, int jobs,
    const std::function<core::ReportRow(const QByteArray&, core::SaveImage&)>& load,
    const std::function<bool(core::ReportRow)>& take);

// The processors this process may run on, at least 1.
int availableProcessors();

}  // namespace vexmoor
