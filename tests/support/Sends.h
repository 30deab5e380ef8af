#pragma once

// What reached the emulated client library's RILC_Send, as a test states it.

#include <zemril-gps/RilClientTypes.h>

#include <ostream>
#include <vector>

#include "Emulator.h"

namespace zemril_test {

struct Sent {
    unsigned int msg_id;
    void* data;
    unsigned long length;
    ResponseCallback callback;
    unsigned int channel;
    void* client = nullptr;

    bool operator==(const Sent& o) const {
        return msg_id == o.msg_id && data == o.data && length == o.length &&
               callback == o.callback && channel == o.channel && client == o.client;
    }
};

inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << "{msgId " << s.msg_id << ", data " << s.data << ", length " << s.length << ", callback "
        << reinterpret_cast<void*>(s.callback) << ", channel " << s.channel << ", client "
        << s.client << "}";
}

// The sends among the emulator's recorded calls from the `first` on, in order.
inline std::vector<Sent> SendsSince(const EmulatorApi& emu, unsigned long first = 0) {
    std::vector<Sent> out;
    for (unsigned long i = first; i < emu.call_count(); ++i) {
        const ZemuCall c = emu.Call(i);
        if (c.entry != ZEMU_RILC_SEND) continue;
        out.push_back({c.msg_id, c.data, c.length, c.callback, c.channel, c.client});
    }
    return out;
}

}  // namespace zemril_test
