// What the offscreen front-end tests share: keeping the GL driver loaded to the end (so the leak
// checker can name its own allocations) and reading pixels of a captured frame.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend.h"

namespace frontend {

inline int keepLoaded(dl_phdr_info* info, std::size_t, void*) {
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    for (const char* part : {"dri", "gallium", "LLVM", "EGL", "GL", "glapi", "drm", "gbm"})
        if (name.find(part) != std::string::npos) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

inline void keepDriverLoaded() { dl_iterate_phdr(keepLoaded, nullptr); }

struct Rgb {
    int r, g, b;
};

inline Rgb pixel(const Image& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2]};
}

// The channel named leads the other two by at least `margin` (of 255).
inline ::testing::AssertionResult leads(const Image& image, int x, int y, char channel, int margin = 40) {
    const Rgb c = pixel(image, x, y);
    const int lead = channel == 'r' ? c.r - std::max(c.g, c.b) : channel == 'g' ? c.g - std::max(c.r, c.b) : c.b - std::max(c.r, c.g);
    if (lead >= margin) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.r << " " << c.g << " " << c.b
                                         << ", not led by " << channel;
}

}  // namespace frontend
