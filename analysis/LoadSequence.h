#pragma once

#include <QByteArray>
#include <functional>

namespace vexmoor {

class FormView;
class SaveAnalysis;
class SaveImage;
struct SaveStats;

// "Load File" once a file is chosen: reads the file at path, native bytes (a file that
// cannot be loaded throws AppError and changes nothing), resets the stats, clears the edited mark
// (which re-evaluates the reloads; an error there ends the load before the image changes), makes
// the file the image, calls showFile so the caller can show its path and date, and analyses it.
void loadAndAnalyse(const QByteArray& path, SaveImage& image, SaveStats& stats, FormView& view,
                    SaveAnalysis& analysis, const std::function<void()>& showFile = {});

// The same from the point where the file has been read into the spare buffer
// (readSaveFile or SaveImage::readBytes).
void analyseRead(SaveImage& image, SaveStats& stats, FormView& view, SaveAnalysis& analysis,
                 const std::function<void()>& showFile = {});

}  // namespace vexmoor
