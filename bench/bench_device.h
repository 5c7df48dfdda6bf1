// A device for a benchmark, with a data folder of its own that is removed afterwards.
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/device.h"

struct BenchDevice {
    BenchDevice()
        : dataDir(std::filesystem::temp_directory_path() / ("korvalis-bench-" + std::to_string(std::random_device()()))),
          device(std::make_unique<engine::Device>(engine::DeviceOptions{.dataDir = dataDir, .name = "bench"})),
          in(*device) {}
    ~BenchDevice() {
        device.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Device> device;
    engine::Device::Scope in;
};
