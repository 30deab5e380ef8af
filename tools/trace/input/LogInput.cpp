/*
 * Gives the text of a log from a file, a descriptor or memory, whatever it is packed in. Opening
 * reads the first bytes, tells the kind from them and lets Plan list the parts. The caller then
 * takes each part with NextPart and calls Read until it returns false. Read draws raw bytes from
 * NextBytes, passes them through the part's decoder and has Sample count the result for the
 * census. A false from either call can mean the end or a failure; failed() tells them apart.
 */
#include "LogInput.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemril_trace {
namespace {

// The first bytes of each kind of input but text. bzip2's is its "BZh", a block size and
// the first block's mark (or the end-of-stream mark of an empty one), so that no text
// that begins "BZh" is taken for one.
struct Magic {
    // Built with explicit lengths, because xz's mark ends in a NUL that would be lost if the
    // length were measured. Its literal is split after \xfd since the 7 that follows would be read
    // as another hex digit.
    std::string_view bytes;
    InputKind kind;
};
constexpr Magic kMagics[] = {
    {std::string_view("\x1f\x8b", 2), InputKind::kGzip},
    {std::string_view("\xfd"
                      "7zXZ\0",
                      6),
     InputKind::kXz},
    {std::string_view("\x28\xb5\x2f\xfd", 4), InputKind::kZstd},
    {std::string_view("PK\x03\x04", 4), InputKind::kZip},
    // An empty zip: its end record alone.
    {std::string_view("PK\x05\x06", 4), InputKind::kZip},
};
constexpr std::string_view kBzip2 = "BZh";
constexpr std::string_view kBzip2Block = "\x31\x41\x59\x26\x53\x59";
constexpr std::string_view kBzip2End = "\x17\x72\x45\x38\x50\x90";
// Enough for the longest test in KindOf, which needs 10 bytes for bzip2.
constexpr size_t kHead = 16;

// Indexed by InputKind's value, so the order must follow that enum.
constexpr const char* kKindNames[] = {"text",         "a gzip file", "an xz file",
                                      "a bzip2 file", "a zstd file", "a zip archive"};

// main_entry.txt names a member: a line, not a file's worth.
constexpr size_t kMainEntryLimit = 4096;

// A head shorter than a mark cannot equal it, so very short inputs fall through to text. For bzip2
// the size is tested first, because substr(4, 6) throws on a head of fewer than 4 bytes.
InputKind KindOf(std::string_view head) {
    for (const Magic& m : kMagics) {
        if (head.substr(0, m.bytes.size()) == m.bytes) return m.kind;
    }
    if (head.size() >= 10 && head.substr(0, 3) == kBzip2 && head[3] >= '1' && head[3] <= '9' &&
        (head.substr(4, 6) == kBzip2Block || head.substr(4, 6) == kBzip2End)) {
        return InputKind::kBzip2;
    }
    return InputKind::kText;
}

// Text from the input (a member's name, libarchive's words about it) on one line: control
// characters as \xNN.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up are not negative and pass unchanged, which leaves
        // UTF-8 names readable. An escape character, 0x1b, becomes \x1b from its halves 1 and b.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Quoted(const std::string& name) { return "'" + Printable(name) + "'"; }

// Reads up to `size` bytes, as many as the descriptor gives before its end.
ssize_t ReadFully(int fd, char* buffer, size_t size) {
    // A pipe may give fewer bytes than asked for, so this goes on until the buffer is full or the
    // end comes. A result below `size` therefore means the end, which FromDescriptor relies on for
    // mHeadEnded.
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

const char* InputKindName(InputKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

bool ByteCensus::LooksLikeUtf16() const {
    // A quarter of the bytes NUL, nine in ten of them on one side.
    if (sampled == 0 || nuls * 4 < sampled) return false;
    // Mostly ASCII text in UTF-16 has its NULs at every other byte. With 1000 bytes sampled and
    // 500 NULs, all at odd places, `more` is 500 and 5000 >= 4500 holds; NULs split 250 to 250
    // give 2500 and fail.
    const unsigned long long odd = nuls - nuls_even;
    const unsigned long long more = nuls_even > odd ? nuls_even : odd;
    return more * 10 >= nuls * 9;
}

bool ByteCensus::LooksBinary() const {
    // One byte in twenty that text does not hold.
    return sampled > 0 && (nuls + control) * 20 >= sampled;
}

std::unique_ptr<LogInput> LogInput::Open(const char* path, std::string* error) {
    // Standard input is passed as not owned, so the destructor leaves it open.
    if (path == nullptr || strcmp(path, "-") == 0) {
        return FromDescriptor(STDIN_FILENO, "standard input", false, error);
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot read " + Quoted(path) + ": " + strerror(errno);
        return nullptr;
    }
    return FromDescriptor(fd, path, true, error);
}

std::unique_ptr<LogInput> LogInput::FromDescriptor(int fd, std::string name, bool owned,
                                                   std::string* error) {
    std::unique_ptr<LogInput> in(new LogInput());
    in->mName = std::move(name);
    // Descriptor and ownership are stored before anything can fail, so that each early return
    // below closes an owned descriptor through the destructor.
    in->mFd = fd;
    in->mOwned = owned;
    struct stat st;
    // Seekable here means a regular file that stands at its start. Reader rewinds to 0 each time
    // it opens, which would bring back bytes the input did not include if the descriptor had been
    // handed over halfway.
    in->mSeekable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lseek(fd, 0, SEEK_CUR) == 0;
    char head[kHead];
    const ssize_t n = ReadFully(fd, head, sizeof(head));
    if (n < 0) {
        *error = "cannot read " + Quoted(in->mName) + ": " + strerror(errno);
        return nullptr;
    }
    in->mHead.assign(head, static_cast<size_t>(n));
    // Fewer bytes than asked for: the input ended. A terminal's end (Ctrl-D) is said once,
    // so it is not read for again.
    in->mHeadEnded = static_cast<size_t>(n) < sizeof(head);
    in->mKind = KindOf(in->mHead);
    if (!in->Plan(error)) return nullptr;
    return in;
}

std::unique_ptr<LogInput> LogInput::FromMemory(std::string_view bytes, std::string name,
                                               std::string* error, size_t piece) {
    std::unique_ptr<LogInput> in(new LogInput());
    in->mName = std::move(name);
    // Only a view is kept: the caller's bytes must outlive this object.
    in->mMemory = bytes;
    // A piece of 0 would make NextBytes return 0, which means the end.
    in->mPiece = piece > 0 ? piece : 1;
    in->mKind = KindOf(bytes.substr(0, kHead));
    if (!in->Plan(error)) return nullptr;
    return in;
}

LogInput::~LogInput() {
    if (mOwned && mFd >= 0) close(mFd);
}

// The parts to read: the input itself, or the members of a zip that are its log.
bool LogInput::Plan(std::string* error) {
    mCensus.kind = mKind;
    // Sized before anything else, because KeepStreamInFile below already reads through this
    // buffer.
    mBuffer.resize(mPiece);
    if (mKind != InputKind::kText && !ArchivesReadable()) {
        *error = Quoted(mName) + " is " + InputKindName(mKind) +
                 ", and this zemril-gps was built without libarchive: unpack it first and "
                 "give the text inside";
        return false;
    }
    if (mKind != InputKind::kZip) {
        // The encoding is only a start value; Read replaces it with what the decoder finds. The
        // member number is not used outside zips.
        mPlan.push_back({InputPart{mName, PartRole::kLog, TextEncoding::kUtf8}, 0});
        return true;
    }
    // Must come before the origin is filled in, since it replaces mFd with the temporary file's
    // descriptor.
    if (mMemory.empty() && !mSeekable && !KeepStreamInFile(error)) return false;
    ArchiveOrigin origin;
    origin.memory = mMemory;
    origin.fd = mFd;
    std::vector<ArchiveMember> members;
    std::string main_entry;
    std::string why;
    if (!ListArchive(origin, kMainEntry, kMainEntryLimit, &members, &main_entry, &why)) {
        *error = "cannot read " + Quoted(mName) + " as a zip archive: " + Printable(why);
        return false;
    }
    mCensus.members = members.size();
    // Can add nothing, as for an empty zip. Plan still succeeds, NextPart then returns false at
    // once, and the census shows members but no parts.
    for (const ChosenMember& c : ChooseLogMembers(members, main_entry)) {
        mPlan.push_back({InputPart{members[c.index].name, c.role, TextEncoding::kUtf8}, c.index});
    }
    return true;
}

// A zip is read from its end first: one that comes through a pipe is written to a
// temporary file, its first bytes included, and read from there.
bool LogInput::KeepStreamInFile(std::string* error) {
    FILE* file = tmpfile();
    // The duplicate keeps the temporary file alive after fclose. The file has no name left to
    // clean up and goes away when this last descriptor is closed.
    const int fd = file != nullptr ? dup(fileno(file)) : -1;
    if (file != nullptr) fclose(file);
    const std::string cannot =
        "cannot keep the zip archive from " + Quoted(mName) + " in a temporary file: ";
    if (fd < 0) {
        *error = cannot + strerror(errno) + "; give it as a file";
        return false;
    }
    // These bytes are already gone from the pipe, so they have to be written first.
    bool ok = write(fd, mHead.data(), mHead.size()) == static_cast<ssize_t>(mHead.size());
    for (ssize_t n; ok && (n = ReadFully(mFd, mBuffer.data(), mBuffer.size())) != 0;) {
        // A read error or a short write ends the copy as a failure, since a zip with bytes missing
        // could not be listed.
        ok = n > 0 && write(fd, mBuffer.data(), static_cast<size_t>(n)) == n;
    }
    if (!ok) {
        *error = cannot + strerror(errno);
        close(fd);
        return false;
    }
    // The original descriptor has been read to its end. The temporary one is owned in any case,
    // even when the first was not, and counts as seekable, so each later opening starts again at
    // its beginning.
    if (mOwned) close(mFd);
    mFd = fd;
    mOwned = true;
    mSeekable = true;
    mHead.clear();
    return true;
}

bool LogInput::NextPart() {
    if (failed() || mNext >= mPlan.size()) return false;
    const PlannedPart& planned = mPlan[mNext++];
    mPart = planned.part;
    // Decoder and position start afresh with each part, so members may differ in encoding and each
    // gets its own sample. mOffset and mHeadGiven are not reset: they serve plain text, which has
    // just one part.
    mDecoder = TextDecoder();
    mPartEnded = false;
    mInPart = 0;
    ArchiveOrigin origin;
    origin.memory = mMemory;
    origin.fd = mFd;
    // A head tells Reader::Open to go on from where the stream stands; without one it rewinds the
    // file. Passing it for a seekable file would give up that rewind.
    if (!mSeekable) origin.head = mHead;
    std::string why;
    if (mKind == InputKind::kText) {
        // Empty memory without a descriptor is still read as memory, and simply ends at once.
        mSource = mMemory.empty() && mFd >= 0 ? Source::kDescriptor : Source::kMemory;
    } else if (mKind == InputKind::kZip ? mStream.OpenMember(origin, planned.member, &why)
                                        : mStream.OpenCompressed(origin, &why)) {
        mSource = Source::kArchive;
    } else {
        Fail(why);
        return false;
    }
    // Only parts that opened are counted; NoLogLinesMessage reads 0 here as a zip with no file to
    // read.
    ++mCensus.parts;
    return true;
}

bool LogInput::Read(std::string_view* text) {
    // The decoder may give nothing for some bytes, which is not the end, so the loop goes on. At
    // the end Finish gives what it still holds; if that is text, it is returned now and the next
    // call returns false.
    while (!mPartEnded) {
        std::string_view bytes;
        const long n = NextBytes(&bytes);
        if (n < 0) {
            mPartEnded = true;
            return false;
        }
        std::string_view decoded;
        if (n == 0) {
            mPartEnded = true;
            decoded = mDecoder.Finish();
        } else {
            decoded = mDecoder.Decode(bytes);
        }
        mPart.encoding = mDecoder.encoding();
        if (!decoded.empty()) {
            Sample(decoded);
            *text = decoded;
            return true;
        }
    }
    return false;
}

// The part's next bytes, before decoding: how many, 0 at its end, -1 when reading failed.
long LogInput::NextBytes(std::string_view* bytes) {
    // What `bytes` views in mBuffer lasts only until the next call, which fills the buffer again.
    switch (mSource) {
        case Source::kMemory: {
            // Ten bytes with a piece of 4 come as 4, 4, 2 and then 0, which ends the part.
            const size_t n = mMemory.size() - mOffset < mPiece ? mMemory.size() - mOffset : mPiece;
            *bytes = mMemory.substr(mOffset, n);
            mOffset += n;
            return static_cast<long>(n);
        }
        case Source::kDescriptor: {
            // The opening already took these bytes from the descriptor. An empty head is skipped,
            // though with mHeadEnded set it leads to the end all the same.
            if (!mHeadGiven) {
                mHeadGiven = true;
                if (!mHead.empty()) {
                    *bytes = mHead;
                    return static_cast<long>(mHead.size());
                }
            }
            if (mHeadEnded) return 0;
            for (;;) {
                const ssize_t n = read(mFd, mBuffer.data(), mBuffer.size());
                if (n >= 0) {
                    *bytes = std::string_view(mBuffer.data(), static_cast<size_t>(n));
                    return static_cast<long>(n);
                }
                if (errno != EINTR) {
                    Fail(strerror(errno));
                    return -1;
                }
            }
        }
        case Source::kArchive: {
            std::string why;
            const long n = mStream.Read(mBuffer.data(), mBuffer.size(), &why);
            if (n < 0) {
                Fail(why);
                return -1;
            }
            *bytes = std::string_view(mBuffer.data(), static_cast<size_t>(n));
            return n;
        }
    }
    return 0;
}

void LogInput::Sample(std::string_view text) {
    mCensus.bytes += text.size();
    // `bytes` counts the whole text, but only the first kSample bytes of each part are looked at;
    // beyond them room is 0 and the loop does not run.
    const size_t room = mInPart < ByteCensus::kSample ? ByteCensus::kSample - mInPart : 0;
    const size_t n = text.size() < room ? text.size() : room;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            ++mCensus.nuls;
            // Even or odd goes by the place in the part, not in this chunk: in a chunk that starts
            // at 5, index 1 is place 6 and even. Otherwise chunks of odd length would mix the two
            // sides.
            mCensus.nuls_even += (mInPart + i) % 2 == 0;
        } else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x1b) || c == 0x7f) {
            ++mCensus.control;
        }
    }
    mCensus.sampled += n;
    mInPart += text.size();
}

void LogInput::Fail(const std::string& why) {
    // NextPart sets mPart before it opens the member, so the name is right for a failed opening as
    // well as for a failed read.
    const std::string member =
        mKind == InputKind::kZip && !mPart.name.empty() ? ", its member " + Quoted(mPart.name) : "";
    mError = "cannot read " + Quoted(mName) + member + ": " + Printable(why);
}

}  // namespace zemril_trace
