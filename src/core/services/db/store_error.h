#pragma once

#include <stdexcept>
#include <string>

// A failure of the object store. Open failures read "failed to create store: <reason>".
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
