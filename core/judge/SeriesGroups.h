#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Which series each save of a report of series belongs to: the saves of one folder are one
// series, the files given on their own together one more, numbered from 1 in the order each
// first comes. `report --series` and the page's "Check as one game" number them so.
namespace vexmoor::core {

class SeriesGroups {
  public:
    // The series of a save of the folder known by key: the same number for every save of it.
    // A folder is numbered when it first comes, whether or not saves follow.
    std::int32_t ofFolder(std::string_view key);
    // The series of a file given on its own: the same for all of them, numbered where the
    // first comes.
    std::int32_t ofLooseFile();
    // How many series there are so far.
    std::int32_t count() const { return std::int32_t(folders_.size()) + (looseFiles_ ? 1 : 0); }

  private:
    std::map<std::string, std::int32_t, std::less<>> folders_;  // each folder's number
    std::optional<std::int32_t> looseFiles_;
};

}  // namespace vexmoor::core
