#pragma once

#include <QString>
#include <utility>

#include "MemoryFormView.h"
#include "SaveAnalysis.h"
#include "SaveStats.h"

namespace vexmoor {

class SaveImage;
struct Regional;

// The analysis on a view held in memory, wired as the window wires it (a change of the
// check box runs Edit6Exit): for the report command, benchmarks and fuzzing.
struct HeadlessAnalysis {
    HeadlessAnalysis(const SaveImage& image, const Regional& regional, QString days,
                     QString sessionsPerDay, QString minSessionMinutes)
        : view(std::move(days), std::move(sessionsPerDay), std::move(minSessionMinutes)),
          analysis(image, stats, view, regional) {
        view.onCheckBoxClick([this] { analysis.Edit6Exit(); });
    }
    HeadlessAnalysis(const HeadlessAnalysis&) = delete;
    HeadlessAnalysis& operator=(const HeadlessAnalysis&) = delete;

    SaveStats stats;
    MemoryFormView view;
    SaveAnalysis analysis;
};

}  // namespace vexmoor
