#pragma once

// A log capture that allocates nothing, for the executable that counts heap use. It
// defines liblog's two writers, as LogCapture does, but keeps only a count of the lines
// and the last one's text in a fixed buffer; each line is passed on to the real liblog.
// All of it runs with the heap count paused: none of it is the library's.

namespace zemril_test {

unsigned long LinesWritten();
// The text of the last line written, empty before the first.
const char* LastLine();
void ResetLines();

}  // namespace zemril_test
