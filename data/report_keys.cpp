// Prints the keys of a report row, one a line, in the order of JSON and CSV (a series' and
// a profile's keys included, error last). The manual page's list of keys is made from it at
// build time, so it names every key the core writes.
#include <cstdio>
#include <string>

#include "core/report/ReportRow.h"

int main() {
    using namespace vexmoor::core;
    std::string keys = csvHeader(ProfileColumn::Shown, SeriesColumns::Shown);
    for (char& c : keys)
        if (c == ',') c = '\n';
    return std::fputs(keys.c_str(), stdout) < 0 || std::fflush(stdout) != 0;
}
