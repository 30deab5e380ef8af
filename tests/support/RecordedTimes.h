#pragma once

// How far the time of an indication recorded by `zemril-gps listen --record` may stray
// from the time the modem was told to raise it: a little early, since the tool takes
// GpsOpen's return for the handler's registration, which comes just before it; and late by
// what delivering takes on a loaded machine or under qemu. Only a lost or misplaced time
// strays further. The record and replay tests of the tool and of trace's scenarios share
// these bounds.

#include <gtest/gtest.h>

#include <vector>

namespace zemril_test {

constexpr long kRecordedEarlyMs = 200;
constexpr long kRecordedLateMs = 2000;

// Whether each of `got` is within the bounds of the same of `told`, widened by `slack_ms`
// either way (what the times were taken from may be coarser than a millisecond).
inline ::testing::AssertionResult NearTimes(const std::vector<unsigned long>& got,
                                            const std::vector<unsigned long>& told,
                                            long slack_ms = 0) {
    if (got.size() != told.size()) return ::testing::AssertionFailure() << "not as many times";
    for (size_t i = 0; i < got.size(); ++i) {
        const long d = static_cast<long>(got[i]) - static_cast<long>(told[i]);
        if (d < -kRecordedEarlyMs - slack_ms || d > kRecordedLateMs + slack_ms) {
            return ::testing::AssertionFailure()
                   << "rule " << i << " at " << got[i] << "ms, told " << told[i] << "ms";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zemril_test
