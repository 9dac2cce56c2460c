#pragma once

#include <QString>
#include <cstdint>
#include <string>

// What the header of an LMDB data file says before LMDB maps it. LMDB trusts its meta pages:
// a file shorter than the last page they name is mapped anyway and reading past its end
// kills the process with SIGBUS, so the size is checked here first.
struct DataFileCheck {
    enum class State {
        absent,       // no file, or an empty one: LMDB starts a new store
        sound,        // an LMDB data file of this format whose pages are all there
        foreign,      // not an LMDB data file, or one of another format version
        damaged,      // an LMDB data file that is cut short or whose meta pages are unreadable
        unreadable,   // the file could not be read (its access rights, for one): nothing known
    };
    State state = State::absent;
    std::string reason;       // for damaged, foreign and unreadable
    uint32_t pageSize = 0;    // sound only
    uint64_t lastPage = 0;    // sound only: the last page of the newest meta
    // damaged only: the meta page (0 or 1) that is unreadable while the other one is intact
    // and names pages that are all in the file; -1 when there is no such intact page.
    int repairableMeta = -1;
};

// Reads the two meta pages of "<directory>/data.mdb" and compares the newer valid one with
// the file's size.
DataFileCheck checkDataFile(const QString& directory);

// Writes the intact meta page of "<directory>/data.mdb" over its damaged one (as named by
// check.repairableMeta), so that LMDB opens the file at the intact page's snapshot: LMDB keeps
// the pages of the snapshot before the newest until two commits later, so either meta page
// describes a whole tree. False when the file could not be written.
bool repairMetaPage(const QString& directory, const DataFileCheck& check);
