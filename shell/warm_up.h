#pragma once

#include <thread>

namespace mj {

// Reading the font configuration is the largest single piece of a Qt program's start-up
// here, and nothing in it needs Qt: it runs on a second thread while the application
// object connects to the display and loads its plugins, and Qt later finds it done.
class FontConfigurationWarmUp {
public:
    FontConfigurationWarmUp();
    ~FontConfigurationWarmUp();
    FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
    FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

    // Waits for the configuration; call it before the first font is used, or Qt would
    // read the configuration a second time beside the thread.
    void Finish();

private:
    std::thread thread_;
};

} // namespace mj
