#pragma once

// Where a log comes from, handed out as UTF-8 text, part by part and piece by piece: a
// file or standard input, as plain text, compressed (gzip, xz, bzip2, zstd) or a zip
// archive such as a bug report, told apart by their first bytes, never by a name. A bug
// report's parts are its persisted logs, the oldest first, then its main text
// (ArchiveMembers.h); any other zip's parts are its files. Each part's text is decoded
// from the byte order mark it starts with (TextDecoder.h), and its first bytes are looked
// at for the census (what the input looked like, for the message when it holds no log).
//
// Memory stays bounded by a piece, whatever the input's size: a zip that comes through a
// pipe is kept in a temporary file to be read, not in memory.

#include <stddef.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ArchiveMembers.h"
#include "ArchiveReader.h"
#include "TextDecoder.h"

namespace zemril_trace {

// What the input is, by its first bytes.
enum class InputKind : unsigned char { kText, kGzip, kXz, kBzip2, kZstd, kZip };

// "text", "a gzip file", "a zip archive", ...
const char* InputKindName(InputKind kind);

struct InputPart {
    std::string name;  // the file's name as given, "standard input", or the member's path
    PartRole role = PartRole::kLog;
    TextEncoding encoding = TextEncoding::kUtf8;  // known once its first text was read
};

// What the input's text looked like: the first kSample bytes of each part's text (after
// decoding), for what log text does not hold.
struct ByteCensus {
    static constexpr size_t kSample = 64 * 1024;

    unsigned long long bytes = 0;      // the text handed out, every part's
    unsigned long long sampled = 0;    // of it, looked at
    unsigned long long nuls = 0;       // NUL bytes in the sample
    unsigned long long nuls_even = 0;  // of them, at even offsets of their part
    // Bytes below 0x20 other than tab, newline, carriage return and escape (color), and
    // DEL, in the sample.
    unsigned long long control = 0;
    unsigned long long parts = 0;  // parts read
    InputKind kind = InputKind::kText;
    size_t members = 0;  // an archive's members, all of them

    // NULs in one byte of two: UTF-16 without a byte order mark.
    bool LooksLikeUtf16() const;
    // Bytes that no text holds, beyond the odd one.
    bool LooksBinary() const;
};

class LogInput {
  public:
    static constexpr size_t kPiece = 1 << 16;

    // Opens `path`, or standard input for null or "-". Null, and the one-line reason in
    // *error, when it cannot be read or is an archive that cannot be opened (this build
    // may have no libarchive).
    static std::unique_ptr<LogInput> Open(const char* path, std::string* error);
    // The same over a descriptor open for reading, closed at the end when `owned`.
    static std::unique_ptr<LogInput> FromDescriptor(int fd, std::string name, bool owned,
                                                    std::string* error);
    // The same over bytes in memory, which must outlive the input, handed out in pieces of
    // at most `piece` bytes before decoding (tests and the fuzz target vary it).
    static std::unique_ptr<LogInput> FromMemory(std::string_view bytes, std::string name,
                                                std::string* error, size_t piece = kPiece);

    ~LogInput();
    LogInput(const LogInput&) = delete;
    LogInput& operator=(const LogInput&) = delete;

    // Moves to the next part: false when there is none left, or it does not open
    // (failed()).
    bool NextPart();
    const InputPart& part() const { return mPart; }
    // The current part's next text, valid until the next call: false at the part's end,
    // or when reading failed (failed()).
    bool Read(std::string_view* text);

    // The descriptor read, -1 for bytes in memory.
    int descriptor() const { return mFd; }

    bool failed() const { return !mError.empty(); }
    // Why reading failed, in one line: "cannot read 'device.log.gz': truncated gzip input".
    const std::string& error() const { return mError; }
    const ByteCensus& census() const { return mCensus; }

  private:
    enum class Source : unsigned char { kMemory, kDescriptor, kArchive };
    struct PlannedPart {
        InputPart part;
        size_t member;  // a zip's member, when the input is one
    };

    LogInput() = default;
    bool Plan(std::string* error);
    bool KeepStreamInFile(std::string* error);
    long NextBytes(std::string_view* bytes);
    void Sample(std::string_view text);
    void Fail(const std::string& what);

    std::string mName;
    InputKind mKind = InputKind::kText;
    std::string_view mMemory;
    int mFd = -1;
    bool mOwned = false;
    bool mSeekable = false;
    std::string mHead;        // a descriptor's first bytes, read to tell what it is
    bool mHeadEnded = false;  // the descriptor ended within them
    size_t mPiece = kPiece;

    std::vector<PlannedPart> mPlan;
    size_t mNext = 0;
    InputPart mPart;
    Source mSource = Source::kMemory;
    bool mPartEnded = true;
    bool mHeadGiven = false;
    size_t mOffset = 0;              // in mMemory
    unsigned long long mInPart = 0;  // text of the part so far
    ArchiveStream mStream;
    TextDecoder mDecoder;
    std::vector<char> mBuffer;
    std::string mError;
    ByteCensus mCensus;
};

}  // namespace zemril_trace
