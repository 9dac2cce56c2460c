#pragma once

#include <stdexcept>
#include <string>

// What an open failure says about the store's files, which decides what may be done with them.
enum class StoreOpenFault {
    // The files may be intact (no access, no space, no memory, a lock held...): keep them.
    other,
    // Not a store of ours, or of a format or schema this program cannot read: they are moved
    // aside (they may still be the user's data) and a new store is started.
    incompatible,
    // Our store, but damaged (a data file shorter than its pages, unreadable pages): keep it
    // aside and start a new one.
    damaged,
    // No room on the disk for the store's files: keep them, and say that the disk is full.
    diskFull,
    // Another process has the store open: LMDB would wait for it without end. Keep the files.
    inUse,
};

// Whether the files must be left exactly as they are (nothing says they are not intact).
inline bool keepsFilesInPlace(StoreOpenFault fault)
{
    return fault == StoreOpenFault::other || fault == StoreOpenFault::diskFull || fault == StoreOpenFault::inUse;
}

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
