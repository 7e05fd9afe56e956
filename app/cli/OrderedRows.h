#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>

#include "core/ReportRow.h"
#include "core/SaveImage.h"

namespace vexmoor {

// One row of a report to come: a save to load, or a row known without loading (a folder
// that cannot be listed).
struct RowSource {
    QByteArray file;
    std::optional<core::ReportRow> known;
};

// Makes the rows of sources on up to jobs threads, each with an image of its own (so at
// most jobs images are in memory), and hands them to take in the order of sources, as soon
// as each one and all before it are done. load makes the row of a save with a thread's
// image. take returns false to stop: rows not yet begun are then not made. An exception
// from load ends the run and is thrown again here. The images are taken first: a job
// whose image or thread the system refuses is left out (the rows stay the same), and when
// not even one image can be had, AppError says so (notEnoughMemoryMessage).
void makeRowsInOrder(
    const QList<RowSource>& sources, int jobs,
    const std::function<core::ReportRow(const QByteArray&, core::SaveImage&)>& load,
    const std::function<bool(core::ReportRow)>& take);

// The processors this process may run on, at least 1.
int availableProcessors();

}  // namespace vexmoor
