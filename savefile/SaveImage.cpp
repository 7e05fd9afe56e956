#include "SaveImage.h"
namespace vexmoor {
SaveImage::SaveImage() {}
void SaveImage::LoadSaveFile(const QString& fileName) {
    readFile(fileName);
    commitLoad();
}
void SaveImage::StoreSaveFile(const QString&) const {}
void SaveImage::readFile(const QString&) {}
void SaveImage::commitLoad() {}
}  // namespace vexmoor
