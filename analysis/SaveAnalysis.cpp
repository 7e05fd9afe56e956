#include "SaveAnalysis.h"
namespace vexmoor {
void SaveAnalysis::SaveAnalyse() {}
void SaveAnalysis::RControl() {}
std::int32_t yearOfTurn(std::int32_t) {
    return 0;
}
}  // namespace vexmoor
