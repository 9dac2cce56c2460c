#pragma once

// The store utility: its initialisation has nothing to do on this desktop.
class StoreUtils {
public:
    void init() {}
};
