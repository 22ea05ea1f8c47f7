// Placeholder until the save command lands.
#include "generator/save_image.h"

#include "generator/settings.h"
#include "platform/services.h"

std::string imageName(std::uint8_t counter) {
    return "tivoln" + std::to_string(counter).substr(0, 2);
}

std::uint8_t readPixel(int x, int y) {
    return frameBuffer()[static_cast<std::size_t>(y * screenWidth + x)];
}

void saveImage() {
    settings.imageCounter = static_cast<std::uint8_t>(settings.imageCounter + 1);
}
