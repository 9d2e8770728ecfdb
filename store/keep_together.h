// SPDX-License-Identifier: Apache-2.0
// The meaning of the two keep-together counts of a band, fixed once for the
// whole system.
//
// A band record holds two counts (bytes 52 and 53 of its data). The band
// properties dialog shows byte 52 as "With prior" and byte 53 as "With next",
// so byte 52 is the keep-with-prior count and byte 53 the keep-with-next
// count everywhere: a new design fills byte 52 from R_B:WITHPRIOR and byte 53
// from R_B:WITHNEXT, and the report runtime hands byte 52 to the report's
// keep-with-prior setting and byte 53 to its keep-with-next setting.
//
// keep-with-prior n: the band is printed on the same page as the n bands
// printed before it. keep-with-next n: the band is printed on the same page as
// the n bands printed after it.
#pragma once

namespace velmor::store {

// Which report setting a band's first and second keep-together count feed.
enum class KeepWith { kPrior, kNext };

inline constexpr KeepWith kFirstKeepTogether = KeepWith::kPrior;   // band record byte 52
inline constexpr KeepWith kSecondKeepTogether = KeepWith::kNext;   // band record byte 53

}  // namespace velmor::store
