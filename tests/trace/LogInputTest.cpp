// trace's input: every container and encoding a log comes in, read from memory in pieces
// of any size, from a file and from a pipe, with the same parts and text each way; what
// cannot be read, and why; what trace says when the input holds nothing of the library's;
// and the tool reading them all as it reads the plain log.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "TestFile.h"
#include "ToolProcess.h"
#include "TraceTestFiles.h"
#include "input/InputCensus.h"
#include "input/LogInput.h"
#include "story/TraceReader.h"

using namespace zemril_trace;
using zemril_test::ArchiveFile;
using zemril_test::Compressed;
using zemril_test::NoLibraries;
using zemril_test::RunTool;
using zemril_test::TestFile;
using zemril_test::ToolResult;
using zemril_test::ZipOf;

namespace {

// The first line ends in CR LF and the second in LF, and both endings must come through the input
// unchanged. The second line has a two-byte and a four-byte UTF-8 character, so its UTF-16 form
// holds a unit above 0xff and a surrogate pair.
std::string Log() {
    return "12-30 06:28:47.123  1303  1306 I LibZEMRil-Gps: GpsOpen() gZEMRILC_Open() ... OK.\r\n"
           "12-30 06:28:47.124   640   640 I ActivityManager: caf\xc3\xa9 \xf0\x9f\x98\x80\n";
}
// This line has the library's other tag and a later time than both lines of Log(), so Log()
// followed by Radio() is in time order.
std::string Radio() {
    return "12-30 06:28:47.125  1303  1320 I libzemril-client: RilClientHelperDLImpl::Send\n";
}

// UTF-8 text (valid) as UTF-16, little- or big-endian, with or without a byte order mark.
std::string Utf16(const std::string& utf8, bool little, bool mark) {
    std::string out;
    // Writes one 16-bit unit in the chosen byte order. The argument must be at most 0xffff; larger
    // code points are split before they get here.
    auto unit = [&out, little](uint32_t u) {
        const char lo = static_cast<char>(u & 0xff);
        const char hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    };
    // The mark goes through the same writer as the text, so 0xfeff comes out as ff fe in
    // little-endian and fe ff in big-endian, which is how a reader tells the two apart.
    if (mark) unit(0xfeff);
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the character: 0xc3 starts two bytes and 0xf0 starts
        // four. Nothing is checked, so the text must be valid UTF-8.
        const size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits: 0x1f for two bytes, 0x0f for three, 0x07
        // for four. For c3 a9, 0xc3 gives 3, and the loop makes it 3 << 6 | 0x29, which is 0xe9.
        uint32_t cp = n == 1 ? c : c & (0xff >> (n + 1));
        for (size_t k = 1; k < n; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        i += n;
        if (cp < 0x10000) {
            unit(cp);
        } else {
            // A code point past 0xffff becomes a high and a low surrogate. U+1F600 less 0x10000 is
            // 0xf600; its upper bits, 0x3d, give 0xd83d and its lower ten, 0x200, give 0xde00.
            unit(0xd800 + ((cp - 0x10000) >> 10));
            unit(0xdc00 + ((cp - 0x10000) & 0x3ff));
        }
    }
    return out;
}

// Each part read, as "name (role, encoding): text", the input's own name as "*".
std::vector<std::string> ReadParts(LogInput& in, const std::string& name) {
    std::vector<std::string> out;
    // NextPart returns false both at the end of the input and on a failure, which is why failed()
    // is checked after the loop.
    while (in.NextPart()) {
        std::string text;
        // Each piece is appended before the next one is asked for, so the result does not depend
        // on where the pieces were cut.
        for (std::string_view piece; in.Read(&piece);) text.append(piece);
        const InputPart& p = in.part();
        // With "*" in place of the input's own name, one expected list serves for memory, a file's
        // path and a pipe. Members of a zip keep their names, which are part of what is tested.
        out.push_back((p.name == name ? "*" : p.name) + " (" + PartRoleName(p.role) + ", " +
                      TextEncodingName(p.encoding) + "): " + text);
    }
    EXPECT_FALSE(in.failed()) << in.error();
    return out;
}

// The same bytes through a pipe, which cannot seek: written by a thread of its own.
std::vector<std::string> ReadThroughPipe(const std::string& bytes) {
    int fds[2];
    if (pipe(fds) != 0) return {"no pipe"};
    // A pipe holds a limited amount, so writing everything before reading could block forever; the
    // thread writes while this one reads. It refers to the caller's bytes, which stay valid
    // because it is joined before the return.
    std::thread writer([&bytes, fd = fds[1]] {
        for (size_t done = 0; done < bytes.size();) {
            // A write to a pipe may take fewer bytes than offered, so the loop goes on from where
            // the last one stopped.
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // Closing the write end is what gives the reader its end of file; without it the last read
        // would wait forever. With empty input this is all the thread does.
        close(fd);
    });
    std::string error;
    std::unique_ptr<LogInput> in = LogInput::FromDescriptor(fds[0], "pipe", true, &error);
    // If the input cannot be opened, its error is returned as the single part, so the failed
    // comparison shows the reason.
    std::vector<std::string> parts =
        in != nullptr ? ReadParts(*in, "pipe") : std::vector<std::string>{error};
    // The input goes before the join. If reading stopped early, joining first could wait forever
    // on a writer blocked on a full pipe that nobody reads.
    in.reset();
    writer.join();
    return parts;
}

struct InputCase {
    std::string what;
    std::string bytes;
    // The parts are listed in the order they must be read, not the order they were stored. An
    // empty list means an input with no part at all, unlike an empty file, which has one part
    // without text.
    std::vector<std::string> parts;
};

std::vector<InputCase> InputCases() {
    const std::string utf8 = " (log, UTF-8): ";
    const std::string logd = "FS/data/misc/logd/";
    // The cut UTF-16LE text is 8 bytes long: mark, "a" and a surrogate pair. Its first 6 end after
    // the high surrogate, and the added "b" is half a unit; both together give one U+FFFD. A lone
    // low surrogate gives one too, and the "y" after it is still read. Of a bug report, logcat.002
    // comes before logcat.001 and logcat, and the main text is last. Without main_entry.txt, the
    // first bugreport-*.txt at the top level is taken, so neither the one under proto/ nor the
    // second is read.
    return {
        {"plain text", Log(), {"*" + utf8 + Log()}},
        {"nothing", "", {"*" + utf8}},
        {"UTF-8 with a byte order mark",
         "\xef\xbb\xbf" + Log(),
         {"* (log, UTF-8 with a byte order mark): " + Log()}},
        {"UTF-16LE", Utf16(Log(), true, true), {"* (log, UTF-16LE): " + Log()}},
        {"UTF-16BE", Utf16(Log(), false, true), {"* (log, UTF-16BE): " + Log()}},
        {"UTF-16LE cut in a surrogate pair and in a unit",
         Utf16("a\xf0\x9f\x98\x80", true, true).substr(0, 6) + "b",
         {"* (log, UTF-16LE): a\xef\xbf\xbd"}},
        {"UTF-16BE with a lone low surrogate",
         Utf16("x", false, true) + std::string("\xdc\x00", 2) + Utf16("y", false, false),
         {"* (log, UTF-16BE): x\xef\xbf\xbdy"}},
        {"a byte order mark alone", "\xff\xfe", {"* (log, UTF-16LE): "}},
        {"the beginning of one, alone", "\xef\xbb", {"*" + utf8 + "\xef\xbb"}},
        {"text that begins like bzip2", "BZh9 is no bzip2\n", {"*" + utf8 + "BZh9 is no bzip2\n"}},
        {"gzip", Compressed(Log(), "gzip"), {"*" + utf8 + Log()}},
        {"xz", Compressed(Log(), "xz"), {"*" + utf8 + Log()}},
        {"bzip2", Compressed(Log(), "bzip2"), {"*" + utf8 + Log()}},
        {"zstd", Compressed(Log(), "zstd"), {"*" + utf8 + Log()}},
        {"a gzip file of nothing", Compressed("", "gzip"), {"*" + utf8}},
        {"gzip of UTF-16LE",
         Compressed(Utf16(Log(), true, true), "gzip"),
         {"* (log, UTF-16LE): " + Log()}},
        // A bug report: the main text main_entry.txt names, and logd's persisted logs, the
        // oldest first; nothing else of it.
        {"a bug report",
         ZipOf({{"main_entry.txt", "bugreport-b.txt\n"},
                {"version.txt", "2.0"},
                {"bugreport-a.txt", "not the main text\n"},
                {"bugreport-b.txt", Log()},
                {"FS/data/misc/logd", "", true},
                {logd + "logcat", Radio()},
                {logd + "logcat.002", "oldest\n"},
                {logd + "logcat.id", "1"},
                {logd + "logcat.001", Utf16("older\n", true, true)},
                {"FS/proc/uptime", "12.3 4.5\n"}}),
         {logd + "logcat.002 (persisted log, UTF-8): oldest\n",
          logd + "logcat.001 (persisted log, UTF-16LE): older\n",
          logd + "logcat (persisted log, UTF-8): " + Radio(),
          "bugreport-b.txt (bug report, UTF-8): " + Log()}},
        {"a bug report without main_entry.txt",
         ZipOf({{"proto/bugreport-x.txt", "no"},
                {"bugreport-x.txt", Log()},
                {"bugreport-y.txt", "no"}}),
         {"bugreport-x.txt (bug report, UTF-8): " + Log()}},
        {"any other zip",
         ZipOf({{"logs", "", true}, {"logs/main.txt", Log()}, {"radio.txt", Radio()}}),
         {"logs/main.txt" + utf8 + Log(), "radio.txt" + utf8 + Radio()}},
        {"an empty zip", ZipOf({}), {}},
    };
}

TEST(LogInput, EveryContainerAndEncodingGivesItsPartsAlike) {
    for (const InputCase& c : InputCases()) {
        SCOPED_TRACE(c.what);
        // An empty result from the archive helpers would read as an empty log, which is just what
        // the case of a gzip file of nothing expects, so that case could pass without testing
        // gzip.
        ASSERT_FALSE(c.bytes.empty() && c.what != "nothing") << "libarchive wrote nothing";
        // Pieces of one byte split each multi-byte character, surrogate pair and byte order mark.
        // Seven is odd, so UTF-16 units fall across the edges of its pieces. The last is the
        // input's own piece size.
        for (const size_t piece : {size_t{1}, size_t{7}, LogInput::kPiece}) {
            SCOPED_TRACE(piece);
            std::string error;
            std::unique_ptr<LogInput> in = LogInput::FromMemory(c.bytes, "memory", &error, piece);
            ASSERT_NE(in, nullptr) << error;
            EXPECT_EQ(ReadParts(*in, "memory"), c.parts);
        }
        const TestFile file(c.bytes);
        std::string error;
        std::unique_ptr<LogInput> in = LogInput::Open(file.path().c_str(), &error);
        ASSERT_NE(in, nullptr) << error;
        // The input's own name is its path here, so the path is what ReadParts turns into "*".
        EXPECT_EQ(ReadParts(*in, file.path()), c.parts);
        EXPECT_EQ(ReadThroughPipe(c.bytes), c.parts);
    }
}

TEST(LogInput, WhatCannotBeReadSaysWhy) {
    // A member that does not compress, and a byte in the middle of its data changed.
    std::string noise;
    // A fixed seed gives the same letters on each run, and unsigned overflow wraps by definition.
    // The low bits of such a generator repeat quickly, so the letter is taken from the bits above
    // 16.
    for (unsigned i = 0, x = 1; i < 20000; ++i, x = x * 1103515245 + 12345) {
        noise += static_cast<char>('a' + (x >> 16) % 26);
    }
    // The archive is taken by value and changed in the copy. XOR with 0x55 changes the byte
    // whatever it was, and the middle of an archive with one large member lies in that member's
    // data, not in the headers.
    auto damaged = [](std::string zip) {
        zip[zip.size() / 2] = static_cast<char>(zip[zip.size() / 2] ^ 0x55);
        return zip;
    };
    struct Case {
        std::string what;
        std::string bytes;
        std::string error;  // how the reason starts
    };
    // The five-byte case gives its length because the bytes contain zeros, at which a plain
    // literal would end. The member name with a newline is expected with "\x0a" written out, so
    // that the message stays on one line.
    const std::vector<Case> cases = {
        {"a gzip file cut short", Compressed(Log(), "gzip").substr(0, 20), "cannot read 'in': "},
        {"a gzip file's first bytes alone", std::string("\x1f\x8b\x08\x00\x00", 5),
         "cannot read 'in': cut short, or not compressed data that libarchive reads"},
        {"a zip cut short", ZipOf({{"bugreport-a.txt", noise}}).substr(0, 40),
         "cannot read 'in' as a zip archive: "},
        {"a zip with a damaged member", damaged(ZipOf({{"bugreport-a.txt", noise}})),
         "cannot read 'in', its member 'bugreport-a.txt': "},
        {"a damaged member with a newline in its name", damaged(ZipOf({{"a\nb.txt", noise}})),
         "cannot read 'in', its member 'a\\x0ab.txt': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        std::unique_ptr<LogInput> in = LogInput::FromMemory(c.bytes, "in", &error);
        // Bad input may be refused on opening, which leaves the reason in error, or fail during
        // the reading, which leaves it in the input. Either way the reason ends up in error for
        // the checks below.
        if (in != nullptr) {
            while (in->NextPart()) {
                // The text is thrown away, but it has to be read to the end, since damage inside a
                // member shows up on the way through its data.
                for (std::string_view piece; in->Read(&piece);) {
                }
            }
            ASSERT_TRUE(in->failed());
            error = in->error();
        }
        // Finding the text at position 0 means the message starts with it. What follows is the
        // detailed reason, which is not compared.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(LogInput::Open("/nonexistent/zemril.log", &error), nullptr);
    EXPECT_EQ(error, "cannot read '/nonexistent/zemril.log': No such file or directory");
    EXPECT_EQ(LogInput::Open(::testing::TempDir().c_str(), &error), nullptr);
    // The string still held the message of the missing file, so finding this text also shows that
    // the second failure wrote its own.
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

// What the reader saw, through the real input and line layer, and the line trace writes.
std::string Message(const std::string& bytes) {
    std::string error;
    std::unique_ptr<LogInput> in = LogInput::FromMemory(bytes, "in", &error);
    if (in == nullptr) return error;
    // The events are ignored, because the message is made from the two censuses alone.
    TraceReader reader(Timeline::kByFirstLine, [](const TraceEvent&, bool) {});
    while (in->NextPart()) {
        // The part is announced before its text is fed, so that the reader can tell one part's
        // lines from the next one's.
        reader.BeginPart(in->part().name);
        for (std::string_view piece; in->Read(&piece);) reader.Feed(piece.data(), piece.size());
    }
    // The reader is finished before its census is asked for, since text may end without a newline:
    // the binary case is a single unfinished line and must still count as 1.
    reader.Finish();
    return NothingFoundMessage(in->census(), reader.census());
}

TEST(InputCensus, NothingFoundSaysWhatTheInputLookedLike) {
    const std::string take = "adb logcat -d -b main -b radio -v threadtime";
    std::string others;
    // More than a thousand lines are needed to show the separator in "1,204".
    for (int i = 0; i < 1204; ++i)
        others += "12-30 06:28:47.123   640   640 I ActivityManager: x\n";
    std::string binary;
    // The bytes run from 1 to 9, so there is no zero and, as a newline is 10, no line end either:
    // 4096 bytes make one line.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i % 9 + 1);
    // The UTF-16LE text has four lines but is reported as 5: its newline is 0a 00, and the 00
    // after the last 0a is left over as a line of its own. A tag named inside another tag's
    // message does not count as the library's. The last two cases expect an empty message because
    // the input does hold a library line, intact in one and damaged in the other.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "no Android log lines found: the input is empty (take the log with " + take + ")"},
        {"hello\nworld\n",
         "no Android log lines found: 2 lines, none in a known logcat format (take the log with " +
             take + ")"},
        {Utf16(Log() + Log(), true, false),
         "no Android log lines found: 5 lines, none in a known logcat format (looks like UTF-16 "
         "without a byte order mark? run with a UTF-8 copy: iconv -f UTF-16LE -t UTF-8)"},
        {binary,
         "no Android log lines found: 1 line, none in a known logcat format (looks like binary "
         "data, not text: take the log as text with " +
             take + ")"},
        {others,
         "no lines of libzemril-gps found: 1,204 log lines (threadtime), none tagged "
         "LibZEMRil-Gps or libzemril-client; it logs to the main and radio buffers: " +
             take},
        {"I/ActivityManager(  640): LibZEMRil-Gps is not ours\nI( 12: 13) x\n",
         "no lines of libzemril-gps found: 2 log lines (brief, thread), none tagged "
         "LibZEMRil-Gps or libzemril-client; it logs to the main and radio buffers: " +
             take},
        {ZipOf({}),
         "no Android log lines found: the zip archive holds no file (a bug report's has its "
         "bugreport-*.txt)"},
        {ZipOf({{"dir", "", true}}),
         "no Android log lines found: the zip archive holds no file to read (a bug report's has "
         "its bugreport-*.txt)"},
        {Log(), ""},
        {"12-30 06:28:47.123  1303  13x6 I LibZEMRil-Gps: damaged\n", ""},
    };
    for (const auto& [bytes, message] : cases) {
        // Some inputs run to many kilobytes, so their first 60 bytes are enough to name the case.
        SCOPED_TRACE(bytes.substr(0, 60));
        EXPECT_EQ(Message(bytes), message);
    }
}

// The tool reads every form of a log as it reads the log itself, from a file and from its
// standard input.
TEST(TraceOfTheToolsRun, ReadsArchivesAndEncodingsAsThePlainLog) {
    const std::string log = Log() + Radio();
    const TestFile plain(log, "-plain");
    const ToolResult expected = RunTool({"trace", plain.path()}, {NoLibraries()});
    // The plain log's output is the measure for all that follows, so the test stops here if that
    // run failed.
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    const std::vector<std::pair<std::string, std::string>> forms = {
        {"gzip", Compressed(log, "gzip")},
        {"UTF-16LE", Utf16(log, true, true)},
        {"zip", ZipOf({{"main_entry.txt", "bugreport-a.txt"}, {"bugreport-a.txt", log}})},
    };
    for (const auto& [what, bytes] : forms) {
        SCOPED_TRACE(what);
        const TestFile file(bytes, "-" + what);
        const ToolResult from_file = RunTool({"trace", file.path()}, {NoLibraries()});
        EXPECT_EQ(from_file.exit_code, 0) << from_file.err;
        EXPECT_EQ(from_file.out, expected.out);
        const ToolResult from_stdin = RunTool({"trace"}, {NoLibraries()}, file.path());
        EXPECT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
        EXPECT_EQ(from_stdin.out, expected.out);
    }
    // A bug report whose persisted log holds the lines its own sections hold: each is
    // read once, and the story is the plain log's.
    const std::string sections =
        "------ SYSTEM LOG (logcat -v threadtime -v printable -v uid -d *:v) ------\n" + Log() +
        "------ 0.512s was the duration of 'SYSTEM LOG' ------\n"
        "------ RADIO LOG (logcat -b radio -v threadtime -v printable -v uid -d *:v) ------\n" +
        Radio() + "------ 0.100s was the duration of 'RADIO LOG' ------\n";
    // The persisted log is read before the main text, which makes it part 0 and the report part 1
    // in the summary below.
    const TestFile report(ZipOf({{"main_entry.txt", "bugreport-a.txt"},
                                 {"FS/data/misc/logd/logcat", log},
                                 {"bugreport-a.txt", sections}}),
                          "-report");
    const ToolResult both = RunTool({"trace", report.path()}, {NoLibraries()});
    EXPECT_EQ(both.exit_code, 0) << both.err;
    // The library's two lines, each in both parts (the other tag's line is not taken).
    const std::string tail =
        "Parts: part 0 FS/data/misc/logd/logcat, part 1 bugreport-a.txt\n"
        "2 lines found in two parts read once\n";
    // What follows the last blank line of the plain output is its closing summary, which differs
    // for a report with two parts. Just the events before it must be the same, as the start of the
    // report's output.
    const std::string events = expected.out.substr(0, expected.out.rfind("\n\n"));
    EXPECT_EQ(both.out.substr(0, events.size()), events) << both.out;
    EXPECT_EQ(both.out.substr(both.out.size() - tail.size()), tail) << both.out;

    // The first 20 bytes begin as gzip, so the file is taken as compressed and fails while being
    // read.
    const TestFile cut(Compressed(log, "gzip").substr(0, 20), "-cut");
    const ToolResult failed = RunTool({"trace", cut.path()}, {NoLibraries()});
    EXPECT_EQ(failed.exit_code, 1);
    // A failed read must leave standard output empty, so that nobody takes part of a story for the
    // whole.
    EXPECT_EQ(failed.out, "");
    // The comparison stops after the path, because the reason that follows may vary.
    EXPECT_EQ(failed.err.rfind("zemril-gps: trace: cannot read '" + cut.path() + "': ", 0), 0u)
        << failed.err;
}

}  // namespace
