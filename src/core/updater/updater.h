#pragma once

// The program's updater. Updates come through the desktop's package manager here, so the
// check does nothing; the initialised flag tells that start-up reached it.
class Updater {
public:
    void init() { m_initialized = true; }
    bool initialized() const { return m_initialized; }
    void checkForUpdates() {}

private:
    bool m_initialized = false;
};
