#pragma once

#include <QString>
#include <functional>

namespace vexmoor {

class FormView;
class SaveAnalysis;
class SaveImage;
struct SaveStats;

// "Load File" once a file is chosen: reads it (a file that cannot be loaded throws
// AppError and changes nothing), resets the stats, clears the edited mark (which
// re-evaluates the reloads; an error there ends the load before the image changes),
// makes the file the image, calls showFile so the caller can show its path and date,
// and analyses it.
void loadAndAnalyse(const QString& fileName, SaveImage& image, SaveStats& stats, FormView& view,
                    SaveAnalysis& analysis, const std::function<void()>& showFile = {});

// The same from the point where the file has been read into the spare buffer
// (SaveImage::readFile or readBytes).
void analyseRead(SaveImage& image, SaveStats& stats, FormView& view, SaveAnalysis& analysis,
                 const std::function<void()>& showFile = {});

}  // namespace vexmoor
