#pragma once

#include <stdexcept>
#include <string>

// What an open failure says about the store's files, which decides what may be done with them.
enum class StoreOpenFault {
    // The files may be intact (no access, no space, no memory, a lock held...): keep them.
    other,
    // Provably not a store of ours, or of a format or schema this program cannot read: they
    // may be replaced.
    incompatible,
    // Our store, but damaged (a data file shorter than its pages, unreadable pages): keep it
    // aside and start a new one.
    damaged,
};

// A failure of the object store. Open failures read "failed to create store: <reason>".
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const std::string& what, StoreOpenFault fault = StoreOpenFault::other)
        : std::runtime_error(what), m_fault(fault)
    {
    }
    StoreOpenFault fault() const { return m_fault; }

private:
    StoreOpenFault m_fault;
};
