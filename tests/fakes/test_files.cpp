#include "test_files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

TempDirectory::TempDirectory(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return;
    host_ = std::string(buffer.data()) + "/";
    program_ = programPath(host_);
}

TempDirectory::~TempDirectory() {
    if (!ok()) return;
    std::error_code ignored;
    std::filesystem::remove_all(host_, ignored);
}

std::string programPath(const std::string& hostPath) {
    std::string p = hostPath;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

std::string hostPath(const std::string& programPath) {
    std::string p = programPath;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

std::optional<std::string> readFileBytes(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeFileBytes(const std::string& hostPath, const std::string& bytes) {
    const std::filesystem::path parent = std::filesystem::path(hostPath).parent_path();
    std::error_code ignored;
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}
