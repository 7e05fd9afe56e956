#include "TagSearch.h"
namespace vexmoor {
std::int32_t FindStr(const SaveImage&, std::string_view, std::int32_t) {
    return 0;
}
std::int32_t FindStrInt(const SaveImage&, std::string_view, std::int32_t, std::int32_t) {
    return 0;
}
}  // namespace vexmoor
