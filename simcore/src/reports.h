#pragma once

#include <string>

namespace sim::reports {

// The file in the core's data directory that every issue report is appended to, one JSON
// object per line, so that a person can read what the program sent.
inline constexpr const char* kFileName = "issue-reports.jsonl";

struct Report {
    std::string email;
    std::string issueType;
    std::string description;
    std::string device;
    std::string model;
};

// Appends the report (with the time it arrived) to <dataDir>/simcore/issue-reports.jsonl;
// false when the file cannot be written.
bool save(const std::string& dataDir, const Report& report);

} // namespace sim::reports
