#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class Store;

// Reading what can be read from a store whose pages may be damaged. LMDB has no page
// checksums and follows a damaged page pointer blindly, which may kill the reading process;
// so the reading runs in a child process, one table per child, and streams each row as soon
// as it is read: a child that dies costs the rest of its own table only.
namespace StoreSalvage {

// The argument that makes the program a salvage child: "<flag> <store directory> <table>".
inline constexpr const char* kChildFlag = "--salvage-store-table";

// When the arguments ask for a salvage child, runs it (writes the table's rows to stdout)
// and returns its exit status; otherwise none. Call first thing in main().
std::optional<int> runChildIfRequested(int argc, char** argv);

struct Row {
    QByteArray table; // "e<entity id>" or "links"
    QByteArray key;
    QByteArray value;
};

struct Result {
    std::vector<Row> rows;
    QStringList lostTables; // tables whose reading died or timed out (rows read before are kept)
};

// Reads every table of the store in `directory` through child processes of `program`.
Result readTables(const QString& program, const QString& directory, const std::vector<uint32_t>& entityIds);

// Puts the salvaged rows into an open (new) store in one transaction: rows that do not read
// back as records of the model are left out. Returns the number of rows put.
std::size_t restore(Store& store, const std::vector<Row>& rows);

} // namespace StoreSalvage
