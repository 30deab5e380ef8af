/*
 * Keeps the arguments of each indication call in one of two process-wide lists, one for each
 * handler, so a test can tell which handler was called. The handlers append on whatever thread
 * calls them, and the matching Take method empties the list for the test. One mutex guards both
 * lists.
 */
#pragma once

// Callbacks a positioning stack would register, recording every call they receive.

#include <mutex>
#include <vector>

namespace zemril_test {

struct IndicationCall {
    unsigned int msg_id;
    // The pointer as received, with nothing copied from behind it: equality compares addresses,
    // not contents.
    void* data;
    unsigned long length;
    unsigned int channel;

    bool operator==(const IndicationCall& o) const {
        return msg_id == o.msg_id && data == o.data && length == o.length && channel == o.channel;
    }
};

// Process-wide, since a registered callback stays for the life of the process.
class Recorded {
  public:
    static void OnIndication(unsigned int msgId, void* data, unsigned long length,
                             unsigned int channel) {
        std::lock_guard<std::mutex> guard(Lock());
        Indications().push_back({msgId, data, length, channel});
    }
    static void OnOtherIndication(unsigned int msgId, void* data, unsigned long length,
                                  unsigned int channel) {
        std::lock_guard<std::mutex> guard(Lock());
        OtherIndications().push_back({msgId, data, length, channel});
    }
    static std::vector<IndicationCall> TakeIndications() {
        std::lock_guard<std::mutex> guard(Lock());
        std::vector<IndicationCall> out;
        // Swapping under the lock takes and clears the list in one step, so no call is lost or
        // returned twice.
        out.swap(Indications());
        return out;
    }
    static std::vector<IndicationCall> TakeOtherIndications() {
        std::lock_guard<std::mutex> guard(Lock());
        std::vector<IndicationCall> out;
        out.swap(OtherIndications());
        return out;
    }

  private:
    static std::mutex& Lock() {
        // Never deleted, so a callback during process exit can still lock it.
        static std::mutex* m = new std::mutex;
        return *m;
    }
    static std::vector<IndicationCall>& Indications() {
        static auto* v = new std::vector<IndicationCall>;
        return *v;
    }
    static std::vector<IndicationCall>& OtherIndications() {
        static auto* v = new std::vector<IndicationCall>;
        return *v;
    }
};

// Defined in LogCapture.cpp, which must be linked in to use it.
void PrintTo(const IndicationCall& c, std::ostream* os);

}  // namespace zemril_test
