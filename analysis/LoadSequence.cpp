/*
 * Splits a load at the point where the bytes are read, so that a failed read never reaches the
 * steps that change stats, view and image.
 */
#include "LoadSequence.h"

#include "FormView.h"
#include "SaveAnalysis.h"
#include "SaveFiles.h"
#include "SaveImage.h"
#include "SaveStats.h"

namespace vexmoor {

void loadAndAnalyse(const QByteArray& path, SaveImage& image, SaveStats& stats, FormView& view,
                    SaveAnalysis& analysis, const std::function<void()>& showFile) {
    readSaveFile(image, path);
    analyseRead(image, stats, view, analysis, showFile);
}

void analyseRead(SaveImage& image, SaveStats& stats, FormView& view, SaveAnalysis& analysis,
                 const std::function<void()>& showFile) {
    stats.resetForLoad();
    // Runs RControl at once, with playSeconds already 0 but reloads still those of the previous
    // save.
    view.setChecked(false);
    image.commitLoad();
    if (showFile) showFile();
    analysis.SaveAnalyse();
}

}  // namespace vexmoor
