#pragma once
// A scratch folder of its own for one test, removed with everything in it at the end; standard
// C++ only, so the tests that need no store build for every platform.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace orbitrove::testing {

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 16; ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("orbitrove-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                dir_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace orbitrove::testing
