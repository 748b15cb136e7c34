/*
 * Lists scanners and reads one page through SANE. Both public functions take gSaneLock and then
 * hold a Session for their whole run, so SANE is started and ended anew by each call. Acquire
 * opens a device, sets mode and resolution by option name, gathers up to three frames in memory
 * and hands them to FramesToPicture. Its locals are declared in the order lock, session, device,
 * and are undone in reverse on each return: the device closes, SANE exits, the lock opens.
 */
#include "Scanner.h"

#include "ScanFrames.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace scanner {

namespace {

// SANE keeps global state: one session at a time.
std::mutex gSaneLock;
// A page larger than this is refused rather than filling memory.
constexpr size_t kMaxPageBytes = size_t(1) << 30;

// Pairs sane_init with sane_exit, which is called only if the start succeeded. Not copyable, since
// a copy would exit SANE a second time.
class Session {
public:
    Session() { status_ = sane_init(nullptr, nullptr); }
    ~Session()
    {
        if (status_ == SANE_STATUS_GOOD)
            sane_exit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool Ok() const { return status_ == SANE_STATUS_GOOD; }
    std::string Error() const { return std::string("The scanner service cannot start: ") + sane_strstatus(status_); }

private:
    SANE_Status status_;
};

// Cancels before closing, so that an early return from the middle of a scan still ends that scan.
struct DeviceCloser {
    void operator()(void* handle) const
    {
        sane_cancel(handle);
        sane_close(handle);
    }
};
using Device = std::unique_ptr<void, DeviceCloser>;

// Finds an active option by name and sets `index` only on success. Setting one option can change
// which others are active, so SetNumber, GetNumber and SetText look theirs up afresh instead of
// keeping an index.
const SANE_Option_Descriptor* FindOption(SANE_Handle h, const char* name, SANE_Int& index)
{
    // Option 0 holds the number of options, itself included, so the search starts at 1.
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return nullptr;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
            index = i;
            return d;
        }
    }
    return nullptr;
}

// True means that the device took the value, not that it uses exactly this one: a backend may
// round it.
bool SetNumber(SANE_Handle h, const char* name, int value)
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = FindOption(h, name, index);
    if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
        return false;
    // Fixed-point options count in 1/65536: 300 becomes 300 * 65536 = 19660800.
    SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : value;
    return sane_control_option(h, index, SANE_ACTION_SET_VALUE, &word, nullptr) == SANE_STATUS_GOOD;
}

// Returns 0 when the option is missing, of another type or unreadable. The size check keeps out
// array options, whose values would be written past the single word.
int GetNumber(SANE_Handle h, const char* name)
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = FindOption(h, name, index);
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word))
        return 0;
    SANE_Word word = 0;
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return 0;
    // Adding 0.5 rounds to the nearest whole number, so 299.99 reads as 300 and not 299.
    return d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(word) + 0.5) : word;
}

bool SetText(SANE_Handle h, const char* name, const char* value)
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = FindOption(h, name, index);
    if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || d->type != SANE_TYPE_STRING || d->size <= 0)
        return false;
    // SANE wants a string buffer of the option's full size. It starts zeroed and the last byte is
    // never written, so the text stays terminated: size 8 takes at most 7 characters.
    std::vector<char> buffer(size_t(d->size), 0);
    std::strncpy(buffer.data(), value, buffer.size() - 1);
    return sane_control_option(h, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
}

} // namespace

std::vector<Source> ListSources(std::string* error)
{
    std::lock_guard lock(gSaneLock);
    Session session;
    if (!session.Ok()) {
        if (error)
            *error = session.Error();
        return {};
    }
    const SANE_Device** list = nullptr;
    std::vector<Source> sources;
    // The list belongs to SANE and is null-terminated. Its texts are copied into strings here
    // because it does not outlive the session; a null text becomes an empty one.
    if (sane_get_devices(&list, SANE_TRUE) == SANE_STATUS_GOOD && list)
        for (size_t i = 0; list[i]; ++i)
            sources.push_back(Source{list[i]->name ? list[i]->name : "", list[i]->vendor ? list[i]->vendor : "",
                                     list[i]->model ? list[i]->model : "", list[i]->type ? list[i]->type : ""});
    return sources;
}

AcquireResult Acquire(const AcquireOptions& options, dib::Dib& picture)
{
    std::lock_guard lock(gSaneLock);
    AcquireResult result;
    Session session;
    if (!session.Ok()) {
        result.error = session.Error();
        return result;
    }
    std::string name = options.source;
    if (name.empty()) {
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list || !list[0]) {
            result.error = "No scanner was found";
            return result;
        }
        name = list[0]->name;
    }
    SANE_Handle raw = nullptr;
    const SANE_Status opened = sane_open(name.c_str(), &raw);
    if (opened != SANE_STATUS_GOOD || !raw) {
        result.error = "The scanner " + name + " cannot be opened: " + sane_strstatus(opened);
        return result;
    }
    Device device(raw);
    // The results of both settings are ignored: a device without such an option scans with what it
    // has.
    SetText(raw, SANE_NAME_SCAN_MODE, options.color ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY);
    if (options.dpi > 0)
        SetNumber(raw, SANE_NAME_SCAN_RESOLUTION, options.dpi);
    // Read back after setting, as the device may have chosen another resolution; 0 when it tells
    // none.
    result.dpi = GetNumber(raw, SANE_NAME_SCAN_RESOLUTION);

    std::vector<ScanFrame> frames;
    std::vector<uint8_t> buffer(65536);
    size_t total = 0;
    for (;;) {
        // Each frame needs its own sane_start. The handle stays open between them, so a three-pass
        // page goes round this loop three times.
        SANE_Status status = sane_start(raw);
        if (status != SANE_STATUS_GOOD) {
            result.error = std::string("The scan cannot start: ") + sane_strstatus(status);
            return result;
        }
        ScanFrame frame;
        // Asked after sane_start, because before it the parameters are only an estimate.
        if (sane_get_parameters(raw, &frame.params) != SANE_STATUS_GOOD || frame.params.bytes_per_line <= 0) {
            result.error = "The scanner gave no page size";
            return result;
        }
        // A device that does not know the height gives no positive line count. Then `expected` is
        // 0, nothing is reserved and progress stays at 0.
        const size_t expected =
            frame.params.lines > 0 ? size_t(frame.params.lines) * size_t(frame.params.bytes_per_line) : 0;
        if (expected > kMaxPageBytes) {
            result.error = "The page is too large";
            return result;
        }
        frame.bytes.reserve(expected);
        for (;;) {
            SANE_Int got = 0;
            status = sane_read(raw, buffer.data(), SANE_Int(buffer.size()), &got);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                result.error = std::string("The scan failed: ") + sane_strstatus(status);
                return result;
            }
            // Counts the bytes of all frames together, while `expected` covers one: three passes
            // of 400 MiB each get through the check above, but the third is stopped here at 1 GiB.
            total += size_t(got);
            if (total > kMaxPageBytes) {
                result.error = "The page is too large";
                return result;
            }
            frame.bytes.insert(frame.bytes.end(), buffer.data(), buffer.data() + got);
            // Progress of this frame alone, so it starts again with each pass. With 2550000 bytes
            // expected, 655360 read give 25. Capped because a device may send more than it
            // announced.
            const int percent = expected ? int(std::min<size_t>(100, frame.bytes.size() * 100 / expected)) : 0;
            if (options.progress && !options.progress(percent)) {
                result.cancelled = true;
                result.error = "The scan was stopped";
                return result;
            }
        }
        const bool last = frame.params.last_frame;
        frames.push_back(std::move(frame));
        // Three frames are the most a page can need, so reading ends there even if none was marked
        // as the last.
        if (last || frames.size() >= 3)
            break;
    }
    result.ok = FramesToPicture(frames, picture, result.error);
    return result;
}

} // namespace scanner
