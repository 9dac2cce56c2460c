#include "core/services/db/data_file_check.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The layout below is LMDB's on-disk format (version 1) on a 64-bit little-endian build, which
// is the only one this program is built for.
static_assert(sizeof(void*) == 8 && sizeof(std::size_t) == 8, "LMDB meta layout assumes a 64-bit build");

namespace {
// A page starts with its number (8 bytes), 2 bytes of padding, its flags (2 bytes) and the
// free-space bounds (4 bytes); a meta page carries its meta record right after that.
constexpr std::size_t kPageHeader = 16;
constexpr std::size_t kFlagsOffset = 10;
constexpr uint16_t kMetaPageFlag = 0x08;
// Offsets inside the meta record: magic, format version, fixed address, map size, then the
// records of the free-page and main databases (48 bytes each, the first one's leading 32-bit
// field holding the page size), the last used page and the transaction id.
constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kPageSizeOffset = 24;
constexpr std::size_t kLastPageOffset = 120;
constexpr std::size_t kTxnIdOffset = 128;
constexpr std::size_t kMetaSize = 136;
constexpr uint32_t kMagic = 0xBEEFC0DE;
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kMinPageSize = 256;
constexpr uint32_t kMaxPageSize = 0x10000;

template <class T>
T readAt(const unsigned char* bytes, std::size_t offset)
{
    T v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

struct Meta {
    bool present = false;   // the page could be read whole enough to hold a meta record
    bool magic = false;     // it carries LMDB's magic number
    bool valid = false;     // magic, format version and meta flag all right
    uint32_t version = 0;
    uint32_t pageSize = 0;
    uint64_t lastPage = 0;
    uint64_t txnId = 0;
};

Meta readMeta(int fd, off_t offset)
{
    unsigned char page[kPageHeader + kMetaSize];
    Meta m;
    const ssize_t n = pread(fd, page, sizeof page, offset);
    if (n != static_cast<ssize_t>(sizeof page))
        return m;
    m.present = true;
    const unsigned char* meta = page + kPageHeader;
    m.magic = readAt<uint32_t>(meta, kMagicOffset) == kMagic;
    m.version = readAt<uint32_t>(meta, kVersionOffset);
    m.pageSize = readAt<uint32_t>(meta, kPageSizeOffset);
    m.lastPage = readAt<uint64_t>(meta, kLastPageOffset);
    m.txnId = readAt<uint64_t>(meta, kTxnIdOffset);
    m.valid = m.magic && m.version == kFormatVersion && (readAt<uint16_t>(page, kFlagsOffset) & kMetaPageFlag) != 0;
    return m;
}

bool plausiblePageSize(uint32_t size) { return size >= kMinPageSize && size <= kMaxPageSize && (size & (size - 1)) == 0; }

DataFileCheck result(DataFileCheck::State state, std::string reason)
{
    DataFileCheck c;
    c.state = state;
    c.reason = std::move(reason);
    return c;
}
} // namespace

DataFileCheck checkDataFile(const QString& directory)
{
    using State = DataFileCheck::State;
    const QByteArray path = QFile::encodeName(directory + QStringLiteral("/data.mdb"));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        return result(State::unreadable, std::string("cannot read data.mdb: ") + std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (fstat(fd, &st) != 0)
        return result(State::unreadable, std::string("cannot read data.mdb: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return result(State::foreign, "data.mdb is not a regular file");
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    if (fileSize == 0)
        return {};

    const Meta first = readMeta(fd, 0);
    // Another LMDB format, and no page of ours beside it: the file is not ours to read.
    if (first.magic && first.version != kFormatVersion)
        return result(State::foreign, "data.mdb has LMDB format version " + std::to_string(first.version));
    const bool firstSound = first.valid && plausiblePageSize(first.pageSize);

    // The second meta page lies one page further; when the first cannot tell the page size,
    // every size LMDB may use is tried.
    Meta second;
    uint32_t pageSize = firstSound ? first.pageSize : 0;
    if (firstSound) {
        second = readMeta(fd, static_cast<off_t>(pageSize));
    } else {
        for (uint32_t size = kMinPageSize; size <= kMaxPageSize; size *= 2) {
            const Meta candidate = readMeta(fd, static_cast<off_t>(size));
            if (candidate.valid && candidate.pageSize == size) {
                second = candidate;
                pageSize = size;
                break;
            }
        }
    }
    const bool secondSound = second.valid && second.pageSize == pageSize && pageSize != 0;
    const uint64_t pagesInFile = pageSize ? fileSize / pageSize : 0;
    const auto whole = [pagesInFile](const Meta& m) { return m.lastPage >= 1 && m.lastPage < pagesInFile; };

    if (!firstSound && !secondSound) {
        if (!first.magic && !second.magic)
            return result(State::foreign, "data.mdb is not an LMDB data file");
        return result(State::damaged, "both meta pages of data.mdb are damaged");
    }
    if (!firstSound || !secondSound) {
        const Meta& intact = firstSound ? first : second;
        DataFileCheck damaged = result(State::damaged, firstSound ? "the second meta page of data.mdb is damaged"
                                                                  : "the first meta page of data.mdb is damaged");
        if (!second.present && firstSound)
            damaged.reason = "data.mdb is cut short before its second meta page";
        if (whole(intact)) {
            damaged.repairableMeta = firstSound ? 1 : 0;
            damaged.pageSize = pageSize;
        }
        return damaged;
    }

    // LMDB works from the meta of the later transaction; every page up to its last one must
    // be in the file.
    const Meta& newest = second.txnId > first.txnId ? second : first;
    if (!whole(newest))
        return result(State::damaged, "data.mdb holds " + std::to_string(pagesInFile) + " pages but its meta names page "
                                          + std::to_string(newest.lastPage));
    DataFileCheck sound;
    sound.state = State::sound;
    sound.pageSize = pageSize;
    sound.lastPage = newest.lastPage;
    return sound;
}

bool repairMetaPage(const QString& directory, const DataFileCheck& check)
{
    if (check.repairableMeta < 0 || check.pageSize == 0)
        return false;
    const QByteArray path = QFile::encodeName(directory + QStringLiteral("/data.mdb"));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const off_t intactAt = static_cast<off_t>(check.pageSize) * (1 - check.repairableMeta);
    const off_t damagedAt = static_cast<off_t>(check.pageSize) * check.repairableMeta;
    std::string page(check.pageSize, '\0');
    if (pread(fd, page.data(), page.size(), intactAt) != static_cast<ssize_t>(page.size()))
        return false;
    // The page keeps the intact one's snapshot; only its own page number differs.
    const uint64_t pageNumber = static_cast<uint64_t>(check.repairableMeta);
    std::memcpy(page.data(), &pageNumber, sizeof pageNumber);
    return pwrite(fd, page.data(), page.size(), damagedAt) == static_cast<ssize_t>(page.size()) && fsync(fd) == 0;
}
