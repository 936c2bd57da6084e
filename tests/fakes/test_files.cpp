/*
 * Makes and removes a scratch directory, switches paths between their two spellings, and moves
 * whole files as raw bytes. The directory's host path doubles as its state: the constructor sets
 * it only once the directory exists, and while it is empty the destructor removes nothing.
 */
#include "test_files.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

TempDirectory::TempDirectory(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    // Six letters or digits, as mkdtemp makes them; create_directory refuses a
    // name that exists, so two runs never share one.
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::string name = prefix + "-";
        // The lowest bits of such a generator repeat after few steps, so the six base-36 digits
        // come from the bits above the lowest 16.
        for (uint64_t v = seed >> 16, i = 0; i < 6; ++i, v /= 36)
            name += "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
        const std::filesystem::path dir = base / name;
        // False means either a taken name or an error, and both lead to the next attempt; after
        // 1000 of them the paths stay empty and ok() is false.
        if (std::filesystem::create_directory(dir, error)) {
            host_ = hostPath(dir.string()) + "/";
            program_ = programPath(host_);
            return;
        }
    }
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
    // Closing flushes the buffer, so a write error that shows up only now still turns the result
    // false.
    out.close();
    return !out.fail();
}
