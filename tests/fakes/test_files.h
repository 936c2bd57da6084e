#pragma once
// Real files for the native tests: a scratch directory and whole-file reads and
// writes, plus the two spellings of a path (host '/' and the program's '\\').
#include <optional>
#include <string>

// A new directory <temp>/<prefix>-<number>, removed with its contents on destruction.
// On Windows too: host() then spells it with '/', which the C++ library accepts.
class TempDirectory {
  public:
    explicit TempDirectory(const std::string& prefix);
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    bool ok() const { return !host_.empty(); }               // false when it could not be made
    const std::string& host() const { return host_; }        // ends in '/'
    const std::string& program() const { return program_; }  // ends in '\\'

  private:
    std::string host_, program_;
};

std::string programPath(const std::string& hostPath);  // '/' -> '\\'
std::string hostPath(const std::string& programPath);  // '\\' -> '/'

// The whole file, or nullopt when it cannot be opened.
std::optional<std::string> readFileBytes(const std::string& hostPath);
// Replaces the file with bytes, creating missing parent directories; false on failure.
bool writeFileBytes(const std::string& hostPath, const std::string& bytes);
